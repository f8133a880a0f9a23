#!/usr/bin/env bash
# Checks the formatting, builds the engine in release, debug (asserts on) and sanitizer form and
# runs every test in each; the engine-process tests also run under the thread sanitizer, and the
# long tests (deep perft) run once, in the release build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== release build"
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
(cd build-release && ctest --output-on-failure -j "$jobs")

echo "== debug build (asserts on)"
bash scripts/build.sh build-debug -DCMAKE_BUILD_TYPE=Debug
(cd build-debug && ctest --output-on-failure -j "$jobs")

echo "== address and undefined-behaviour sanitizers"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== thread sanitizer (engine process: loop, search thread, output)"
bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_TSAN=ON
(cd build-tsan && ctest --output-on-failure -j "$jobs" -R 'Protocol|SearchThread|Startup|GameLog|PositionFile')

echo "== long tests (release)"
(cd build-release && TOLVANE_LONG_TESTS=1 ctest --output-on-failure -j "$jobs" -R Long)
