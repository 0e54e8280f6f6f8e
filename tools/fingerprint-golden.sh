#!/usr/bin/env bash
# Rewrites tests/golden/fingerprint.txt from a native build. Only for a change
# that is meant to alter what the game does or shows: look at the diff, then
# commit it with that change. The tests themselves never rewrite it.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${BUILD_PACKAGES[@]}" libgtest-dev
configure build -DTORVANEL_TESTS=ON
build build fingerprint
build/tests/fingerprint --write tests/golden/fingerprint.txt
git --no-pager diff --stat -- tests/golden/fingerprint.txt
