#!/usr/bin/env bash
# Installs the packages, builds and runs every test: the full suite on the normal
# build, then the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target over its seeds and regressions and for a short fixed budget.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600
# On a CI machine a passed stage's tree is removed: the three trees together outgrow small disks.
if [ -n "${CI:-}" ]; then rm -rf build; fi

# -O1 with line tables: the sanitizers' usual level, with file and line in every report.
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON -DOV_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L unit --output-on-failure --parallel "$jobs" --timeout 600
if [ -n "${CI:-}" ]; then rm -rf build-asan; fi

# 15 s per fuzz target (clang build, seeds, regressions); any finding fails the run.
bash scripts/fuzz.sh all 15
