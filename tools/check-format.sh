#!/usr/bin/env bash
# Fails, naming them, if clang-format (the repo's .clang-format files) would
# change any C or C++ file under src/, tests/ or bench/.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages clang-format
mapfile -t files < <(git ls-files -co --exclude-standard -- src tests bench |
                     grep -E '\.(c|cc|cpp|h|hpp)$')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
    clang-format --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' |
        cut -d: -f1 | sort -u >&2 || true
    echo "check-format: the files above are not formatted; run clang-format -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
