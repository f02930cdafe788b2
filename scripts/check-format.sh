#!/usr/bin/env bash
# Checks that every C++ file in src/, tests/, bench/ and fuzz/ is formatted with the repository's
# .clang-format; lists the files that are not and exits non-zero. Fix them with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    sort -z)
if out="$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1)"; then
    echo "Formatting: clean (${#files[@]} files)."
    exit 0
fi
bad="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$out" |
    cut -d: -f1 | sort -u || true)"
if [ -z "$bad" ]; then
    echo "$out"  # clang-format itself failed
else
    echo "Not formatted (clang-format -i <file>):"
    sed 's/^/  /' <<<"$bad"
fi
exit 1
