#!/bin/bash
# The include check on small trees of its own: it passes includes that go
# down or stay in their layer, and fails each kind of wrong include.
#   tests/layer_includes_test.sh CHECK_SCRIPT
set -u
check=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail=0

# A tree of three layers (low, mid, and top of two folders) whose files
# include downward; the check's exit status goes to $code, its output to $out.
run() {
  rm -rf "$work/src" && mkdir -p "$work/src/low" "$work/src/mid" "$work/src/top" "$work/src/side"
  echo '#include <vector>' > "$work/src/low/low.h"
  printf '#include "low/low.h"\n' > "$work/src/mid/mid.h"
  printf '#include "mid/mid.h"\n#include "side/side.h"\n' > "$work/src/top/top.cpp"
  printf '#include "top/top.h"\n' > "$work/src/side/side.h"
  # A unit test may include anything.
  printf '#include "top/top.h"\n#include "helper.h"\n' > "$work/src/low/low_test.cpp"
  # Then each FILE LINE pair given: LINE added to FILE (a FOLDER/ made).
  while [ $# -ge 2 ]; do
    case $1 in
      */) mkdir -p "$work/src/$1" ;;
      *) printf '%s\n' "$2" >> "$work/src/$1" ;;
    esac
    shift 2
  done
  out=$("$check" "$work/src" low mid "top side" 2>&1)
  code=$?
}

expect() {  # expect CODE TEXT DESCRIPTION
  if [ "$code" -ne "$1" ] || ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $3: exit $code, output: $out"
    fail=1
  fi
}

run
expect 0 "" "includes that go down or stay in the layer"
run low/low.h '#include "mid/mid.h"'
expect 1 'src/low/low.h:2: includes "mid/mid.h" of a layer above' "an include upward"
run mid/mid.cpp '#include "side/side.h"'
expect 1 'src/mid/mid.cpp:1: includes "side/side.h" of a layer above' "an include of a folder above"
run mid/mid.h '  #  include "top/top.h"'
expect 1 'includes "top/top.h" of a layer above' "an indented include"
run low/low.h '#include "helper.h"'
expect 1 'includes "helper.h", which is not in src/' "an include from outside src/"
run low/low.h '#include "spare/x.h"'
expect 1 'includes "spare/x.h", which is in no layer' "an include of an unknown folder"
run spare/ ''
expect 1 'src/spare/ is in no layer' "a folder in no layer"

[ $fail -eq 0 ] && echo "layer_includes_test: ok"
exit $fail
