#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing (or the
# packages named as arguments instead, for the benchmarks' own setup).
# As root it runs apt-get itself; otherwise it prints the exact command and stops.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libunicorn-dev libvterm-dev libcli11-dev nettle-dev libxbyak-dev
  clang libclang-rt-14-dev clang-format python3
  gcc-arm-none-eabi binutils-arm-none-eabi
  tmux
  gdb-multiarch
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive $cmd
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root: apt-get update && $cmd" >&2
  exit 1
fi
