# shellcheck shell=bash
# Peer engines by short name and the harness, for match.sh, sprt.sh and games.sh (sourced,
# not run).
#
# harness_folder ROOT: prints the harness folder: TOLVANE_HARNESS, else ../shared/harness beside
# the repository ROOT, or, for a clone made elsewhere, beside the repository it was cloned from.
harness_folder() {
    local harness=${TOLVANE_HARNESS:-$1/../shared/harness} origin
    if [ -z "${TOLVANE_HARNESS:-}" ] && [ ! -d "$harness" ]; then
        origin=$(git -C "$1" config --get remote.origin.url 2>/dev/null || true)
        if [ -n "$origin" ] && [ -d "$origin/../shared/harness" ]; then
            harness=$(cd "$origin/../shared/harness" && pwd)
        fi
    fi
    echo "$harness"
}
#
# harness_copy DIR HARNESS: copies HARNESS to DIR/harness (the shared one may be read-only) and
# installs its packages there, unless DIR already holds a copy with its packages.
harness_copy() {
    [ ! -d "$1/harness/node_modules" ] || return 0
    rm -rf "$1/harness"
    cp -r "$2" "$1/harness"
    chmod -R u+w "$1/harness"
    (cd "$1/harness" && npm ci --no-audit --no-fund --silent)
}
#
# wide_openings ROOT: prints the wide openings: each line of the book's sources (ROOT's
# book/data/openings.tsv) with 8 plies or more, cut to 8, once each, in a fixed shuffled order.
wide_openings() {
    awk -F'\t' 'BEGIN { srand(1) }
        NR > 1 && split($4, m, " ") >= 8 {
            line = m[1]
            for (i = 2; i <= 8; i++) line = line " " m[i]
            if (!(line in seen)) { seen[line] = 1; printf "%.8f %s\n", rand(), line }
        }' "$1/book/data/openings.tsv" | sort -n | cut -d' ' -f2-
}
#
# peer_command NAME HARNESS: prints the command line that starts the peer NAME in xboard mode
# over a pipe. The short names are fairymax, phalanx, sjeng, gnuchess and hoichess, and the UCI
# engines toga2, glaurung, ethereal and stockfish through polyglot, each on one thread with a
# 64 MB table and without its own book (Glaurung starts on 7 threads unless told); anything else
# is taken as a command line as it is. GNU Chess goes through the harness's wrapper
# (HARNESS/peers/gnuchess-xboard.py: plain gnuchess, then "xboard"), since its xboard start
# (gnuchessx) often prints nothing over a pipe.
peer_command() {
    local uci="polyglot -noini -ec"
    case "$1" in
    gnuchess | gnuchessx) echo "python3 $2/peers/gnuchess-xboard.py" ;;
    hoichess) echo "hoichess -x" ;;
    toga2) echo "$uci toga2 -uci Hash=64 -uci OwnBook=false" ;;
    glaurung) echo "$uci glaurung -uci Hash=64 -uci Threads=1 -uci OwnBook=false" ;;
    ethereal | ethereal-chess) echo "$uci ethereal-chess -uci Hash=64 -uci Threads=1" ;;
    stockfish) echo "$uci stockfish -uci Hash=64 -uci Threads=1" ;;
    *) echo "$1" ;;
    esac
}

# peer_missing NAME HARNESS: prints what the peer needs and cannot find (nothing when all is
# there): its program on PATH (Debian puts the engines in /usr/games), or the wrapper.
peer_missing() {
    local words
    read -r -a words <<<"$(peer_command "$1" "$2")"
    if [ "${words[0]}" = python3 ]; then
        command -v python3 >/dev/null 2>&1 || echo python3
        [ -f "${words[1]}" ] || echo "${words[1]}"
        command -v gnuchess >/dev/null 2>&1 || echo gnuchess
    elif [ "${words[0]}" = polyglot ]; then
        command -v polyglot >/dev/null 2>&1 || echo polyglot
        command -v "${words[3]}" >/dev/null 2>&1 || echo "${words[3]}"
    else
        command -v "${words[0]}" >/dev/null 2>&1 || echo "${words[0]}"
    fi
}
