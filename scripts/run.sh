#!/usr/bin/env bash
# Builds the engine (release, without the tests) into build-run and starts it on this terminal,
# in build-run itself: the engine reads its configuration and its book from the folder it runs
# in, and learning rewrites that book. The build makes the default book in build-run/book/; the
# engine's own copy, build-run/Tolvane.bo2, is taken from it only when there is none, so what
# the engine has learnt survives rebuilds (delete the copy to start again from the default).
# A first start also writes build-run/tolvane.cfg choosing the modern search and naming Debian's
# tablebases (installed by the set-up), so the engine plays its endings from them; an existing
# file is left as it is.
# The folder is its own, so the "build" folder of a build by hand keeps its tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The build's progress on standard error: on a terminal one line that counts up, otherwise a
# line per step; compiler messages stand as they are.
progress() {
    local line shown=0
    while IFS= read -r line; do
        if [[ $line =~ ^\[\ *[0-9]+%\] ]]; then
            if [ -t 2 ]; then
                printf '\r\033[K%s' "${line:0:100}" >&2
                shown=1
            else
                printf '%s\n' "$line" >&2
            fi
        else
            [ "$shown" = 1 ] && printf '\n' >&2
            shown=0
            printf '%s\n' "$line" >&2
        fi
    done
    [ "$shown" = 1 ] && printf '\r\033[K' >&2
    return 0
}
echo "run.sh: building the engine in build-run/ (release)" >&2
bash "$root/scripts/build.sh" build-run -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF 2>&1 | progress
echo "run.sh: built; starting build-run/tolvane (quit ends it)" >&2
cd "$root/build-run"
if [ ! -e Tolvane.bo2 ]; then
    cp book/Tolvane.bo2 Tolvane.bo2
fi
if [ ! -e tolvane.cfg ]; then
    printf '%s\n' "; written by scripts/run.sh at the first start; edit as you like" \
        "; the modern search, far the stronger (tolvane --help); CLASSIC is the first one" \
        "SEARCH=MODERN" "; THREADS=4" "TABLEBASE=/usr/share/gaviotatb/gtb4" >tolvane.cfg
fi
exec "$root/build-run/tolvane" "$@"
