#!/usr/bin/env bash
# Builds the web page in build-web/ and serves it on 127.0.0.1 for a player
# (the port is the first argument, 8000 by default). Ctrl+C stops it.
set -euo pipefail
. "$(dirname "$0")/common.sh"

port=${1:-8000}
needpackages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
buildweb build-web
echo "Torvanel is at http://127.0.0.1:$port/torvanel.html (Ctrl+C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/web
