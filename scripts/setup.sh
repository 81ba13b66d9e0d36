#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, when missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools libwine-dev
    wine wine32:i386 wine64 xvfb xauth fonts-wqy-zenhei x11-apps imagemagick
    rustc libstd-rust-dev-windows
    wixl msitools fonts-wine fonts-arphic-uming python3-fonttools
    git openssl osslsigncode
    clang-format-14 clang-tidy-14 shellcheck faketime
    clang-tools-14 lld-14 lld llvm-14
    # llvm-rc under its plain name, which CMake's GNU-style clang driver looks for.
    llvm
    # The ARM64 build's sysroot and root (scripts/arm64-setup.sh): sources unpacked, arm64 programs run.
    dpkg-dev bzip2 xz-utils fontconfig debootstrap qemu-user-static
    # GoogleTest's sources, which the Windows test programs build it from.
    googletest
    # The signing test's time-stamp service, which needs no more than Python.
    python3
)
# npm fetches Node for Windows and koffi for the JavaScript caller; a Node.js
# installed otherwise may bring its own npm.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
