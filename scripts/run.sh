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
# glibc locale for the Chinese value name. The files are checked out with CRLF.
for settings in demo-prefix small-text-prefix; do
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "tools/demo/$settings.reg"; } >"$build/$settings.reg"
done

# A file's name as Wine's Z: drive shows it.
windows_path() {
    local path
    path=$(realpath "$1")
    echo "Z:${path//\//\\}"
}

# Gives the prefix WINEPREFIX, whose system DPI is `dpi`, the fonts and
# settings the README's pictures are drawn with.
font_settings() {
    local dpi=$1 fonts=$WINEPREFIX/drive_c/windows/Fonts
    # Wine's own faces (Marlett draws the title bar's buttons, Tahoma its
    # caption) count only from the prefix's Fonts folder: this Wine does not
    # look in the folder fonts-wine fills, and fontconfig does not list it.
    cp /usr/share/wine/fonts/*.ttf "$fonts/"
    WINEDEBUG=-all wine regedit /S "$(windows_path "$build/demo-prefix.reg")"
    # Up to 120 dpi all text is 15 pixels or smaller, which Windows draws dark
    # and unsmoothed; Wine would smooth it into faint grey. The crisp copy draws
    # such sizes from the face's bitmaps, but smooths larger text more faintly
    # than the original does, so higher DPIs keep the original.
    if [ "$dpi" -le 120 ]; then
        tools/demo/crisp-song-font.py /usr/share/fonts/truetype/arphic/uming.ttc \
            "$fonts/uming-crisp.ttf" "AR PL UMing CN Crisp"
        WINEDEBUG=-all wine regedit /S "$(windows_path "$build/small-text-prefix.reg")"
    fi
}

if [ "$refresh_docs" = 0 ] && display_works; then
    # A prefix of its own. Not wine-env.sh's: that one brings its own Xvfb and
    # leaves window frames to Wine.
    desktop=$build/wine-desktop
    mkdir -p "$desktop"
    export QUALDEN_WINEPREFIX='' WINEARCH=win32 WINEPREFIX=$PWD/$desktop/prefix
    if [ ! -f "$WINEPREFIX/.qualden-fonts-crisp" ]; then
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >"$desktop/wineboot.log" 2>&1
        font_settings 96  # Wine's own DPI, which this prefix keeps
        wineserver -w
        touch "$WINEPREFIX/.qualden-fonts-crisp"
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
    for state in "${states[@]}"; do
        if [ -d "$state" ]; then
            tests/program/dpi-prefix.sh teardown "$state"
            rm -rf "$state"  # over half a gigabyte
        fi
    done
}
trap teardown_all EXIT

# One run of the demonstration in a fresh prefix at `dpi`.
demonstrate() {
    local dpi=$1 state=$build/wine-demo-${1}dpi
    rm -rf "$state"
    states+=("$state")
    tests/program/dpi-prefix.sh setup "$state" "$dpi" >/dev/null
    WINEPREFIX=$PWD/$state/prefix DISPLAY=$(cat "$state/display") font_settings "$dpi"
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
    rm -rf "$state"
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
