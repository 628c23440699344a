#!/bin/bash
# Checks that each source of the program includes only its own layer and the
# layers below it. The folders of src/ are named layer by layer, bottom-up,
# each layer one argument (a layer of several folders: "shell charts help").
# The unit tests (*_test.cpp) are left out: they are linked with the whole
# program. A folder of src/ that is in no layer fails the check too.
#
#   tests/layer_includes.sh SRC_DIR LAYER...
# Exits 0 when every include goes downward, 1 listing the ones that do not.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 SRC_DIR LAYER..." >&2
  exit 2
fi
src=$1
shift

declare -A level
n=0
for layer in "$@"; do
  for folder in $layer; do level[$folder]=$n; done
  n=$((n + 1))
done

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ -z "${level[$folder]+set}" ]; then
    echo "src/$folder/ is in no layer"
    status=1
  fi
done

checked=0
for folder in "${!level[@]}"; do
  own=${level[$folder]}
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    case $file in *_test.cpp) continue ;; esac
    checked=$((checked + 1))
    while IFS=: read -r line target; do
      included=${target%%/*}
      if [ "$included" = "$target" ]; then
        echo "src/$folder/$(basename "$file"):$line: includes \"$target\", which is not in src/"
        status=1
      elif [ -z "${level[$included]+set}" ]; then
        echo "src/$folder/$(basename "$file"):$line: includes \"$target\", which is in no layer"
        status=1
      elif [ "${level[$included]}" -gt "$own" ]; then
        echo "src/$folder/$(basename "$file"):$line: includes \"$target\" of a layer above"
        status=1
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  done
done

if [ "$checked" -eq 0 ]; then
  echo "no sources found under $src"
  status=1
fi
exit $status
