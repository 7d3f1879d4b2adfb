#!/usr/bin/env bash
# Builds and runs every benchmark program (by hand; never a pass/fail check).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF
for b in build-bench/bench/bench_*; do "$b" "$@"; done
