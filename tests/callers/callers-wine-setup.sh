#!/usr/bin/env bash
# Makes the callers' prefix, then starts one throwaway program under a
# debugger in it, so that no judged caller is the first to be started so.
#   callers-wine-setup.sh STATE FIRST_START_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../cmake/wine-env.sh" setup "$1"
"$here/../../cmake/wine-run.sh" "$1" "$2"
