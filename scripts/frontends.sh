#!/usr/bin/env bash
# frontends.sh [ENGINE]: starts the engine the ways the README tells front ends to, headless:
#   - xboard (under Xvfb, in its match mode, one short game against fairymax each) with
#     -fcp "./tolvane -sMODERN", with -fcp "./tolvane -x -sMODERN", and with the UCI mode
#     through polyglot;
#   - xboard analysing a mate in one with two lines of the modern search, in the extended mode
#     and in the UCI mode through polyglot;
#   - gnome-chess (under Xvfb, playing Black so that the engine moves first) with the README's
#     engines.conf lines for the xboard and the UCI form. gnome-chess reads its engines only
#     from /etc/gnome-chess/engines.conf; this script leaves that file alone and puts the
#     engine, under the name of an engine listed there with the same lines (Fairy-Max for
#     the xboard form, Fruit for UCI), first on gnome-chess's PATH.
# Prints "ok ..." or "FAIL ..." per check and a last line "N passed, N failed"; the exit status
# is non-zero when a check failed. Transcripts stay in build-release/frontends/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=$(cd "$(dirname "${1:-$root/build-release/tolvane}")" && pwd)/$(basename "${1:-tolvane}")
export PATH="$PATH:/usr/games"
out=$root/build-release/frontends
harness=${TOLVANE_HARNESS:-$root/../shared/harness}
passed=0 failed=0
pass() { echo "ok $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

for tool in xboard Xvfb fairymax polyglot gnome-chess dbus-run-session gsettings; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed"; finish; }
done
[ -x "$engine" ] || { fail "no engine at $engine"; finish; }
rm -rf "$out"
mkdir -p "$out"

# seat DIR: a folder with the engine and the default book beside it, as run.sh leaves it.
seat() {
    mkdir -p "$1"
    cp "$engine" "$1/tolvane"
    local book
    book="$(dirname "$engine")/book/Tolvane.bo2"
    [ ! -f "$book" ] || cp "$book" "$1/"
}

# Debian's fairymax dies on "computer" after "new"; this passes it every other line.
cat >"$out/fairymax-xb" <<'EOF'
#!/usr/bin/env bash
trap '' INT
grep --line-buffered -v -x computer | fairymax "$@"
EOF
chmod +x "$out/fairymax-xb"

# xboard_form NAME FCP: one game of 10 s each, the engine started as FCP in its seat.
xboard_form() {
    local name=$1 fcp=$2 dir=$out/$1
    seat "$dir/seat"
    if bash "$harness/realclient/run.sh" --fcp "$fcp" --fd "$dir/seat" --scp "$out/fairymax-xb" \
        --games 1 --tc 0:10 --pause 500 --out "$dir" >"$dir/run.out" 2>&1; then
        pass "xboard -fcp \"$fcp\": xboard ended by itself"
    else
        fail "xboard -fcp \"$fcp\": xboard failed, see $dir/run.out"
    fi
    local result
    result=$(grep -o '^\[Result "[^"]*"\]' "$dir/games.pgn" 2>/dev/null | head -1)
    if [ -n "$result" ] && [ "$result" != '[Result "*"]' ]; then
        pass "xboard -fcp \"$fcp\": the game ended $result"
    else
        fail "xboard -fcp \"$fcp\": no finished game in $dir/games.pgn"
    fi
    if grep -q -i -E 'illegal move|false claim' "$dir/xboard-debug.log" 2>/dev/null; then
        fail "xboard -fcp \"$fcp\": an illegal move or false claim, see $dir/xboard-debug.log"
    else
        pass "xboard -fcp \"$fcp\": no illegal move"
    fi
}

xboard_form plain "./tolvane -sMODERN"
xboard_form extended "./tolvane -x -sMODERN"
xboard_form uci "polyglot -noini -ec ./tolvane -ed $out/uci/seat"

# analysis_form NAME FCP OPTIONS: xboard (under Xvfb) analysing a mate in one with the engine
# started as FCP and xboard's -firstOptions OPTIONS (two lines of the modern search), killed
# after a few seconds; its debug log must show the mate as 100000 + 1 and, at one depth, two
# lines with different first moves. Through polyglot the UCI mode's info lines are shown.
analysis_form() {
    local name=$1 fcp=$2 options=$3 dir=$out/$1
    seat "$dir/seat"
    echo '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1' >"$dir/mate.fen"
    mkdir -p "$dir/home"
    (
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
        xvfb=$!
        for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
        cd "$dir/seat"
        DISPLAY=":$(cat "$dir/display")" HOME="$dir/home" timeout -k 2 6 xboard -fcp "$fcp" \
            -fd "$dir/seat" -lpf "$dir/mate.fen" -initialMode Analysis -firstOptions "$options" \
            -debug -nameOfDebugFile "$dir/xboard-debug.log" -saveSettingsOnExit false -noGUI \
            >"$dir/xboard.out" 2>&1
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    )
    # The engine's thinking lines: "<first : DEPTH SCORE TIME NODES ... PV".
    local lines
    lines=$(sed -n 's/^[0-9]* *<first *: *\([0-9][0-9]* .*\)$/\1/p' "$dir/xboard-debug.log" 2>/dev/null)
    if grep -q -E '^[0-9]+ \+?100001 ' <<<"$lines"; then
        pass "xboard analysis ($name): the mate in one shown as 100001"
    else
        fail "xboard analysis ($name): no mate score 100001, see $dir/xboard-debug.log"
    fi
    # The first move of the variation: after the tab of the extended mode's extra fields, else
    # the fifth field.
    if awk -F'\t' '{ split($1, head, " "); move = head[5]
            if (NF > 1) { split($NF, pv, " "); move = pv[1] }
            if ((head[1] in seen) && seen[head[1]] != move) found = 1
            seen[head[1]] = move }
        END { exit found ? 0 : 1 }' <<<"$lines"; then
        pass "xboard analysis ($name): two lines at one depth"
    else
        fail "xboard analysis ($name): not two lines at one depth, see $dir/xboard-debug.log"
    fi
}

