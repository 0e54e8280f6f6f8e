#!/usr/bin/env bash
# The shared set-up of the scripts (tools/common.sh) as different users meet
# it: root installs directly, a user with sudo through sudo, a user with
# neither gets the one line to run as root and status 1, and nothing is
# installed when nothing is missing. id, sudo and apt-get are stand-ins that
# log what they were asked; dpkg-query is the real one.
#
# Usage: setup_test.sh SOURCE
set -uo pipefail
source=$1
. "$(dirname "$0")/../support.sh"

missing=torvanel-surely-not-a-package
present=dpkg
# user: root | sudo | plain; then the packages asked for.
try() {
    local user=$1
    shift
    rm -rf "$work/bin" "$work/log"
    mkdir "$work/bin"
    for tool in bash dirname grep dpkg-query cat env; do
        ln -s "$(command -v "$tool")" "$work/bin/$tool"
    done
    printf '#!/bin/bash\necho %s\n' "$([ "$user" = root ] && echo 0 || echo 1000)" >"$work/bin/id"
    printf '#!/bin/bash\necho "apt-get $*" >>%s\n' "$work/log" >"$work/bin/apt-get"
    if [ "$user" = sudo ]; then
        printf '#!/bin/bash\necho "sudo $*" >>%s\nexec "$@"\n' "$work/log" >"$work/bin/sudo"
    fi
    chmod +x "$work/bin"/*
    PATH=$work/bin bash -c '. "$1/tools/common.sh" && shift && needpackages "$@"' \
        setup "$source" "$@" >"$work/out" 2>"$work/err"
}

try plain "$missing" "$present"
status=$?
[ $status = 1 ] || fail "no root, no sudo: status $status, not 1"
grep -qxF "  apt-get update && apt-get install -y --no-install-recommends $missing" "$work/err" ||
    fail "no root, no sudo: the line to run is not given: $(cat "$work/err")"
[ ! -e "$work/log" ] || fail "no root, no sudo: it still ran $(cat "$work/log")"

try sudo "$missing" "$present" || fail "with sudo: status $?: $(cat "$work/err")"
[ "$(cat "$work/log" 2>/dev/null)" = "sudo apt-get update
apt-get update
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
apt-get install -y --no-install-recommends $missing" ] || fail "with sudo, it ran: $(cat "$work/log")"

try root "$missing" "$present" || fail "as root: status $?: $(cat "$work/err")"
[ "$(cat "$work/log" 2>/dev/null)" = "apt-get update
apt-get install -y --no-install-recommends $missing" ] || fail "as root, it ran: $(cat "$work/log")"

for user in plain sudo root; do
    try "$user" "$present" || fail "$user, nothing missing: status $?"
    [ ! -e "$work/log" ] || fail "$user, nothing missing: it ran $(cat "$work/log")"
done

finish "root, sudo, neither and nothing missing: as expected"
