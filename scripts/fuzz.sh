#!/usr/bin/env bash
# Coverage-guided fuzzing with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#   scripts/fuzz.sh <target> <seconds>   a campaign on one target (fuzz/targets/<target>.cpp); the
#                                        corpus grows in build-fuzz/fuzz-corpus/<target>, and every
#                                        finding is minimised into fuzz/regressions/<target>/
#   scripts/fuzz.sh all <seconds>        every target: replays its seeds and regressions, then fuzzes
#                                        it for <seconds>; fails on any finding (what CI runs)
#   scripts/fuzz.sh list                 the target names
# A finding is a sanitizer report, a crash, an input running over 10 s or one holding over 2 GB.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${OV_FUZZ_BUILD:-build-fuzz}
limits=(-timeout=10 -rss_limit_mb=2048)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The targets' private folders go below one folder of this run, removed at its end: libFuzzer
# ends a target's process without running the target's own clean-up.
case $build in /*) TMPDIR="$build/fuzz-tmp/$$" ;; *) TMPDIR="$root/$build/fuzz-tmp/$$" ;; esac
export TMPDIR
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT

targets() { for f in fuzz/targets/*.cpp; do basename "$f" .cpp; done; }

dictionary_of() {
  case $1 in
    disc_cue|cue_diff) echo fuzz/dict/cue.dict ;;
    bank_json|stream_json|save_document|save_slot|launcher_settings|launcher_assets|release_json|release_manifest) echo fuzz/dict/json.dict ;;
    sfz) echo fuzz/dict/sfz.dict ;;
  esac
}

build_targets() {
  CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOV_FUZZ=ON -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCH=OFF >/dev/null
  # The build's own output is kept aside; a failed build shows its end, which names the error.
  if ! cmake --build "$build" --parallel "${OV_FUZZ_JOBS:-$(nproc)}" --target fuzz_all >"$build/fuzz-build.log" 2>&1; then
    echo "fuzz: building the targets failed (the whole output is in $build/fuzz-build.log):" >&2
    grep -B 3 -A 8 -m 5 -E 'error:|FAILED:' "$build/fuzz-build.log" >&2 || tail -n 40 "$build/fuzz-build.log" >&2
    exit 1
  fi
  # Made aside and swapped in, so that a campaign already running keeps its seeds.
  "$build/fuzz/fuzz_seed_corpus" "$TMPDIR/seeds"
  rm -rf "$build/fuzz-seeds" && mv "$TMPDIR/seeds" "$build/fuzz-seeds"
}

# The corpus folders of a target that exist: generated seeds, hand-made seeds, regressions.
corpora_of() {
  local t=$1 d
  for d in "$build/fuzz-seeds/$t" "fuzz/seeds/$t" "fuzz/regressions/$t"; do [ -d "$d" ] && echo "$d"; done
  return 0
}

# One target in CI form: every regression once, then the seeds and a fixed budget.
run_budget() {
  local t=$1 seconds=$2 log="$build/fuzz-logs/$1.log" work="$build/fuzz-work/$1" dict
  local -a corpora regressions options
  rm -rf "$work" && mkdir -p "$work" "$build/fuzz-findings/$t"
  mapfile -t corpora < <(corpora_of "$t")
  options=("${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$t/")
  dict=$(dictionary_of "$t")
  [ -n "$dict" ] && options+=(-dict="$dict")
  {
    if [ -d "fuzz/regressions/$t" ]; then
      mapfile -t regressions < <(find "fuzz/regressions/$t" -type f ! -name '.*' | sort)
      if [ ${#regressions[@]} -gt 0 ]; then
        "$build/fuzz/fuzz_$t" "${limits[@]}" "${regressions[@]}" || return 1
      fi
    fi
    "$build/fuzz/fuzz_$t" "${options[@]}" "$work" "${corpora[@]}"
  } >"$log" 2>&1
}

# Known findings: "<target> <extended regex>" lines; a finding of that target whose log matches
# the pattern is reported, not failed.
known_finding() {
  local target pattern
  while read -r target pattern; do
    [ "$target" = "$1" ] && [ -n "$pattern" ] && grep -aqE -- "$pattern" "$build/fuzz-logs/$1.log" && return 0
  done < <(grep -vE '^[[:space:]]*(#|$)' fuzz/known-findings.txt 2>/dev/null)
  return 1
}

case ${1:-} in
  list) targets; exit 0 ;;
  all)
    seconds=${2:?usage: scripts/fuzz.sh all <seconds>}
    build_targets
    mkdir -p "$build/fuzz-logs"
    rm -rf "$build/fuzz-findings"
    export -f run_budget corpora_of dictionary_of
    export build
    export limits_text="${limits[*]}"
    started=$(date +%s)
    failed=() known=() clean=0
    # Each libFuzzer process uses one core.
    jobs=${OV_FUZZ_JOBS:-$(nproc)}
    set +e
    targets | xargs -P "$jobs" -I{} bash -c 'limits=($limits_text); run_budget "$1" '"$seconds"' && touch "$build/fuzz-logs/$1.ok"' _ {}
    set -e
    for t in $(targets); do
      if [ -f "$build/fuzz-logs/$t.ok" ]; then
        clean=$((clean + 1))
        rm -f "$build/fuzz-logs/$t.ok"
      elif known_finding "$t"; then
        known+=("$t")
      else
        failed+=("$t")
      fi
    done
    for t in "${known[@]}"; do
      echo "fuzz: $t has a known finding (fuzz/known-findings.txt):"
      grep -aE "^(==[0-9]+== ?ERROR|SUMMARY|fuzz finding|    #[0-9]+ .* in OV::)" "$build/fuzz-logs/$t.log" | head -12 || true
    done
    for t in "${failed[@]}"; do
      echo "fuzz: FINDING in $t (inputs in $build/fuzz-findings/$t/); log:"
      tail -60 "$build/fuzz-logs/$t.log"
    done
    echo "fuzz targets: $clean clean, ${#known[@]} with known findings, ${#failed[@]} with findings ($(( $(date +%s) - started )) s)"
    [ ${#failed[@]} -eq 0 ]
    ;;
  ''|-h|--help) sed -n '2,9p' "$0"; exit 2 ;;
  *)
    t=$1 seconds=${2:?usage: scripts/fuzz.sh <target> <seconds>}
    [ -f "fuzz/targets/$t.cpp" ] || { echo "no fuzz target $t (scripts/fuzz.sh list)" >&2; exit 2; }
    build_targets
    corpus="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t"
    mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs" "fuzz/regressions/$t"
    mapfile -t corpora < <(corpora_of "$t")
    options=("${limits[@]}" -max_total_time="$seconds" -artifact_prefix="$artifacts/")
    dict=$(dictionary_of "$t")
    [ -n "$dict" ] && options+=(-dict="$dict")
    status=0
    "$build/fuzz/fuzz_$t" "${options[@]}" "$corpus" "${corpora[@]}" || status=$?
    found=0
    for artifact in "$artifacts"/*; do
      [ -f "$artifact" ] || continue
      name=$(basename "$artifact")
      target_file="fuzz/regressions/$t/$name"
      case $name in
        crash-*|leak-*)
          "$build/fuzz/fuzz_$t" "${limits[@]}" -minimize_crash=1 -max_total_time=60 \
            -exact_artifact_path="$target_file" "$artifact" >"$build/fuzz-logs/$t.$name.minimise.log" 2>&1 || true
          [ -f "$target_file" ] || cp "$artifact" "$target_file" ;;
        *) cp "$artifact" "$target_file" ;;
      esac
      rm -f "$artifact"
      echo "fuzz: finding kept as $target_file"
      found=1
    done
    [ $status -eq 0 ] && [ $found -eq 0 ]
    ;;
esac
