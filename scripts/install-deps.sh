#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, tests and runs with.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfmt-dev nlohmann-json3-dev
  zlib1g-dev liblzma-dev libflac-dev libzstd-dev
  libssl-dev libcurl4-openssl-dev libarchive-dev libgtk-3-dev
  libdav1d-dev libwebm-dev
  clang-14 libclang-rt-14-dev
  ffmpeg mame-tools genisoimage xorriso xvfb xauth
  fonts-dejavu-core xdg-utils
  openssl python3
  hyperfine p7zip-full
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
