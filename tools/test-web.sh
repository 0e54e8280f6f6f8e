#!/usr/bin/env bash
# Builds the web page in build-web/ and runs its tests (label web) in
# headless Chromium: the golden replays, keys, a pad, a reload.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
buildweb build-web
ctest --test-dir build-web -L web --output-on-failure -j"$(nproc)"
