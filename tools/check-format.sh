#!/usr/bin/env bash
# Fails, naming them, if clang-format (the repo's .clang-format files) would
# change any C or C++ file under src/, tests/ or bench/, in a git checkout
# (its files, tracked or new) or in any other copy of the tree (every such
# file there); fails as well when it finds none to check.
set -euo pipefail
. "$(dirname "$0")/common.sh"

needpackages "${FORMAT_PACKAGES[@]}"
if command -v git >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    mapfile -t files < <(git ls-files -co --exclude-standard -- src tests bench |
                         grep -E '\.(c|cc|cpp|h|hpp)$')
else
    mapfile -t files < <(find src tests bench -type f \( -name '*.c' -o -name '*.cc' -o \
                         -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) 2>/dev/null | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C or C++ file found under src/, tests/ or bench/ in $PWD" >&2
    exit 1
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
    clang-format --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' |
        cut -d: -f1 | sort -u >&2 || true
    echo "check-format: the files above are not formatted; run clang-format -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
