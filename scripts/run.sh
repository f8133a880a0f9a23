#!/usr/bin/env bash
# Builds the engine (release, without the tests) into build-run and starts it on this terminal.
# The folder is its own, so the "build" folder of a build by hand keeps its tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build-run -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
exec "$root/build-run/tolvane" "$@"
