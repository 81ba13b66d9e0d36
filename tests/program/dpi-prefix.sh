#!/usr/bin/env bash
# A Wine test state of its own whose system DPI is set, so the run at another
# DPI never touches the shared prefix.
#   dpi-prefix.sh setup STATE DPI     dpi-prefix.sh teardown STATE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_env=$here/../../cmake/wine-env.sh
action=$1
state=$(mkdir -p "$2" && cd "$2" && pwd)
# Always the prefix inside STATE, never a shared one named from outside.
export QUALDEN_WINEPREFIX=
case $action in
    setup)
        "$wine_env" setup "$state"
        export WINEPREFIX=$state/prefix WINEDEBUG=-all DISPLAY
        DISPLAY=$(cat "$state/display")
        # Wine takes the system DPI from here when a process starts; the running
        # server holds the new value at once.
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$3" /f >/dev/null 2>&1
        ;;
    teardown)
        "$wine_env" teardown "$state"
        ;;
    *)
        echo "usage: dpi-prefix.sh setup STATE DPI | teardown STATE" >&2
        exit 2
        ;;
esac
