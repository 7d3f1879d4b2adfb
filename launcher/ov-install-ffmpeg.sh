#!/bin/sh
# Installs FFmpeg with the system's package manager for OV.Launcher's "Install FFmpeg"
# button. Runs without a terminal: it asks for the administrator's password through
# pkexec when that is there, and otherwise prints the command to run by hand.
# Exit codes: 0 FFmpeg is installed, 1 the installation failed, 2 run the printed command yourself.
set -u

if command -v ffmpeg >/dev/null 2>&1; then
    echo "FFmpeg is already installed: $(command -v ffmpeg)"
    exit 0
fi

if command -v apt-get >/dev/null 2>&1; then
    install="apt-get update && apt-get install -y ffmpeg"
elif command -v dnf >/dev/null 2>&1; then
    install="dnf install -y ffmpeg"
elif command -v zypper >/dev/null 2>&1; then
    install="zypper --non-interactive install ffmpeg"
elif command -v pacman >/dev/null 2>&1; then
    install="pacman -S --noconfirm ffmpeg"
elif command -v apk >/dev/null 2>&1; then
    install="apk add ffmpeg"
else
    echo "No supported package manager was found (apt-get, dnf, zypper, pacman or apk)."
    echo "Install FFmpeg from https://ffmpeg.org/download.html, then click Detect."
    exit 2
fi

if [ "$(id -u)" -eq 0 ]; then
    sh -c "$install" || { echo "The installation failed: $install"; exit 1; }
elif command -v pkexec >/dev/null 2>&1 && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    pkexec /bin/sh -c "$install" || { echo "The installation failed or was cancelled: $install"; exit 1; }
else
    echo "Run this command in a terminal to install FFmpeg, then click Detect:"
    echo "  sudo sh -c '$install'"
    exit 2
fi

if command -v ffmpeg >/dev/null 2>&1; then
    echo "FFmpeg is installed: $(command -v ffmpeg)"
    exit 0
fi
echo "The package manager finished, but ffmpeg is still not on the PATH."
exit 1
