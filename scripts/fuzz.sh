#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for a bounded time each, on a corpus of its own
# in the build folder seeded by the inputs kept in fuzz/regressions/<target>/, with the
# target's dictionary from fuzz/dictionaries/ when there is one. A crash, a leak or a hang
# stops the run; the input that caused it is left in <build>/artifacts/. At the end, one line
# per target: inputs run, inputs a second of the run's time and of the CPU time it had (what
# a machine left alone gives), and coverage (edges, then features).
set -euo pipefail

build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)

# The scratch drives of the targets live here for the run, and go with it.
VANTREL_FUZZ_TMP=$(mktemp -d "${TMPDIR:-/dev/shm}/vantrel-fuzz-run-XXXXXX" 2>/dev/null ||
  mktemp -d)
export VANTREL_FUZZ_TMP
trap 'rm -rf "$VANTREL_FUZZ_TMP"' EXIT

# The longest input a target is given: the card's OS target runs the card for every access.
max_len() {
  case $1 in
    card_os) echo 512 ;;
    *) echo 4096 ;;
  esac
}

# A target's own libFuzzer options. cpu_backends finds features faster than entropic
# scheduling can keep up with: its bookkeeping walks the whole corpus for every rare feature
# found, and the plain schedule reaches more of the code in the same time.
own_options() {
  case $1 in
    cpu_backends) echo -entropic=0 ;;
  esac
}

table=$(printf '%-12s %11s %9s %13s %6s %7s' target inputs 'inputs/s' 'inputs/CPU-s' cov ft)
TIMEFORMAT='%3U %3S'

for program in "$build"/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  corpus="$build/corpus/$target"
  kept="$root/fuzz/regressions/$target"
  dict="$root/fuzz/dictionaries/$target.dict"
  mkdir -p "$corpus" "$kept" "$build/artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$target")"
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-")
  [ -f "$dict" ] && options+=(-dict="$dict")
  read -r -a own <<<"$(own_options "$target")"
  options+=("${own[@]}")
  echo "fuzz: $target for ${seconds}s"
  log="$build/fuzz-$target.log"
  if ! { time "$program" "${options[@]}" "$corpus" "$kept" >"$log" 2>&1; } 2>"$log.time"; then
    tail -40 "$log"
    echo "fuzz: $target failed; the input is in $build/artifacts/. Once it is fixed, keep it:" >&2
    echo "  cp $build/artifacts/$target-<crash> $kept/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  cpu=$(awk '{ print $1 + $2 }' "$log.time")
  per_cpu=$(awk -v n="$runs" -v t="$cpu" 'BEGIN { printf "%d", (t > 0 ? n / t : 0) }')
  table+=$'\n'$(printf '%-12s %11s %9s %13s %6s %7s' "$target" "$runs" "$rate" "$per_cpu" "$cov" "$ft")
done
echo "fuzz: every target ran ${seconds}s without a fault"
echo "$table"
