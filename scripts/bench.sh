#!/usr/bin/env bash
# Runs every benchmark of an optimised build; each prints its figures with its reference
# measured in the same run.
set -euo pipefail
build=${1:-build-bench}
status=0
for b in "$build"/benchmarks/*_benchmark; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
