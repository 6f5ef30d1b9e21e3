#!/usr/bin/env bash
# Fails when any of our C++ files differs from what clang-format 14 makes of it with the repo's
# .clang-format, or any of our Python scripts from what black makes of it with pyproject.toml's
# settings; prints the files and the differences. Reformat with `make format`.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)

if [[ -z "$formatter" ]]; then
    echo "check-format: clang-format 14 is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

if ! command -v black > /dev/null; then
    echo "check-format: black is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

status=0

while IFS= read -r -d '' file; do
    if ! diff -u --label "$file" --label "$file (formatted)" "$file" <("$formatter" --style=file "$file"); then
        status=1
    fi
done < <(git ls-files -z '*.cpp' '*.h')

mapfile -d '' scripts < <(git ls-files -z '*.py')

if [[ ${#scripts[@]} -gt 0 ]] && ! black --check --diff --quiet "${scripts[@]}"; then
    status=1
fi

if [[ $status -ne 0 ]]; then
    echo "check-format: the files above are not formatted; run make format" >&2
fi

exit $status
