#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds one build tree.
# TOLVANE_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cmake -S "$root" -B "$root/$dir" "$@" >/dev/null
cmake --build "$root/$dir" -j "${TOLVANE_JOBS:-$(nproc)}"
