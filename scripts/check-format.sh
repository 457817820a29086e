#!/usr/bin/env bash
# Checks every tracked .cpp and .h file against the project's .clang-format. Lists the files that
# differ and exits non-zero if any does. Usage: scripts/check-format.sh [clang-format binary]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${1:-${CLANG_FORMAT:-clang-format}}"
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "check-format: $formatter not found" >&2
    exit 2
fi
status=0
while IFS= read -r -d '' file; do
    if ! "$formatter" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "needs formatting: $file"
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ "$status" -eq 0 ]; then echo "check-format: every file matches .clang-format"; fi
exit "$status"
