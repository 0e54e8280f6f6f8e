#!/usr/bin/env bash
# The web page in headless Chromium: frames per second and frame intervals
# (title, play, and play on an emulated phone), start-up time to the first
# picture, and the download, raw and compressed. Prints a table; asserts
# nothing. Usage: bench/web.sh
set -euo pipefail
. "$(dirname "$0")/../tools/common.sh"

needpackages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}" >/dev/null
buildweb build-web >/dev/null
python3 bench/web.py build-web/web
