#!/usr/bin/env bash
# Builds the engine in release, debug (asserts on) and sanitizer form and runs every test in each;
# the long tests (deep perft) run once, in the release build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)

echo "== release build"
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
(cd build-release && ctest --output-on-failure -j "$jobs")

echo "== debug build (asserts on)"
bash scripts/build.sh build-debug -DCMAKE_BUILD_TYPE=Debug
(cd build-debug && ctest --output-on-failure -j "$jobs")

echo "== address and undefined-behaviour sanitizers"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== long tests (release)"
(cd build-release && TOLVANE_LONG_TESTS=1 ctest --output-on-failure -j "$jobs" -R Long)
