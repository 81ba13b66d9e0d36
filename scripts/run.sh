#!/usr/bin/env bash
# Installs what is missing, builds, and runs a C caller of Qualden.dll under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
cmake/wine-env.sh setup build/win32/wine
trap 'cmake/wine-env.sh teardown build/win32/wine' EXIT
cmake/wine-run.sh build/win32/wine build/win32/bin/call_from_c.exe
