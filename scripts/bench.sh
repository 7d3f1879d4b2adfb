#!/usr/bin/env bash
# Builds and runs every benchmark program (by hand; never a pass/fail check).
#
#   bash scripts/bench.sh [benchmark options]   every Google Benchmark program
#   bash scripts/bench.sh compare [rounds]      whole-process comparison with peer tools
#
# compare builds a synthetic disc (a ~350 MB MODE2/2352 BIN + CUE, its ISO, and CHDs made
# by chdman with cdlz, cdzl and cdfl) in a temporary folder, then runs each project
# command beside its peer with the same inputs, one after the other in every round
# (process start included on both sides, page cache warm), and prints one table of
# medians over the rounds (default 5). Wall time is measured by hyperfine; CPU time
# (user + system of the process and its children) by wait4. OV_BUILD_JOBS limits the
# build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != compare ]; then
  bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF
  # Every program runs; one that fails is named at the end and the exit code says so.
  failed=()
  for b in build-bench/bench/bench_*; do
    [ -x "$b" ] || continue
    rc=0
    "$b" "$@" || rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "bench: $(basename "$b") failed (exit $rc)" >&2
      failed+=("$(basename "$b")")
    fi
  done
  echo "cores: $(nproc); load:$(uptime | sed 's/.*load average//')"
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "bench: ${#failed[@]} program(s) failed: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
fi

rounds="${2:-5}"
case "$rounds" in '' | *[!0-9]* | 0) echo "compare: rounds must be a positive number" >&2; exit 2 ;; esac
for tool in hyperfine chdman openssl xorriso 7z genisoimage python3; do
  command -v "$tool" >/dev/null || { echo "compare: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/ov-compare-XXXXXX)"
shm="$(mktemp -d /dev/shm/ov-compare-XXXXXX)"
trap 'rm -rf "$work" "$shm"' EXIT

# The disc first: the launcher's build takes its size and digests.
jobs="${OV_BUILD_JOBS:-$(nproc)}"
cmake -S . -B build-compare -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF >/dev/null
cmake --build build-compare --parallel "$jobs" --target ov_bench_disc >/dev/null
echo "compare: building the synthetic disc in $work" >&2
build-compare/bench/ov_bench_disc "$work"
for codec in cdlz cdzl cdfl; do
  chdman createcd -i "$work/disc.cue" -o "$work/disc-$codec.chd" -c "$codec" >/dev/null 2>&1
done
size="$(stat -c %s "$work/disc.bin")"
sha256="$(sha256sum "$work/disc.bin" | cut -d' ' -f1 | tr a-f A-F)"
sha1="$(sha1sum "$work/disc.bin" | cut -d' ' -f1 | tr a-f A-F)"
cmake -S . -B build-compare -DOV_SUPPORTED_DUMP_SIZE="$size" -DOV_SUPPORTED_DUMP_SHA256="$sha256" \
  -DOV_SUPPORTED_DUMP_SHA1="$sha1" >/dev/null
cmake --build build-compare --parallel "$jobs" --target OV.Launcher OV.Extract >/dev/null
launcher="$PWD/build-compare/bin/OV.Launcher"
extract="$PWD/build-compare/bin/OV.Extract"
cat "$work"/disc.* "$work"/*.chd >/dev/null  # warm the page cache

mkdir -p "$work/state" "$work/out" "$shm/out"
python3 - "$rounds" "$work" "$shm" "$launcher" "$extract" <<'PYTHON'
import json, os, shlex, statistics, subprocess, sys, tempfile

rounds, work, shm, launcher, extract = int(sys.argv[1]), *sys.argv[2:]
q = shlex.quote
verify = f"{q(launcher)} --verify-only --state-dir {q(work + '/state')} --cue "
clean = f"rm -rf {q(shm + '/out')}/* {q(work + '/out')}/*"

def wall(command, prepare):
    """Wall time of one run by hyperfine (its shell start subtracted)."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "--runs", "1", "--style", "none", "--prepare", prepare or "true",
                        "--export-json", out.name, command], check=True, stdout=subprocess.DEVNULL)
        result = json.load(open(out.name))["results"][0]
    if any(result["exit_codes"]):
        sys.exit(f"compare: failed: {command}")
    return result["times"][0]

def cpu(command, prepare):
    """User + system time of one run and its children."""
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    child = subprocess.Popen(command, shell=True, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"compare: failed: {command}")
    return usage.ru_utime + usage.ru_stime

def extract_to(folder):
    return f"{q(extract)} extract {q(work + '/disc.cue')} {q(folder + '/ov')} >/dev/null"

def xorriso_to(folder):
    return f"xorriso -osirrox on -indev {q(work + '/disc.iso')} -extract / {q(folder + '/xorriso')} 2>/dev/null"

rows = [
    ("--verify-only BIN vs openssl dgst -sha256", wall, verify + q(work + "/disc.bin"),
     f"openssl dgst -sha256 {q(work + '/disc.bin')}", None),
    ("--verify-only CUE vs openssl dgst -sha256", wall, verify + q(work + "/disc.cue"),
     f"openssl dgst -sha256 {q(work + '/disc.bin')}", None),
]
for codec in ("cdlz", "cdzl", "cdfl"):
    chd = q(f"{work}/disc-{codec}.chd")
    rows.append((f"CHD {codec} verification CPU vs chdman extractcd", cpu, verify + chd,
                 f"chdman extractcd -f -i {chd} -o {q(shm + '/out/x.cue')} -ob {q(shm + '/out/x.bin')} >/dev/null 2>&1",
                 clean))
rows += [
    ("OV.Extract extract /dev/shm vs xorriso", wall, extract_to(shm + "/out"), xorriso_to(shm + "/out"), clean),
    ("OV.Extract extract /dev/shm vs 7z x", wall, extract_to(shm + "/out"),
     f"7z x -y {q(work + '/disc.iso')} -o{q(shm + '/out/7z')} >/dev/null", clean),
    ("OV.Extract extract ext4 vs xorriso + sync -f", wall, extract_to(work + "/out"),
     f"{xorriso_to(work + '/out')} && sync -f {q(work + '/out')}", f"{clean}; sync -f {q(work + '/out')}"),
]

def load():
    """The one-minute load average."""
    return float(open("/proc/loadavg").read().split()[0])

# The machine beside the table: its cores, and the load while each row ran.
print(f"machine: {os.cpu_count()} cores; load {load():.2f} at the start")
print(f"{'task':<52} {'project':>9} {'peer':>9} {'ratio':>6} {'load':>6}")
for task, measure, project, peer, prepare in rows:
    ours, theirs, loads = [], [], []
    for _ in range(rounds):
        ours.append(measure(project, prepare))
        theirs.append(measure(peer, prepare))
        loads.append(load())
    a, b = statistics.median(ours), statistics.median(theirs)
    print(f"{task:<52} {a:8.3f}s {b:8.3f}s {a / b:6.2f} {statistics.median(loads):6.2f}", flush=True)
print(f"machine: {os.cpu_count()} cores; load {load():.2f} at the end")
PYTHON
