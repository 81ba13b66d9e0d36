#!/usr/bin/env bash
# Sets up (or tears down) what the Windows tests run in: a private Wine
# prefix and a private Xvfb display, kept under one state folder.
#   wine-env.sh setup STATE     wine-env.sh teardown STATE
set -euo pipefail
action=$1
state=$(mkdir -p "$2" && cd "$2" && pwd)
export WINEPREFIX=${QUALDEN_WINEPREFIX:-$state/prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

start_display() {
    if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; then return; fi
    rm -f "$state/display"
    exec {fd}>"$state/display.number"
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    exec {fd}>&-
    for _ in $(seq 100); do
        if [ -s "$state/display.number" ]; then
            echo ":$(tr -d '[:space:]' <"$state/display.number")" >"$state/display"
            return
        fi
        sleep 0.1
    done
    echo "Xvfb did not start; see $state/xvfb.log" >&2
    exit 1
}

make_prefix() {
    [ -f "$WINEPREFIX/.qualden-ready" ] && return
    rm -rf "$WINEPREFIX"
    # A 32-bit prefix unless told otherwise, whether or not wine64 is installed.
    WINEARCH=${QUALDEN_WINEARCH:-win32} wineboot --init >"$state/wineboot.log" 2>&1
    wineserver -w
    # A crashing test must fail, not wait on a dialog nobody sees.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Xvfb has no window manager; without this Wine waits for one on every
    # window it shows or hides, about two seconds a message box.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # Some callers refuse the Windows 7 a fresh prefix reports.
    if [ -n "${QUALDEN_WINEVERSION:-}" ]; then
        wine winecfg -v "$QUALDEN_WINEVERSION" >/dev/null 2>&1
    fi
    wineserver -w
    touch "$WINEPREFIX/.qualden-ready"
}

case $action in
    setup)
        start_display
        DISPLAY=$(cat "$state/display") make_prefix
        # One server for the whole run saves its start-up in every test; it
        # refuses to start when one is running already, which is as good.
        DISPLAY=$(cat "$state/display") wineserver -p </dev/null >/dev/null 2>&1 || true
        # The first program starts Wine's background services, which outlive it
        # and would hold on to a test's output; let them start here instead.
        DISPLAY=$(cat "$state/display") wine cmd /c exit </dev/null >/dev/null 2>&1
        ;;
    teardown)
        wineserver -k 2>/dev/null || true
        if [ -f "$state/xvfb.pid" ]; then
            kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
            rm -f "$state/xvfb.pid" "$state/display"
        fi
        ;;
    *)
        echo "usage: wine-env.sh setup|teardown STATE" >&2
        exit 2
        ;;
esac
