#!/usr/bin/env bash
# The benchmarks' own setup and run. `bench.sh setup` installs what only the benchmarks need
# (qemu-arm and an ARM Linux cross compiler for the qemu-arm peer row), as scripts/deps.sh
# does for the build; `bench.sh [TREE]` runs every benchmark executable of a build tree
# (default build-bench) one after another.
set -euo pipefail

if [ "${1:-}" = setup ]; then
  # Without them the qemu-arm row is left out; the other benchmarks still run.
  "$(dirname "$0")/deps.sh" qemu-user gcc-arm-linux-gnueabi libc6-dev-armel-cross || true
  exit 0
fi

tree=${1:-build-bench}
found=0
for exe in "$tree"/benchmarks/*_benchmark; do
  # Host executables only (the ARM images and the ARM Linux peer built there are not named
  # so). The first bytes are compared as bytes, never read into a shell variable.
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  cmp -s -n 4 "$exe" <(printf '\177ELF') || continue
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done
[ "$found" -eq 1 ] || { echo "no benchmarks in $tree/benchmarks" >&2; exit 1; }
