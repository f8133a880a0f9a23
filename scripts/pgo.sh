#!/usr/bin/env bash
# pgo.sh [DIR]: a profile-guided release build of the engine and the tool in DIR (default
# build-pgo). It builds an instrumented tree, runs the bench once on it to write the profiles,
# then rebuilds the same tree from them (the profiles name the objects by their paths, so both
# stages share the one folder). Other cmake options may follow the folder.
# TOLVANE_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-pgo}
[ $# -gt 0 ] && shift
profiles="$root/$dir/pgo-profiles"
rm -rf "$profiles"
bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF \
    -DTOLVANE_PGO=generate "-DTOLVANE_PGO_DIR=$profiles" "$@"
"$root/$dir/tolvane-tool" bench all 1 >/dev/null
bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF \
    -DTOLVANE_PGO=use "-DTOLVANE_PGO_DIR=$profiles" "$@"
echo "profile-guided build in $dir"
