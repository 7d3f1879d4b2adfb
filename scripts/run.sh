#!/usr/bin/env bash
# Installs the packages, builds and starts the program: scripts/run.sh [arguments...]
# The supported dump's identity is not part of the source. Give it in the environment
# (OV_SUPPORTED_DUMP_SIZE, OV_SUPPORTED_DUMP_SHA256, OV_SUPPORTED_DUMP_SHA1) and it is passed
# to the build; without it the build keeps the identity it was configured with, if any.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dump=()
given=0
for name in SIZE SHA256 SHA1; do
  var=OV_SUPPORTED_DUMP_$name
  if [ -n "${!var:-}" ]; then
    dump+=("-D$var=${!var}")
    given=$((given + 1))
  fi
done
if [ "$given" -ne 0 ] && [ "$given" -ne 3 ]; then
  echo "run.sh: give all three of OV_SUPPORTED_DUMP_SIZE, OV_SUPPORTED_DUMP_SHA256 and OV_SUPPORTED_DUMP_SHA1, or none." >&2
  exit 2
fi
# Only what it runs: the three programs (OV.Launcher starts OV.Desktop and OV.Extract);
# configuring puts the launcher's FFmpeg install helper beside them. scripts/test.sh
# builds the tests and benchmarks.
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${dump[@]}" -- OV.Launcher OV.Desktop OV.Extract

configured=$(sed -n 's/^OV_SUPPORTED_DUMP_SHA256:[A-Z]*=//p' build/CMakeCache.txt 2>/dev/null || true)
if [ -z "$configured" ]; then
  cat >&2 <<'MSG'
run.sh: this build knows no supported dump, so the launcher will refuse every disc image.
        Give your dump's identity and run again:
          OV_SUPPORTED_DUMP_SIZE=<bytes> OV_SUPPORTED_DUMP_SHA256=<64 hex digits> \
          OV_SUPPORTED_DUMP_SHA1=<40 hex digits> bash scripts/run.sh
MSG
fi
exec build/bin/OV.Launcher "$@"
