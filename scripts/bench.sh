#!/usr/bin/env bash
# Runs every benchmark executable of a build tree (default build-bench) one after another.
set -euo pipefail
tree=${1:-build-bench}
found=0
for exe in "$tree"/benchmarks/*; do
  # Host executables only: ARM images built there are not for this machine.
  [ -f "$exe" ] && [ -x "$exe" ] && [ "$(head -c 4 "$exe")" = $'\x7fELF' ] || continue
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done
[ "$found" -eq 1 ] || { echo "no benchmarks in $tree/benchmarks" >&2; exit 1; }
