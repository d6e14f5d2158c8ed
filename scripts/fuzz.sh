#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang's libFuzzer with the address and
# undefined-behaviour sanitizers) in build/fuzz and runs each one on its seed
# corpus: fuzz/seeds plus the shipped content and the test data.
#
#   scripts/fuzz.sh [SECONDS]    each target for SECONDS (default 60); what it
#                                finds new is kept in build/fuzz/corpus
#   scripts/fuzz.sh --ci [RUNS]  each target for RUNS executions (default 10000)
#                                from the seeds alone, keeping nothing (CI)
#
# FUZZ_TARGETS="fuzz_stage_text ..." runs only those. A crash, a sanitizer
# error, one run over 2 s or more than 512 MB fails the script; the input that
# did it is kept in build/fuzz/artifacts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/fuzz"
all="fuzz_stage_text fuzz_save_container fuzz_preference_blob fuzz_progress_record fuzz_user_mapping fuzz_catalogue"
targets=${FUZZ_TARGETS:-$all}

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS] | --ci [RUNS]" >&2
  exit 64
}
seconds=60
runs=
case "${1:-}" in
  --ci) runs=${2:-10000} ;;
  "") ;;
  *) seconds=$1 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ && ( -z "$runs" || "$runs" =~ ^[0-9]+$ ) ]] || usage

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DGLAZE_FUZZ=ON -DGLAZE_BUILD_TESTS=OFF -DGLAZE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target glaze_fuzz_targets

# The seed corpus of a target, assembled afresh: its own seeds, then what the
# game ships and the tests keep of the same format.
seeds() {
  local name=$1 dir="$build/seeds/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$root/fuzz/seeds/$name/"* "$dir/"
  case "$name" in
    stage_text) cp "$root/content/Data/Stages/"*.txt "$dir/"
                for f in "$root/content/Data/StageSolutions/"*.txt; do cp "$f" "$dir/solution-$(basename "$f")"; done ;;
    save_container) cp "$root/tests/save/data/"* "$dir/" ;;
    user_mapping) cp "$root/content/Input/"*.json "$dir/" ;;
    catalogue) cp "$root/content/Data/game-data.json" "$dir/" ;;
  esac
  echo "$dir"
}

mkdir -p "$build/artifacts"
# A smaller quarantine keeps the fuzzer's own memory well below the 512 MB limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in $targets; do
  name=${target#fuzz_}
  seedDir=$(seeds "$name")
  options=(-dict="$root/fuzz/dict/$name.dict" -timeout=2 -rss_limit_mb=512 -malloc_limit_mb=512
           -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1)
  echo "== $target"
  if [[ -n "$runs" ]]; then
    scratch=$(mktemp -d)
    status=0
    # A fixed seed: the same inputs on every run, so a failure repeats.
    "$build/fuzz/$target" "${options[@]}" -seed=1 -runs="$runs" "$scratch" "$seedDir" 2>"$build/$name.log" || status=$?
    rm -rf "$scratch"
  else
    mkdir -p "$build/corpus/$name"
    status=0
    "$build/fuzz/$target" "${options[@]}" -max_total_time="$seconds" "$build/corpus/$name" "$seedDir" \
      2>"$build/$name.log" || status=$?
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/$name.log" || true
  if [[ $status -ne 0 ]]; then
    tail -n 60 "$build/$name.log" >&2
    echo "fuzz.sh: $target failed (exit $status); the input is in $build/artifacts" >&2
    exit 1
  fi
done
