#!/usr/bin/env bash
# The installed engine, as a user who is not root: `cmake --install BUILD --prefix ~/.local` into
# a home of that user's own, then the engine started by its full path from other folders (as
# front ends start it) must find its book, its configuration and the tablebases that names, and
# keep its log where it may write (its bin folder is made read-only here): the current folder,
# else the user's state folder, with one warning only when neither can be written.
# Run as root, the engine runs as the user nobody (setpriv), made with useradd when missing.
# Usage: install_test.sh BUILD_FOLDER. Exit 0 passed, 1 failed, 77 skipped (the reason said).
set -euo pipefail

SKIPPED=77
skip() {
    echo "install_test: skipped: $*"
    exit "$SKIPPED"
}
failed=0
check() { # check WHAT COMMAND...: runs the command; a failure is said with WHAT
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        failed=1
    fi
}

[ $# = 1 ] || {
    echo "usage: install_test.sh BUILD_FOLDER" >&2
    exit 2
}
build=$(cd "$1" && pwd)
tables=/usr/share/gaviotatb/gtb4
[ -x "$build/tolvane" ] && [ -f "$build/book/Tolvane.bo2" ] || skip "no engine and book built in $build"
[ -d "$tables" ] || skip "no tablebases in $tables (scripts/setup.sh installs them)"

work=$(mktemp -d)
chmod 755 "$work"
home=$work/home
prefix=$home/.local
mkdir "$home"
manifest=$build/install_manifest.txt
manifest_owner=
cleanup() {
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
    if [ -n "$manifest_owner" ]; then
        chown "$manifest_owner" "$manifest"
    elif [ "$(id -u)" = 0 ]; then
        rm -f "$manifest"
    fi
}
trap cleanup EXIT

if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || skip "running as root without setpriv to become another user"
    user=nobody
    if ! id -u "$user" >/dev/null 2>&1; then
        user=tolvane-test
        id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home "$user" ||
            skip "running as root, and no user to run as could be made"
    fi
    group=$(id -g "$user")
    as_user() { setpriv --reuid="$user" --regid="$group" --clear-groups -- "$@"; }
    chown "$user" "$home"
    # The build folder is root's: the user may write its install manifest there, nothing else
    # (a user's own build folder is the user's).
    [ -e "$manifest" ] && manifest_owner=$(stat -c %u "$manifest")
    touch "$manifest"
    chown "$user" "$manifest"
    as_user test -r "$build/tolvane" || skip "the user $user cannot read $build"
else
    as_user() { "$@"; }
fi

echo "install_test: installing into $prefix as $(as_user id -un)"
install_as_user() {
    as_user env -i PATH="$PATH" HOME="$home" cmake --install "$build" --prefix "$prefix" \
        >"$work/install.txt"
}
check "cmake --install as a user, into the user's prefix" install_as_user
check "everything installed lies under the prefix" \
    bash -c "! grep -v '^$prefix/' '$manifest'"
for file in bin/tolvane share/tolvane/Tolvane.bo2 share/tolvane/tolvane.cfg; do
    check "$file installed" test -e "$prefix/$file"
done
# The program's folder cannot be written (an installed program's seldom can).
chmod 555 "$prefix/bin"

# engine FOLDER INPUT [SWITCHES...]: the installed engine started by its full path in FOLDER,
# as the user, with a clean environment (HOME and the assignments in the array state); its
# standard output in $work/out and its standard error in $work/err.
state=()
engine() {
    local folder=$1 input=$2
    shift 2
    (cd "$folder" && { printf '%b' "$input"; sleep 1.5; } |
        as_user env -i PATH="$PATH" HOME="$home" "${state[@]}" "$prefix/bin/tolvane" "$@" \
            >"$work/out" 2>"$work/err") || echo "install_test: the engine ended with $?" >>"$work/err"
}
has() { grep -qxF -- "$1" "$work/out"; }
no_err() { [ ! -s "$work/err" ] || {
    cat "$work/err" >&2
    false
}; }
state_log=$home/.local/state/tolvane/tolvane.log

# A folder the user cannot write, as a front end's may be.
closed=$work/closed
mkdir "$closed"
chmod 755 "$closed"

engine "$closed" 'xboard\nprotover 2\nquit\n' -x
check "the installed configuration is read (SEARCH=MODERN)" \
    has 'feature option="Search -combo CLASSIC /// *MODERN"'
check "the installed configuration is read (TABLEBASE=)" \
    has "feature option=\"TablebasePath -path $tables\""
check "no warning when the log goes to the state folder" no_err
check "the log in ~/.local/state/tolvane" test -f "$state_log"
check "no log beside the program" test ! -e "$prefix/bin/tolvane.log"

engine "$closed" 'xboard\nnew\npost\nlevel 0 1 0\ntime 6000\notim 6000\ngo\n'
check "the installed book gives the first move" grep -q '^move ' "$work/out"
check "a book move, without thinking lines" bash -c "! grep -q '^ *[0-9]' '$work/out'"

rm -f "$state_log"
engine "$closed" 'uci\nposition fen 8/8/8/8/8/2k5/1R6/K7 w - - 0 1\ngo depth 2\n'
check "the tablebases the installed configuration names are probed" \
    grep -q 'score mate 16' "$work/out"
check "the UCI mode writes no log" test ! -e "$state_log"

# A folder of the user's own with a tolvane.cfg of one line and a text file named as the book.
own=$work/own
mkdir "$own"
printf 'HASHTABLE=19\n' >"$own/tolvane.cfg"
echo "not a book" >"$own/Tolvane.bo2"
[ "$(id -u)" = 0 ] && chown -R "$user" "$own"
state=(XDG_STATE_HOME="$work/state")
engine "$own" 'protover 2\nnew\nforce\ne2e4\nquit\n' -x
check "a local configuration overrides the installed one key by key" \
    has "feature option=\"TablebasePath -path $tables\""
check "the local configuration is read (HASHTABLE=19)" has 'feature option="Hash -spin 7 7 65536"'
check "a book that is none is said, and the installed one used" \
    grep -qxF "tolvane: Tolvane.bo2 is no book (its size, 11 bytes, is no whole number of 100-byte records); using $prefix/share/tolvane/Tolvane.bo2" "$work/err"
check "one line on standard error" test "$(wc -l <"$work/err")" = 1
check "the log in the current folder when the program's cannot be written" \
    grep -q '1\.   e4' "$own/tolvane.log"
check "the state folder left alone" test ! -e "$work/state"

# Nowhere to write: one warning, and the engine plays on.
state=(XDG_STATE_HOME=/proc/tolvane)
engine "$closed" 'protover 2\nping 1\nquit\n' -x
check "the engine answers without a log" has 'pong 1'
check "one warning naming every place tried" \
    grep -qxF "tolvane: cannot write the log $prefix/bin/tolvane.log: Permission denied, tolvane.log: Permission denied, /proc/tolvane/tolvane/tolvane.log: No such file or directory; going on without one" "$work/err"

[ "$failed" = 0 ] && echo "install_test: passed"
[ "$failed" = 0 ] || cat "$work/err" >&2
exit "$failed"
