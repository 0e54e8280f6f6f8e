#!/usr/bin/env bash
# Installs what building and testing the game needs, from Debian's packages.
# Usage: tools/deps.sh [extra packages...]
set -euo pipefail
. "$(dirname "$0")/common.sh"
needpackages "${BUILD_PACKAGES[@]}" libgtest-dev "$@"
