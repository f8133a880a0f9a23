#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks.
#   setup.sh           what the engine and the developer tool need: cmake, g++, make, the
#                      Gaviota tablebase library and Debian's tables for it (the 3-man set)
#   setup.sh --tests   that, and what only the tests need: GoogleTest, clang-format 14 (the
#                      formatting check needs exactly that version), git, clang with its
#                      libFuzzer and sanitizer runtimes (the fuzz stage), and for the
#                      games stage the xboard front end, Xvfb, fairymax, node and npm
# Runs as root, or as a user who may use sudo.
set -euo pipefail

tests=0
case "${1:-}" in
"") ;;
--tests) tests=1 ;;
*)
    echo "usage: bash scripts/setup.sh [--tests]" >&2
    exit 2
    ;;
esac

. "$(dirname "$0")/clang_format_14.sh"

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtb-probe.h ] || need+=(libgaviotatb-dev)
[ -f /usr/share/gaviotatb/gtb4/kqk.gtb.cp4 ] || need+=(gaviotatb)
if [ "$tests" -eq 1 ]; then
    [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
    [ -n "$(clang_format_14)" ] || need+=(clang-format-14)
    command -v git >/dev/null 2>&1 || need+=(git)
    command -v clang++ >/dev/null 2>&1 || need+=(clang)
    compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null \
        || need+=(libclang-rt-dev)
    # Debian puts xboard and the engines in /usr/games, which root's PATH may lack.
    [ -x /usr/games/xboard ] || command -v xboard >/dev/null 2>&1 || need+=(xboard)
    command -v Xvfb >/dev/null 2>&1 || need+=(xvfb)
    [ -x /usr/games/fairymax ] || command -v fairymax >/dev/null 2>&1 || need+=(fairymax)
    command -v node >/dev/null 2>&1 || need+=(nodejs)
    command -v npm >/dev/null 2>&1 || need+=(npm)
fi
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup.sh: ${need[*]} missing; run this script as root or install sudo" >&2
    exit 1
fi
if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup.sh: ${need[*]} missing and no apt-get to install them with" >&2
    exit 1
fi
echo "setup.sh: installing ${need[*]}" >&2
${as_root[@]+"${as_root[@]}"} apt-get update -qq
${as_root[@]+"${as_root[@]}"} env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
