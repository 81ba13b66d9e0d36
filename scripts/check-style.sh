#!/usr/bin/env bash
# The first step of the test command, so that it fails in seconds: every C and
# C++ file as .clang-format lays it out, and every shell script passing the
# shell linter. `scripts/check-style.sh --fix` reformats instead of checking.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.c' '*.h' '*.cpp')
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)

if [ "${1:-}" = --fix ]; then
    clang-format-14 -i "${sources[@]}"
    exit 0
fi
clang-format-14 --dry-run --Werror "${sources[@]}"
shellcheck --external-sources --source-path=SCRIPTDIR "${scripts[@]}"
echo "Style: ${#sources[@]} sources formatted, ${#scripts[@]} scripts clean."
