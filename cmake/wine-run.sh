#!/usr/bin/env bash
# Runs a Windows program under Wine in the test state made by wine-env.sh.
#   wine-run.sh STATE PROGRAM [ARGS...]
# QUALDEN_LOCALE picks the locale and with it the ANSI code page
# (zh_CN.UTF-8, the default, gives 936; en_US.UTF-8 gives 1252).
set -euo pipefail
state=$(cd "$1" && pwd)
shift
export WINEPREFIX=${QUALDEN_WINEPREFIX:-$state/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
if [ -f "$state/display" ]; then
    DISPLAY=$(cat "$state/display")
    export DISPLAY
fi
# Set through env, not in this shell: no glibc locale is needed for Wine to
# take the code page from the name, but bash warns without one.
exec env LC_ALL="${QUALDEN_LOCALE:-zh_CN.UTF-8}" wine "$@"