analysis_form analysis-extended "./tolvane -x -sMODERN" "MultiPV=2"
analysis_form analysis-uci "polyglot -noini -ec ./tolvane -ed $out/analysis-uci/seat" \
    "Search=MODERN,MultiPV=2"

# gnome_form NAME OPPONENT BINARY ENGINE-ARGS...: gnome-chess at the easy level against the
# opponent of engines.conf whose binary the engine stands in for, started with the arguments of
# the README's lines; the lines between gnome-chess and the engine are kept in
# DIR/to-engine.log and DIR/from-engine.log.
gnome_form() {
    local name=$1 opponent=$2 standin=$3 dir=$out/$1
    shift 3
    seat "$dir/seat"
    mkdir -p "$dir/bin" "$dir/home" "$dir/config" "$dir/work"
    {
        echo '#!/usr/bin/env bash'
        echo "tee -a '$dir/to-engine.log' | '$dir/seat/tolvane' $* | tee -a '$dir/from-engine.log'"
    } >"$dir/bin/$standin"
    chmod +x "$dir/bin/$standin"
    (
        export HOME=$dir/home XDG_CONFIG_HOME=$dir/config GSETTINGS_BACKEND=keyfile
        export PATH="$dir/bin:$PATH"
        gsettings set org.gnome.Chess opponent "$opponent"
        gsettings set org.gnome.Chess play-as black
        gsettings set org.gnome.Chess difficulty easy
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
        local xvfb=$! i
        for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
        cd "$dir/work"
        DISPLAY=":$(cat "$dir/display")" timeout -k 2 15 dbus-run-session -- gnome-chess \
            >"$dir/gnome-chess.out" 2>&1
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    )
    if grep -q -E '^(move [a-h][1-8][a-h][1-8]|bestmove [a-h][1-8][a-h][1-8])' "$dir/from-engine.log" 2>/dev/null; then
        pass "gnome-chess ($name): the engine played its first move"
    else
        fail "gnome-chess ($name): no move from the engine, see $dir/"
    fi
}

# The replies of a session fed to the engine as written; used to check that gnome-chess's
# easy level limits the search, with thinking output on to show the iterations.
session() {
    local dir=$1
    shift
    (cd "$dir" && printf '%s\n' "$@" | timeout 20 "$engine" "${SESSION_ARGS[@]}" 2>&1)
}

gnome_form cecp Fairy-Max fairymax -x -sMODERN
if grep -q -x 'sd 1' "$out/cecp/to-engine.log" 2>/dev/null; then
    pass "gnome-chess (cecp): the easy level sends sd 1"
else
    fail "gnome-chess (cecp): the easy level's lines are not those expected"
fi
mkdir -p "$out/depth"
# Away from the book (the engine's folder holds none), the depth limit shows in the iterations.
SESSION_ARGS=(-x "-l$out/depth/tolvane.log")
replies=$(session "$out/depth" xboard random easy "sd 1" post new go)
if grep -q -E '^move ' <<<"$replies" && ! grep -q -E '^[2-9] ' <<<"$replies"; then
    pass "the extended mode keeps gnome-chess's sd 1: one iteration"
else
    fail "the extended mode searched beyond sd 1: $replies"
fi
gnome_form uci Fruit fruit
if grep -q -E '^go .*depth 1' "$out/uci/to-engine.log" 2>/dev/null; then
    pass "gnome-chess (uci): the easy level sends go ... depth 1"
else
    fail "gnome-chess (uci): the easy level's go line is not the one expected"
fi
finish
