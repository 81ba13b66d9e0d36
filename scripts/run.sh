#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varnick under Wine on your
# display. Without a usable display it runs a demonstration under a private
# Xvfb instead: every button pressed, every box printed and dismissed, and
# pictures of the window and of each box at 96 and 144 dpi saved in
# build/win32/screenshots/ (nothing tracked changes).
#   scripts/run.sh                  the program, or the demonstration
#   scripts/run.sh --screenshots    the demonstration, whatever the display,
#                                   and its pictures copied to docs/screenshots/
# VARNICK_BUILD_DIR picks another build folder (default build/win32).
set -euo pipefail
cd "$(dirname "$0")/.."

refresh_docs=0
case ${1:-} in
    --screenshots) refresh_docs=1 ;;
    "") ;;
    *)
        echo "usage: scripts/run.sh [--screenshots]" >&2
        exit 2
        ;;
esac

build=${VARNICK_BUILD_DIR:-build/win32}
scripts/setup.sh
cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build"

# Code page 936, so that the Chinese texts survive the ANSI conversion.
locale=zh_CN.UTF-8

display_works() {
    [ -n "${DISPLAY:-}" ] && timeout 10 xwd -root -silent >/dev/null 2>&1
}

# regedit reads a UTF-16 file with any name in it; `reg add` would need a
# glibc locale for the Chinese value name. The file is checked out with CRLF.
settings=$build/demo-prefix.reg
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE tools/demo/demo-prefix.reg; } >"$settings"

# A file's name as Wine's Z: drive shows it.
windows_path() {
    local path
    path=$(realpath "$1")
    echo "Z:${path//\//\\}"
}

# Gives the prefix WINEPREFIX the fonts and settings the README's pictures are
# drawn with.
font_settings() {
    # Wine's own faces (Marlett draws the title bar's buttons, Tahoma its
    # caption) count only from the prefix's Fonts folder: this Wine does not
    # look in the folder fonts-wine fills, and fontconfig does not list it.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    WINEDEBUG=-all wine regedit /S "$(windows_path "$settings")"
}

if [ "$refresh_docs" = 0 ] && display_works; then
    # A prefix of its own. Not wine-env.sh's: that one brings its own Xvfb and
    # leaves window frames to Wine.
    desktop=$build/wine-desktop
    mkdir -p "$desktop"
    export QUALDEN_WINEPREFIX='' WINEARCH=win32 WINEPREFIX=$PWD/$desktop/prefix
    if [ ! -f "$WINEPREFIX/.qualden-fonts" ]; then
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >"$desktop/wineboot.log" 2>&1
        font_settings
        wineserver -w
        touch "$WINEPREFIX/.qualden-fonts"
    fi
    QUALDEN_LOCALE=$locale exec cmake/wine-run.sh "$desktop" "$build/bin/Varnick.exe"
fi

[ "$refresh_docs" = 1 ] || echo "No usable display: running the demonstration under Xvfb."
pictures=$build/screenshots
rm -rf "$pictures"
mkdir -p "$pictures"
export QUALDEN_WINEPREFIX=  # always the demonstration's own prefixes

# Every prefix the demonstration starts is torn down, however it ends.
states=()
teardown_all() {
    local state
    for state in "${states[@]}"; do tests/program/dpi-prefix.sh teardown "$state"; done
}
trap teardown_all EXIT

# One run of the demonstration in a fresh prefix at `dpi`.
demonstrate() {
    local dpi=$1 state=$build/wine-demo-${1}dpi
    rm -rf "$state"
    states+=("$state")
    tests/program/dpi-prefix.sh setup "$state" "$dpi" >/dev/null
    WINEPREFIX=$PWD/$state/prefix DISPLAY=$(cat "$state/display") font_settings
    local bitmaps=$state/pictures
    mkdir -p "$bitmaps"
    echo "At $dpi dpi:"
    QUALDEN_LOCALE=$locale cmake/wine-run.sh "$state" "$build/bin/varnick_demo.exe" \
        "$(windows_path "$bitmaps")"
    local bitmap name
    for bitmap in "$bitmaps"/*.bmp; do
        name=$(basename "$bitmap" .bmp)
        # No time stamps inside: a refresh with nothing new changes no file.
        convert "$bitmap" -strip -define png:exclude-chunks=date,time "$pictures/${name//_/-}-${dpi}dpi.png"
    done
    tests/program/dpi-prefix.sh teardown "$state"
}
demonstrate 96
demonstrate 144

if [ "$refresh_docs" = 1 ]; then
    rm -rf docs/screenshots
    mkdir -p docs/screenshots
    cp "$pictures"/*.png docs/screenshots/
    echo "Screenshots refreshed in docs/screenshots/"
else
    echo "Screenshots: $pictures/"
fi
