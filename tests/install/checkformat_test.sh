#!/usr/bin/env bash
# The format check in a copy of the tree that is no git checkout (an
# unpacked archive): it checks the files there, names one that is not
# formatted, and fails when it finds none at all.
#
# Usage: checkformat_test.sh SOURCE
set -uo pipefail
source=$1
. "$(dirname "$0")/../support.sh"

copy=$work/copy
mkdir -p "$copy"
(cd "$source" && tar -cf - .clang-format tools src tests bench) | tar -xf - -C "$copy"
[ ! -e "$copy/.git" ] || fail "the copy is a git checkout"
# Outside any checkout, so git finds none.
out=$(cd / && GIT_CEILING_DIRECTORIES=$work bash "$copy/tools/check-format.sh" 2>&1)
status=$?
[ $status = 0 ] || fail "an unpacked copy: status $status: $out"
count=$(sed -n 's/^check-format: \([0-9]*\) files formatted$/\1/p' <<<"$out")
[ "${count:-0}" -gt 0 ] || fail "an unpacked copy: checked no file: $out"

printf 'int  x ;\n' >"$copy/src/unformatted.cpp"
out=$(GIT_CEILING_DIRECTORIES=$work bash "$copy/tools/check-format.sh" 2>&1)
status=$?
[ $status = 1 ] || fail "an unformatted file: status $status"
grep -qx "src/unformatted.cpp" <<<"$out" || fail "an unformatted file is not named: $out"

rm -rf "$copy/src" "$copy/tests" "$copy/bench"
out=$(GIT_CEILING_DIRECTORIES=$work bash "$copy/tools/check-format.sh" 2>&1)
status=$?
[ $status = 1 ] || fail "no file to check: status $status: $out"
grep -q "no C or C++ file" <<<"$out" || fail "no file to check: not said: $out"

finish "an unpacked copy, an unformatted file, no file: as expected"
