#!/usr/bin/env bash
# sprt.sh [options]: plays one engine build against another (or against a peer) at a fast
# clock, many games at once, through the harness's match runner and its openings (each played
# twice, colours swapped), and stops on a sequential probability ratio test. Not part of the
# tests.
#
#   --new SIDE         the engine under test (default build-release): a build folder (its
#                      tolvane is used) or an engine's path, followed by its own arguments,
#                      e.g. "build-a/tolvane -sMODERN"
#   --old SIDE         the engine to beat, given as --new
#   --peer NAME        or a peer instead: fairymax, phalanx, sjeng, gnuchess, hoichess,
#                      toga2, glaurung, ethereal, stockfish, or any xboard engine's command
#                      line
#   --init-new "C1;C2" lines sent to the engine under test after the handshake (also
#   --init-old "C1;C2" for the other side)
#   --tc B+I           clock: base seconds plus increment seconds (default 5+0.05)
#   --level "M B I"    or an xboard level as it is (moves per session, base in minutes or
#                      min:sec, increment)
#   --concurrency N    games at once (default: half the cores, at most 4: the one match runner
#                      that referees them all falls behind at the fast clocks beyond that, and
#                      its late clock reads end games on time)
#   --elo0 E0          Elo under H0 (default 0)
#   --elo1 E1          Elo under H1 (default 5)
#   --alpha A          false positive rate (default 0.05)
#   --beta B           false negative rate (default 0.05)
#   --trinomial        test on game results (default: on game pairs, pentanomial)
#   --max-games N      stop there without a verdict (default 10000)
#   --book             both tolvane sides play from their book (default: off, no book copied)
#   --openings FILE    the runner's openings (default: the harness's 24, which repeat beyond 48
#                      games); "wide" takes the first 8 plies of the lines of the engine's
#                      book sources (book/data/openings.tsv): 688 openings, shuffled
#   --out DIR          where the PGN, the transcripts and the summary go (default
#                      matches/sprt-DATE-TIME)
#   --                 the rest goes to the runner as is (--resign 4:800, --maxmoves 150 ...)
#
# The test is on the expected score, Elo on the logistic scale; it accepts H0 (no gain of
# elo1) or H1 (a gain of elo1 rather than elo0). After every game pair it prints the games,
# W-L-D, score, Elo with its 95% margin and the log-likelihood ratio with its bounds; at the end
# the same, the faults of both sides, and the verdict: "H0 accepted", "H1 accepted" or
# "inconclusive" at the cap. A tolvane side runs a copy of its binary in a folder of its own
# (the engine reads its book and tolvane.cfg from its current folder), one copy per seat.
# Examples:
#   bash scripts/sprt.sh --new "build-a/tolvane -sMODERN" --old "build-b/tolvane -sMODERN"
#   bash scripts/sprt.sh --new "build-release -sMODERN" --old build-release --elo0 0 --elo1 20
#   bash scripts/sprt.sh --new build-release --peer phalanx --tc 10+0.1 --max-games 400
# The harness is copied into OUT first (it may be read-only); TOLVANE_HARNESS names another one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/peers.sh"
new=$root/build-release old="" peer="" init_new="" init_old="" tc=5+0.05 level=""
half=$(($(nproc) / 2))
concurrency=$((half < 4 ? half : 4)) elo0=0 elo1=5 alpha=0.05 beta=0.05 model=pentanomial
max=10000 book=0 openings="" out="" extra=()
usage() {
    sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
}
die() {
    echo "sprt.sh: $*" >&2
    exit 2
}
number() { [[ $2 =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || die "$1 wants a number, not '$2'"; }
count() { [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -gt 0 ] || die "$1 wants a whole number above 0, not '$2'"; }
rate() {
    number "$1" "$2"
    awk -v r="$2" 'BEGIN { exit !(r > 0 && r < 0.5) }' || die "$1 wants a rate between 0 and 0.5, not '$2'"
}
while [ $# -gt 0 ]; do
    case "$1" in
    --book) book=1 && shift && continue ;;
    --trinomial) model=trinomial && shift && continue ;;
    -h | --help) usage ;;
    --)
        shift
        extra=("$@")
        break
        ;;
    --new | --old | --peer | --init-new | --init-old | --tc | --level | --concurrency | --elo0 | \
        --elo1 | --alpha | --beta | --max-games | --openings | --out)
        [ $# -ge 2 ] || die "$1 needs a value"
        ;;
    *) die "unknown argument '$1' (--help lists the options)" ;;
    esac
    case "$1" in
    --new) new=$2 ;;
    --old) old=$2 ;;
    --peer) peer=$2 ;;
    --init-new) init_new=$2 ;;
    --init-old) init_old=$2 ;;
    --tc) tc=$2 ;;
    --level)
        [[ $2 =~ ^[0-9]+\ [0-9]+(:[0-9]+)?(\ [0-9]+(\.[0-9]+)?)?$ ]] ||
            die "--level wants \"MOVES BASE INCREMENT\" (\"40 1 0\", \"0 0:05 0.1\"), not '$2'"
        level=$2
        ;;
    --concurrency) count "$1" "$2" && concurrency=$2 ;;
    --elo0) number "$1" "$2" && elo0=$2 ;;
    --elo1) number "$1" "$2" && elo1=$2 ;;
    --alpha) rate "$1" "$2" && alpha=$2 ;;
    --beta) rate "$1" "$2" && beta=$2 ;;
    --max-games) count "$1" "$2" && max=$2 ;;
    --openings) openings=$2 ;;
    --out) out=$2 ;;
    esac
    shift 2
