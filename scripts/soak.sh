#!/usr/bin/env bash
# The soak of the engine process (outside CI): scripts/soak.js drives several engines through
# pipes with random front-end traffic for a given time and checks every move they announce
# with chess.js.
#
#   soak.sh [SECONDS [ENGINES [SEED]]]     defaults: 600 s, 3 engines, seed 14
#
# TOLVANE_SOAK_ENGINE names the engine binary (default: build-release/tolvane, built when
# missing). The harness of ../shared/harness (or TOLVANE_HARNESS) is copied to a temporary
# folder and its chess.js installed there with npm ci (node and npm are installed if missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-600}
engines=${2:-3}
seed=${3:-14}
engine=${TOLVANE_SOAK_ENGINE:-build-release/tolvane}
harness=${TOLVANE_HARNESS:-$root/../shared/harness}

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm
fi
if [ ! -x "$engine" ]; then
    bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF
    engine=build-release/tolvane
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$harness" "$work/harness"
chmod -R u+w "$work/harness"
(cd "$work/harness" && npm ci --silent --no-audit --no-fund >/dev/null)
node scripts/soak.js "$work/harness" "$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")" \
    "$seconds" "$engines" "$seed"
