#!/usr/bin/env bash
# Installs what building and testing the game needs, from Debian's packages.
# Usage: tools/deps.sh [extra packages...]
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl1.2-dev libsdl-ttf2.0-dev fonts-dejavu-core
          libgtest-dev libpng-dev "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
