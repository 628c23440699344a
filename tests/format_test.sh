#!/bin/sh
# The C++ sources stay as clang-format lays them out (.clang-format at the
# top of the tree): a file that it would change fails the check and is named.
#   tests/format_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
command -v clang-format >/dev/null 2>&1 || { echo "format_test: no clang-format" >&2; exit 1; }
find src tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print |
  xargs clang-format --dry-run --Werror
