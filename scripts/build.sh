#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh <build-dir> [cmake options...] [-- targets...]
# Without targets every target is built (tests and benchmarks included).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$dir" --parallel "$(nproc)"
else
  cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
fi
