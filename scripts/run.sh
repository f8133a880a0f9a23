#!/usr/bin/env bash
# Builds the engine (release) and starts it on this terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
exec "$root/build/tolvane" "$@"
