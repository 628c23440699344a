#!/bin/sh
# Builds the fuzz targets into build-fuzz/ and runs each of them for SECONDS
# seconds, all five at once, each on a copy of its seed corpus (the committed
# corpus does not grow). Exits 1 when any target found something: a crash, a
# sanitizer report, a broken invariant, a hang of more than 10 seconds or a
# run over 2 GB. The inputs that did it are kept in build-fuzz/findings/.
#
#   fuzz/run.sh SECONDS
set -u

if [ $# -ne 1 ] || ! [ "$1" -gt 0 ] 2>/dev/null; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-fuzz"
findings="$build/findings"

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" >/dev/null || exit 1
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" || exit 1

# libFuzzer writes every new input of a corpus to its folder: on a file
# system in memory, when there is one, that costs less than on a disk.
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work=$(mktemp -d "$base/planx-fuzz-run-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM

# The longest input of each target: a print file crosses a 4096-byte block.
max_len() {
  case $1 in
    fuzz_charts) echo 8192 ;;
    fuzz_command_file) echo 4096 ;;
    fuzz_status_file) echo 256 ;;
    fuzz_key_decoder) echo 1024 ;;
    fuzz_printer) echo 4096 ;;
    fuzz_piece_scans) echo 8192 ;;
  esac
}

targets="fuzz_charts fuzz_command_file fuzz_status_file fuzz_key_decoder fuzz_printer fuzz_piece_scans"
for target in $targets; do
  mkdir -p "$work/$target" "$findings/$target"
  cp "$here/corpus/$target/"* "$work/$target/"
  # The targets' project folders go under $work too (libFuzzer does not
  # always run the destructors that would remove them).
  TMPDIR="$work" "$build/$target" "$work/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len $target)" \
    -print_final_stats=1 -artifact_prefix="$findings/$target/" \
    >"$work/$target.log" 2>&1 &
  echo $! >"$work/$target.pid"
done

status=0
for target in $targets; do
  if wait "$(cat "$work/$target.pid")"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$target.log")
    echo "$target: no finding in ${seconds}s, ${runs:-?} runs, ${speed:-?} exec/s"
  else
    status=1
    echo "$target: FINDING; the input is in $findings/$target/"
    grep -E -A 40 '==ERROR|ERROR: libFuzzer|^fuzz_|runtime error|SUMMARY' "$work/$target.log" | head -60
  fi
done
exit $status
