#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers, then runs every target at
# once for the given number of seconds, from the seeds in tests/fuzz/corpus and what earlier
# runs in the same build folder found. Exits 77 (a skipped test for ctest) when the compiler
# cannot build libFuzzer programs, 1 when a build fails or a target finds a fault.
#
# Usage: tests/fuzz/run.sh SOURCE_DIR BUILD_DIR SECONDS [TARGET...]
# FUZZ_CXX names the compiler (default clang++); MORVELIN_FUZZ_VERBOSE=1 keeps the engine's output;
# FUZZ_SEED fixes libFuzzer's random seed, so that a run can be repeated (make test uses it).
set -u

if [ $# -lt 3 ]; then
  echo "usage: $0 SOURCE_DIR BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
build_dir=$(cd "$2" && pwd)
seconds=$3
shift 3
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(setup moves interpreter book_build book_probe options)
cxx=${FUZZ_CXX:-clang++}
jobs=$(nproc 2>/dev/null || echo 2)

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe_dir/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
  echo "fuzzing skipped: $cxx cannot build libFuzzer programs"
  exit 77
fi

if ! cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Check \
     -DMORVELIN_FUZZ=ON -DMORVELIN_TESTS=OFF > "$build_dir/configure.log" 2>&1; then
  cat "$build_dir/configure.log"
  exit 1
fi
if ! cmake --build "$build_dir" -j "$jobs" --target fuzz_targets > "$build_dir/build.log" 2>&1; then
  tail -n 60 "$build_dir/build.log"
  exit 1
fi

mkdir -p "$build_dir/logs" "$build_dir/findings"
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$build_dir/corpus/$t"
  dict=()
  [ -f "$source_dir/tests/fuzz/$t.dict" ] && dict=(-dict="$source_dir/tests/fuzz/$t.dict")
  [ -n "${FUZZ_SEED:-}" ] && dict+=(-seed="$FUZZ_SEED")
  "$build_dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -error_exitcode=1 \
    -timeout_exitcode=1 -print_final_stats=1 -artifact_prefix="$build_dir/findings/$t-" "${dict[@]}" \
    "$build_dir/corpus/$t" "$source_dir/tests/fuzz/corpus/$t" > "$build_dir/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build_dir/logs/$t.log")
  echo "fuzz_$t: ${runs:-?} runs in ${seconds} s: $status"
  if [ "$status" = FAILED ]; then
    tail -n 40 "$build_dir/logs/$t.log"
    ls "$build_dir/findings" | sed -n "/^$t-/s/^/  finding: /p"
  fi
done
exit $failed
