#!/bin/sh
# Checks the include structure of the sources from their #include lines:
#  - each folder includes only its own files and those of the layers under it:
#      platform  (nothing of ours)
#      board     platform
#      eval, egtb, book   board, platform (none of the three includes another)
#      search    eval, egtb, book, board, platform
#      engine    search and everything under it
#      frontend  engine, board, platform (the front ends speak to the engine, not to the
#                search, the evaluation, the book or the tablebases)
#      tools     frontend and everything under it
#    tests/ and fuzz/ stand over all of them;
#  - the two searches are siblings: a file of search/classic/ includes nothing of
#    search/modern/ and the reverse (what both use is at the top of search/);
#  - no circle of includes between units (a unit is x.h together with x.cpp).
# Run from anywhere: bash scripts/check_layers.sh. Exit status 0 when all holds, 1 otherwise.

cd "$(dirname "$0")/.." || exit 2

files=$(find board book egtb engine eval frontend fuzz platform search tools tests \
    \( -name '*.h' -o -name '*.cpp' \) -type f 2>/dev/null | sort)
if [ -z "$files" ]; then
    echo "check_layers: no sources found" >&2
    exit 2
fi

# One line per include: "file included"; only includes of the tree's own files count.
for f in $files; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
        while read -r inc; do
            [ -f "$inc" ] && echo "$f $inc"
        done
done | awk '
function unit(path) { sub(/\.(h|cpp)$/, "", path); return path }
function folder(path) { sub(/\/.*/, "", path); return path }
function rank(f) {
    if (f == "platform") return 0
    if (f == "board") return 1
    if (f == "eval" || f == "egtb" || f == "book") return 2
    if (f == "search") return 3
    if (f == "engine") return 4
    if (f == "frontend") return 5
    if (f == "tools") return 6
    return 7
}
function allowed(from, to) {
    if (from == to) return 1
    if (from == "frontend") return to == "engine" || to == "board" || to == "platform"
    return rank(to) < rank(from)
}
# The sub-folder of search/ a file is in ("classic", "modern"), or "" at the top of search/ or
# outside it.
function searchPart(path) {
    if (path !~ /^search\/[^\/]+\//) return ""
    sub(/^search\//, "", path)
    sub(/\/.*/, "", path)
    return path
}
{
    if (!allowed(folder($1), folder($2))) {
        printf "check_layers: %s includes %s\n", $1, $2
        bad = 1
    }
    from = searchPart($1); to = searchPart($2)
    if (from != "" && to != "" && from != to) {
        printf "check_layers: %s includes %s (the searches are siblings)\n", $1, $2
        bad = 1
    }
    a = unit($1); b = unit($2)
    if (a == b || ((a, b) in edge)) next
    edge[a, b] = 1
    out[a] = out[a] " " b
    units[a] = 1; units[b] = 1
}
# Depth-first walk; a unit met again while still on the path closes a circle.
function visit(u,    n, list, i, v, k, text) {
    state[u] = 1
    path[++depth] = u
    n = split(out[u], list, " ")
    for (i = 1; i <= n; ++i) {
        v = list[i]
        if (state[v] == 1) {
            for (k = depth; k > 1 && path[k] != v; --k) ;
            text = path[k]
            for (++k; k <= depth; ++k) text = text " -> " path[k]
            printf "check_layers: circle of includes: %s -> %s\n", text, v
            bad = 1
        } else if (state[v] == 0) {
            visit(v)
        }
    }
    --depth
    state[u] = 2
}
END {
    for (u in units) if (state[u] == 0) visit(u)
    if (bad) exit 1
    print "check_layers: layers hold, no circle of includes"
}'
