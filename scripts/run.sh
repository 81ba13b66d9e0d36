#!/usr/bin/env bash
# Installs what is missing, builds, and starts Varnick under Wine on your
# display. Without a usable display it runs a demonstration under a private
# Xvfb instead: every button pressed, every box printed and dismissed, and
# pictures of the window and of one box saved in docs/screenshots/.
# VARNICK_BUILD_DIR picks another build folder (default build/win32).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VARNICK_BUILD_DIR:-build/win32}
scripts/setup.sh
cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build"

# Code page 936, so that the Chinese texts survive the ANSI conversion.
locale=zh_CN.UTF-8

display_works() {
    [ -n "${DISPLAY:-}" ] && timeout 10 xwd -root -silent >/dev/null 2>&1
}

if display_works; then
    # A prefix of its own, which Wine makes on first use. Not wine-env.sh's:
    # that one brings its own Xvfb and leaves window frames to Wine.
    mkdir -p "$build/wine-desktop"
    export QUALDEN_WINEPREFIX= WINEARCH=win32
    QUALDEN_LOCALE=$locale exec cmake/wine-run.sh "$build/wine-desktop" "$build/bin/Varnick.exe"
fi

echo "No usable display: running the demonstration under Xvfb."
state=$build/wine-demo
export QUALDEN_WINEPREFIX=  # always the demonstration's own prefix
cmake/wine-env.sh setup "$state"
trap 'cmake/wine-env.sh teardown "$state"' EXIT
# For the pictures only: the dialog font, SimSun in code page 936, is one
# with Chinese glyphs.
export WINEPREFIX=$PWD/$state/prefix WINEDEBUG=-all DISPLAY
DISPLAY=$(cat "$state/display")
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ /d 'WenQuanYi Zen Hei' /f >/dev/null 2>&1
shots=docs/screenshots
mkdir -p "$shots"
pictures=$(mktemp -d)
QUALDEN_LOCALE=$locale cmake/wine-run.sh "$state" "$build/bin/varnick_demo.exe" "Z:$(cd "$pictures" && pwd | tr / '\\')"
for picture in form1 box; do
    convert "$pictures/$picture.bmp" "$shots/$picture.png"
done
rm -rf "$pictures"
echo "Screenshots: $shots/form1.png, $shots/box.png"
