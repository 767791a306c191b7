#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for a bounded time each, on a corpus of its own
# in the build folder seeded by the inputs kept in fuzz/regressions/<target>/. A crash, a
# leak or a hang stops the run; the input that caused it is left in <build>/artifacts/.
set -euo pipefail

build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)

for program in "$build"/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  corpus="$build/corpus/$target"
  kept="$root/fuzz/regressions/$target"
  mkdir -p "$corpus" "$kept" "$build/artifacts"
  echo "fuzz: $target for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus" "$kept" \
      >"$build/fuzz-$target.log" 2>&1; then
    tail -40 "$build/fuzz-$target.log"
    echo "fuzz: $target failed; the input is in $build/artifacts/. Once it is fixed, keep it:" >&2
    echo "  cp $build/artifacts/$target-<crash> $kept/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$build/fuzz-$target.log" || true
done
echo "fuzz: every target ran ${seconds}s without a fault"
