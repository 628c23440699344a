#!/bin/sh
# Builds what the benchmarks need (if it is not built yet), generates the
# print files into a temporary directory, runs planx_bench and prints its
# table.
#
#   bench/run.sh [BUILD_DIR] [-- planx_bench options, e.g. --reps 7]
#
# BUILD_DIR defaults to build (or $BUILD). The build is RelWithDebInfo unless
# the directory is already configured otherwise.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  build=$1
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
case $build in /*) ;; *) build=$root/$build ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)" --target planx gen_print_file planx_bench
bench=$build/planx_bench

files=$(mktemp -d "${TMPDIR:-/tmp}/planx-bench.XXXXXX")
trap 'rm -rf "$files"' EXIT INT TERM

gen=$build/gen_print_file
"$gen" 1 "$files/S1.PRT"
"$gen" 10 "$files/S10.PRT"
"$gen" 16 "$files/S16.PRT"
"$gen" 100 "$files/S100.PRT"
"$gen" 0 "$files/LVL10K.PRT" --resource-activities 10000
"$gen" 0 "$files/LVL100K.PRT" --resource-activities 100000
# The demo project in a copy, so that the runs leave examples/ as it is.
cp "$root/examples/DEMO.PRT" "$root/examples/DEMO.STA" "$files/"

"$bench" --planx "$build/planx" --files "$files" --demo "$files/DEMO" "$@"
