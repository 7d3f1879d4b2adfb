#!/usr/bin/env bash
# Installs the packages, builds and runs every test: the full suite on the normal
# build, the game's programs once more in a shuffled order, then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target over its
# seeds and regressions and for a short fixed budget.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600
# The game's programs once more, each whole in one process in a shuffled order, so that a
# test that leans on what another left behind fails. The seed comes from the commit and is
# printed: the same order replays with --gtest_shuffle --gtest_random_seed=<seed>.
commit=$(git rev-parse --short=7 HEAD 2>/dev/null || echo 0)
seed=$(( 16#$commit % 99999 + 1 ))
for program in test_game itest_game; do
  echo "shuffled: build/tests/$program --gtest_shuffle --gtest_random_seed=$seed"
  "build/tests/$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
done
# On a CI machine a passed stage's tree is removed: the three trees together outgrow small disks.
if [ -n "${CI:-}" ]; then rm -rf build; fi

# -O1 with line tables: the sanitizers' usual level, with file and line in every report. Warnings
# are errors here too.
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON -DOV_BUILD_BENCH=OFF -DOV_WERROR=ON \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L unit --output-on-failure --parallel "$jobs" --timeout 600
if [ -n "${CI:-}" ]; then rm -rf build-asan; fi

# 15 s per fuzz target (clang build, seeds, regressions); any finding fails the run.
bash scripts/fuzz.sh all 15
