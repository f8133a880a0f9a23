#!/bin/bash
# One generation of the modern search's network: self-play data from the evaluation it is to
# replace (tolvane-tool nnue gen), a network trained on it (nnue train), then a sequential test
# of the new network against that evaluation, both under the modern search (scripts/sprt.sh).
# The data stay outside the repository, in the data folder; the network and its recipe (.txt
# beside it) are written there too, to be copied to eval/nnue/networks/ when the test passes.
#
#   bash scripts/nnue_generation.sh --name NAME [--base hce|builtin|NETWORK] [--games N]
#       [--nodes N] [--threads N] [--seed S] [--epochs E] [--lambda L] [--lr R]
#       [--data DIR] [--build DIR] [--no-gen] [--no-sprt] [-- SPRT OPTIONS...]
#
# --base: the evaluation the games are played with and the new network must beat (default hce,
# the hand-made evaluation; builtin: the network built into the engine). Games N (default
# 20000) at N nodes a move (default 5000) on N processes (default 8, also the trainer's
# threads), seed S (default 1); the trainer's epochs (default 30), lambda (0.9) and learning
# rate (0.003). DIR: where the data and the network go (default build-release/nnue). --no-gen
# trains on DIR/NAME.bin as it is; --no-sprt stops after the training. The options after --
# go to sprt.sh as they are (default --tc 5+0.05 --elo0 0 --elo1 10 --concurrency 4).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
name=
base=hce
games=20000
nodes=5000
threads=8
seed=1
epochs=30
lambda=0.9
lr=0.003
build=$root/build-release
data=
generate=1
test=1
sprt_options=()

while [ $# -gt 0 ]; do
    case $1 in
    --name) name=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --epochs) epochs=$2; shift 2 ;;
    --lambda) lambda=$2; shift 2 ;;
    --lr) lr=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-gen) generate=0; shift ;;
    --no-sprt) test=0; shift ;;
    --) shift; sprt_options=("$@"); break ;;
    *) echo "nnue_generation: unknown option '$1'" >&2; exit 2 ;;
    esac
done

[ -n "$name" ] || { echo "nnue_generation: --name NAME is needed" >&2; exit 2; }
build=$(cd "$build" && pwd)
tool=$build/tolvane-tool
[ -x "$tool" ] && [ -x "$build/tolvane" ] || {
    echo "nnue_generation: no tolvane and tolvane-tool in $build (build first)" >&2
    exit 2
}
data=${data:-$build/nnue}
mkdir -p "$data"
data=$(cd "$data" && pwd)
case $base in
hce | builtin) ;;
*) base=$(cd "$(dirname "$base")" && pwd)/$(basename "$base") ;;
esac

# Step 1: the games.
if [ "$generate" = 1 ]; then
    "$tool" nnue gen --out "$data/$name.bin" --games "$games" --nodes "$nodes" \
        --threads "$threads" --seed "$seed" --eval "$base" --progress 60
fi

# Step 2: the network.
"$tool" nnue train "$data/$name.bin" --out "$data/$name.nnue" --epochs "$epochs" \
    --lambda "$lambda" --lr "$lr" --threads "$threads" --seed "$seed"
[ "$test" = 1 ] || exit 0

# Step 3: the new network against the evaluation it replaces, both under the modern search.
case $base in
hce) old="$build/tolvane -sMODERN -wHCE" ;;
builtin) old="$build/tolvane -sMODERN -wNNUE" ;;
*) old="$build/tolvane -sMODERN -wNNUE -n$base" ;;
esac
[ ${#sprt_options[@]} -gt 0 ] || sprt_options=(--tc 5+0.05 --elo0 0 --elo1 10 --concurrency 4)
bash "$root/scripts/sprt.sh" --new "$build/tolvane -sMODERN -wNNUE -n$data/$name.nnue" \
    --old "$old" "${sprt_options[@]}"
