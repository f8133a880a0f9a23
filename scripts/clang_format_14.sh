# Sourced by the scripts that need clang-format 14, whose output the sources follow.

# The clang-format 14 binary, or nothing: clang-format-14, else clang-format when it is 14.
clang_format_14() {
    if command -v clang-format-14 >/dev/null 2>&1; then
        echo clang-format-14
    elif command -v clang-format >/dev/null 2>&1 \
        && clang-format --version | grep -q 'clang-format version 14\.'; then
        echo clang-format
    fi
}
