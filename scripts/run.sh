#!/usr/bin/env bash
# Installs the packages, builds and starts the program: scripts/run.sh [arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/bin/OV.Launcher "$@"
