#!/usr/bin/env bash
# check_bench.sh TOOL: the bench signatures that the history claims are the ones the tool counts.
# The newest commit message with a "Bench: N" line gives the classic search's signature, the
# newest with "Modern bench: N" the modern search's; `TOOL bench think 1` and `TOOL bench
# modern 1` must end with those node counts. Exit status 0 when both agree, 1 otherwise.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:?usage: check_bench.sh TOOL}

# The first figure after the label in the newest commit message that has one.
claimed() {
    git -C "$root" log --format=%B 2>/dev/null | grep -o -m 1 -E "$1 [0-9]+" | grep -o -E '[0-9]+$'
}

status=0
# The classic label is capitalised; the modern one is not ("Modern bench:").
for pair in "think:(^|[^a-z])Bench:" "modern:Modern bench:"; do
    part=${pair%%:*}
    label=${pair#*:}
    want=$(claimed "$label")
    got=$("$tool" bench "$part" 1 2>/dev/null | tail -n 1)
    if [ -z "$want" ]; then
        echo "bench $part: no commit message in the history gives its signature" >&2
        status=1
    elif [ "$got" != "$want" ]; then
        echo "bench $part: the tool counts ${got:-nothing}, the history says $want" >&2
        status=1
    else
        echo "bench $part: $got, as the history says"
    fi
done
exit $status
