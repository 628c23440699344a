#!/usr/bin/env bash
# make install into a temporary root (DESTDIR) and into a temporary prefix
# (PREFIX), from a build folder that is there: every file in its place, as
# the build made it, and the build left configured as it was.
set -euo pipefail

fail() { echo "install_test: $*" >&2; exit 1; }
[ $# -eq 2 ] || fail "usage: $0 SOURCE_DIR BUILD_DIR"
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/planx-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

cp "$build_dir/CMakeCache.txt" "$work/cache-before"

# Every file installed under the prefix ROOT is the one of the sources.
check_tree() {  # ROOT
  local root=$1
  [ -x "$root/bin/planx" ] || fail "$root/bin/planx is not there or not executable"
  cmp -s "$root/bin/planx" "$build_dir/planx" || fail "$root/bin/planx is not the program built"
  local pair
  for pair in \
    share/man/man1/planx.1:doc/planx.1 \
    share/man/man5/planx.5:doc/planx.5 \
    share/doc/planx/README.md:README.md \
    share/doc/planx/LICENSE:LICENSE \
    share/planx/examples/DEMO.PRT:examples/DEMO.PRT \
    share/planx/examples/DEMO.STA:examples/DEMO.STA \
    share/planx/examples/TOUR.GKB:examples/TOUR.GKB \
    share/bash-completion/completions/planx:contrib/planx.bash-completion; do
    local installed=$root/${pair%%:*} original=$source_dir/${pair#*:}
    [ -f "$installed" ] || fail "$installed is missing"
    cmp -s "$installed" "$original" || fail "$installed differs from ${pair#*:}"
  done
  local version
  version=$("$root/bin/planx" --version) || fail "$root/bin/planx --version failed"
  [[ $version == "planx "* ]] || fail "$root/bin/planx --version: $version"
  # The installed demo runs as it is.
  mkdir -p "$work/demo" && cp "$root/share/planx/examples/DEMO.PRT" \
    "$root/share/planx/examples/DEMO.STA" "$work/demo/"
  local screen
  screen=$(cd "$work/demo" &&
    "$root/bin/planx" --batch --clock "1987-06-15 08:00:00" --keys 'x\0>' DEMO) ||
    fail "the installed demo ended with $?"
  [[ $screen == *"HILLTOP HOUSE"*"PROJECT    : DEMO "* ]] || fail "the installed demo does not chart: $screen"
  rm -rf "$work/demo"
  # The installed completion is taken by bash.
  local completion
  completion=$(bash --norc --noprofile -c \
    "source '$root/share/bash-completion/completions/planx' && complete -p planx") ||
    fail "bash does not take the completion"
  [[ $completion == "complete -F _planx planx" ]] || fail "the completion is $completion"
}

make -s -C "$source_dir" install JOBS=1 BUILD="$build_dir" PREFIX=/usr DESTDIR="$work/root" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "make install DESTDIR=... failed"; }
check_tree "$work/root/usr"
[ -z "$(find "$work/root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "DESTDIR got more than usr/"

make -s -C "$source_dir" install JOBS=1 BUILD="$build_dir" PREFIX="$work/prefix" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "make install PREFIX=... failed"; }
check_tree "$work/prefix"

cmp -s "$build_dir/CMakeCache.txt" "$work/cache-before" ||
  fail "make install configured the build again"
echo "install_test: ok"