done
[ -n "$old" ] || [ -n "$peer" ] || die "give the other side: --old SIDE or --peer NAME"
[ -z "$old" ] || [ -z "$peer" ] || die "give --old or --peer, not both"
awk -v a="$elo0" -v b="$elo1" 'BEGIN { exit !(a < b) }' || die "elo0 ($elo0) must be below elo1 ($elo1)"
[ "$concurrency" -gt 0 ] || concurrency=1
if [ -z "$level" ]; then
    [[ $tc =~ ^([0-9]+(\.[0-9]+)?)(\+([0-9]+(\.[0-9]+)?))?$ ]] ||
        die "--tc wants BASE+INCREMENT in seconds (5+0.05), not '$tc'"
    base=${BASH_REMATCH[1]} inc=${BASH_REMATCH[4]:-0}
    awk -v b="$base" 'BEGIN { exit !(b > 0) }' || die "--tc wants a base above 0, not '$tc'"
    level="0 $(awk -v b="$base" 'BEGIN { printf "%d:%g", int(b / 60), b - 60 * int(b / 60) }') $inc"
fi
if [ -n "$openings" ] && [ "$openings" != wide ]; then
    [ -f "$openings" ] || die "no openings file $openings"
    openings=$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")
fi
max=$(((max + 1) / 2 * 2)) # whole pairs
export PATH="$PATH:/usr/games"
harness=$(harness_folder "$root")

# side SIDE: sets side_exe (a tolvane binary to copy, or empty) and side_cmd (the command).
side() {
    local words
    read -r -a words <<<"$1"
    [ ${#words[@]} -gt 0 ] || die "an empty side"
    local first=${words[0]} rest=("${words[@]:1}")
    if [ -d "$first" ]; then
        side_exe=$first/tolvane
    elif [[ $first == */* ]] || [ -f "$first" ]; then
        side_exe=$first
    else
        side_exe=""
        side_cmd=$1
        command -v "$first" >/dev/null 2>&1 || { echo "sprt.sh: $first cannot start: no such command" >&2 && exit 1; }
        return
    fi
    [ -x "$side_exe" ] && [ -f "$side_exe" ] || { echo "sprt.sh: no engine at $side_exe (build it first)" >&2 && exit 1; }
    side_exe=$(cd "$(dirname "$side_exe")" && pwd)/$(basename "$side_exe")
    side_cmd="./$(basename "$side_exe")${rest[*]:+ ${rest[*]}}"
}

if [ -n "$peer" ]; then
    missing=$(peer_missing "$peer" "$harness" | paste -sd ' ')
    [ -z "$missing" ] || { echo "sprt.sh: $peer cannot start: $missing not found" >&2 && exit 1; }
fi
side "$new"
new_exe=$side_exe new_cmd=$side_cmd
if [ -n "$old" ]; then
    side "$old"
    old_exe=$side_exe old_cmd=$side_cmd
fi
[ -f "$harness/match/match.js" ] || { echo "sprt.sh: no harness at $harness" >&2 && exit 1; }
command -v node >/dev/null 2>&1 || { echo "sprt.sh: needs node (bash scripts/setup.sh --tests)" >&2 && exit 1; }

out=${out:-$root/matches/sprt-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
harness_copy "$out" "$harness"

# seat NAME EXE: a folder of its own for a side, with a copy of its binary and, with --book,
# of the book beside it (the build puts it in book/ of the build folder).
seat() {
    rm -rf "${out:?}/$1"
    mkdir -p "$out/$1"
    [ -n "$2" ] || return 0
    cp "$2" "$out/$1/"
    local dir
    dir=$(dirname "$2")
    if [ "$book" -eq 1 ]; then
        if [ -f "$dir/book/Tolvane.bo2" ]; then
            cp "$dir/book/Tolvane.bo2" "$out/$1/"
        elif [ -f "$dir/Tolvane.bo2" ]; then
            cp "$dir/Tolvane.bo2" "$out/$1/"
        else
            echo "sprt.sh: no book beside $2; it plays without" >&2
        fi
    fi
}
if [ "$openings" = wide ]; then
    wide_openings "$root" >"$out/openings-wide.txt"
    openings=$out/openings-wide.txt
fi
seat new "$new_exe"
engines=(--engine "cmd=$new_cmd" dir="$out/new" isolate=1 name=new)
[ -z "$init_new" ] || engines+=(init="$init_new")
if [ -n "$peer" ]; then
    second=$(basename "${peer%% *}")
    [ "$second" != new ] || second=peer
    seat "$second" ""
    engines+=(--engine "cmd=$(peer_command "$peer" "$out/harness")" dir="$out/$second" isolate=1 name="$second")
else
    second=old
    seat old "$old_exe"
    engines+=(--engine "cmd=$old_cmd" dir="$out/old" isolate=1 name=old)
fi
[ -z "$init_old" ] || engines+=(init="$init_old")
[ -z "$openings" ] || extra=(--openings "$openings" ${extra[@]+"${extra[@]}"})

echo "new: $new_cmd${new_exe:+ ($new_exe)}${init_new:+, then $init_new}"
if [ -n "$peer" ]; then echo "$second: $(peer_command "$peer" "$out/harness")"; else echo "old: $old_cmd${old_exe:+ ($old_exe)}"; fi
echo "level $level, $concurrency at once, at most $max games, book $([ "$book" -eq 1 ] && echo on || echo off), elo0 $elo0 elo1 $elo1 alpha $alpha beta $beta ($model)"
# exec: no line of this script is read after the test (it may be edited meanwhile).
exec node "$root/scripts/sprt.js" "$out/harness" "$out" "$elo0" "$elo1" "$alpha" "$beta" "$model" "$max" new "$second" -- \
    "${engines[@]}" --games "$max" --level "$level" --concurrency "$concurrency" ${extra[@]+"${extra[@]}"}
