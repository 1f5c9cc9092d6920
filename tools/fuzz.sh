#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ (or the
# folder given) and runs each from its seed corpus for a bounded time, FUZZ_SECONDS (20) apiece.
# What a run finds is kept in the build folder (fuzz-<name>/, and a crash-* file on a failure);
# the committed seeds in fuzz/corpus/ are never written to.
# Usage: tools/fuzz.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
cc=$(command -v clang-14 || command -v clang || true)
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "ivrandel: clang is not installed: the fuzz targets are left out" >&2
  exit 0
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
CC=$cc CXX=$cxx cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIVRANDEL_FUZZ=ON -DBUILD_TESTING=OFF \
  >"$dir.configure.log" 2>&1 \
  || { cat "$dir.configure.log" >&2; echo "ivrandel: CMake could not configure the fuzz build (log above)" >&2; exit 1; }
cmake --build "$dir" --target fuzz_all --parallel "$(nproc)"

status=0
for corpus in "$root"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  found=$dir/fuzz-$name
  mkdir -p "$found"
  echo "== fuzz_$name for ${seconds}s"
  # New inputs go to the first folder, the seeds are read from the second.
  if (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/fuzz_$name-" "$found" "$corpus" >"$dir/fuzz_$name.log" 2>&1); then
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$dir/fuzz_$name.log" | tr '\n' ' '
    echo
  else
    echo "ivrandel: fuzz_$name failed (the input that failed is in $dir/fuzz_$name-*):" >&2
    grep -E -A12 "FUZZ FAILURE|ERROR: (Address|Undefined|libFuzzer|Leak)|runtime error" "$dir/fuzz_$name.log" | head -40 >&2
    status=1
  fi
done
exit $status
