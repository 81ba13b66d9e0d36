#!/usr/bin/env bash
# Builds, once, what the ARM64 build and its tests need and Debian ships in no
# binary package: a MinGW-w64 sysroot for aarch64 (headers, CRT, compiler-rt's
# builtins, libunwind, libc++abi, libc++) from the source packages of the
# host's own MinGW-w64 and LLVM, and an arm64 Debian root holding Wine for
# ARM64 with the fonts the tests read.
#   arm64-setup.sh           builds the cache unless it is there; prints its folder
#   arm64-setup.sh --path    prints the cache's folder, building nothing
# The cache is one folder under /var/cache/qualden-arm64, named for this
# script's hash and the source packages' versions, made in a temporary folder
# and renamed into place only when whole. Remove it with
#   rm -rf --one-file-system /var/cache/qualden-arm64
set -euo pipefail

cache_base=/var/cache/qualden-arm64
script_hash=$(sha256sum "$0" | cut -c1-12)
# The versions whole, epoch and all, as apt-get source takes them; the
# cache's name leaves the epoch out.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
mingw_version=$(source_version mingw-w64-common)
llvm_version=$(source_version clang-14)
cache=$cache_base/mingw-w64-${mingw_version#*:}_llvm-${llvm_version#*:}_$script_hash

if [ "${1:-}" = --path ]; then
    echo "$cache"
    exit 0
fi
if [ -f "$cache/ready" ]; then
    echo "$cache"
    exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "arm64-setup.sh: needs root (the cache is root's)" >&2; exit 1; }

mkdir -p "$cache_base"
# One builder at a time; a second waits and then finds the cache made.
exec 9>"$cache_base/.lock"
flock 9
if [ -f "$cache/ready" ]; then
    echo "$cache"
    exit 0
fi

work=$(mktemp -d "$cache_base/.building.XXXXXX")
# QUALDEN_ARM64_KEEP=1 keeps a failed attempt's folder and logs for a look.
if [ "${QUALDEN_ARM64_KEEP:-}" != 1 ]; then
    trap 'rm -rf --one-file-system "$work"' EXIT
fi
log=$work/log
mkdir -p "$log"
jobs=$(nproc)
sysroot=$work/sysroot
root=$work/root
target=aarch64-w64-mingw32

# The Debian archives the host's apt already uses (apt's placeholders, not the
# shell's), for the sources and for arm64; the first of the release itself.
# shellcheck disable=SC2016
archives=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' | sort -u)
# read fails when nothing matches: the check below says so.
read -r mirror suite < <(awk '$2 !~ /-/ { print; exit }' <<<"$archives") || true
if [ -z "${mirror:-}" ] || [ -z "${suite:-}" ]; then
    echo "arm64-setup.sh: no Debian archive in apt's sources" >&2
    exit 1
fi

fetch_sources() {
    # A private apt state with one deb-src line: the system's apt is untouched.
    local apt=$work/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$work/src"
    while read -r uri release; do echo "deb-src $uri $release main"; done <<<"$archives" >"$apt/sources.list"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    apt-get "${options[@]}" update -qq
    (cd "$work/src" &&
        apt-get "${options[@]}" source -qq --download-only \
            "mingw-w64=$mingw_version" "llvm-toolchain-14=$llvm_version")
}

# clang for the target, looking only into the sysroot being built.
cc_for_target() { echo "clang-14 --target=$target --sysroot=$sysroot"; }

build_mingw() {
    local src=$work/src/mingw
    dpkg-source -q -x "$work"/src/mingw-w64_*.dsc "$src"
    mkdir -p "$work/build/headers" "$work/build/crt"
    (cd "$work/build/headers" &&
        "$src/mingw-w64-headers/configure" --host=$target --prefix="$sysroot" \
            --with-default-msvcrt=msvcrt --enable-idl >/dev/null &&
        make -s install >/dev/null)
    (cd "$work/build/crt" &&
        "$src/mingw-w64-crt/configure" --host=$target --prefix="$sysroot" \
            --disable-lib32 --disable-lib64 --enable-libarm64 --with-default-msvcrt=msvcrt \
            CC="$(cc_for_target)" CXX="$(cc_for_target) --driver-mode=g++" \
            AR=llvm-ar-14 RANLIB=llvm-ranlib-14 DLLTOOL=llvm-dlltool-14 >/dev/null &&
        make -s -j"$jobs" >/dev/null && make -s install >/dev/null)
}

extract_llvm() {
    # Only the run-time libraries and the CMake modules they use.
    mkdir -p "$work/src/llvm"
    tar -xf "$work"/src/llvm-toolchain-14_*.orig.tar.xz -C "$work/src/llvm" --strip-components=1 \
        --wildcards --no-wildcards-match-slash \
        '*/cmake' '*/llvm/cmake' '*/llvm/utils/llvm-lit' '*/runtimes' \
        '*/compiler-rt' '*/libunwind' '*/libcxxabi' '*/libcxx'
}

# A function or datum a section, so that the project's --gc-sections keeps only
# what its binaries use of a library; source paths (in the run-time's
# assertions) relative to the sources, not to this run's temporary folder.
section_flags="-ffunction-sections -fdata-sections -ffile-prefix-map=$work/src/="

cmake_for_target() {
    cmake -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_C_COMPILER_TARGET=$target -DCMAKE_CXX_COMPILER_TARGET=$target \
        -DCMAKE_ASM_COMPILER_TARGET=$target \
        -DCMAKE_SYSROOT="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
        -DCMAKE_AR=/usr/bin/llvm-ar-14 -DCMAKE_RANLIB=/usr/bin/llvm-ranlib-14 \
        -DCMAKE_C_COMPILER_WORKS=ON -DCMAKE_CXX_COMPILER_WORKS=ON \
        -DCMAKE_C_FLAGS="$section_flags" -DCMAKE_CXX_FLAGS="$section_flags" \
        -DCMAKE_INSTALL_PREFIX="$sysroot" "$@" >/dev/null
}

build_runtimes() {
    local llvm=$work/src/llvm
    cmake_for_target -S "$llvm/compiler-rt/lib/builtins" -B "$work/build/builtins" \
        -DCOMPILER_RT_DEFAULT_TARGET_ONLY=ON -DCOMPILER_RT_BUILD_BUILTINS=ON \
        -DCOMPILER_RT_USE_BUILTINS_LIBRARY=ON -DLLVM_CONFIG_PATH=
    cmake --build "$work/build/builtins" >/dev/null
    # The name clang's default run-time library links for MinGW targets.
    cp "$(find "$work/build/builtins" -name 'libclang_rt.builtins-aarch64.a')" "$sysroot/lib/libgcc.a"
    llvm-ar-14 rc "$sysroot/lib/libgcc_eh.a"

    cmake_for_target -S "$llvm/runtimes" -B "$work/build/runtimes" \
        -DLLVM_ENABLE_RUNTIMES="libunwind;libcxxabi;libcxx" -DLLVM_PATH="$llvm/llvm" \
        -DLIBUNWIND_USE_COMPILER_RT=ON -DLIBUNWIND_ENABLE_SHARED=OFF -DLIBUNWIND_ENABLE_STATIC=ON \
        -DLIBCXXABI_USE_COMPILER_RT=ON -DLIBCXXABI_USE_LLVM_UNWINDER=ON \
        -DLIBCXXABI_SILENT_TERMINATE=ON \
        -DLIBCXXABI_ENABLE_SHARED=OFF -DLIBCXXABI_ENABLE_STATIC=ON -DLIBCXXABI_LIBDIR_SUFFIX= \
        -DLIBCXX_USE_COMPILER_RT=ON -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXX_ENABLE_STATIC=ON \
        -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=ON -DLIBCXX_CXX_ABI=libcxxabi -DLIBCXX_LIBDIR_SUFFIX= \
        -DLIBCXX_HAS_WIN32_THREAD_API=ON -DLIBCXX_INCLUDE_TESTS=OFF -DLIBCXX_INCLUDE_BENCHMARKS=OFF \
        -DLIBCXXABI_INCLUDE_TESTS=OFF -DLIBUNWIND_INCLUDE_TESTS=OFF \
        -DLIBCXX_ENABLE_ABI_LINKER_SCRIPT=OFF
    cmake --build "$work/build/runtimes" >/dev/null
    cmake --install "$work/build/runtimes" >/dev/null
    # The unwinder under the names the default run-time library links after
    # libc++: libgcc_eh in static links, libgcc_s in others.
    ln -sf libunwind.a "$sysroot/lib/libgcc_eh.a"
    ln -sf libunwind.a "$sysroot/lib/libgcc_s.a"
}

build_sysroot() {
    build_mingw
    extract_llvm
    build_runtimes
}

build_root() {
    # First stage only: it needs no arm64 program to run. The packages it left
    # for the second stage are unpacked, not installed: Wine needs their files,
    # not their maintainer scripts.
    debootstrap --arch=arm64 --foreign --variant=minbase \
        --include=wine64,libwine,fonts-wine,fonts-wqy-zenhei,fonts-arphic-uming \
        "$suite" "$root" "$mirror" >/dev/null
    local deb
    for deb in "$root"/var/cache/apt/archives/*.deb; do
        dpkg-deb -x "$deb" "$root"
    done
    rm -f "$root"/var/cache/apt/archives/*.deb
    install -m 755 /usr/bin/qemu-aarch64-static "$root/usr/bin/qemu-aarch64-static"
    mkdir -p "$root/usr/libexec/qemu-binfmt"
    ln -sf ../../bin/qemu-aarch64-static "$root/usr/libexec/qemu-binfmt/aarch64-binfmt-P"
    chroot "$root" /usr/bin/qemu-aarch64-static /sbin/ldconfig
    fc-cache --sysroot "$root" >/dev/null 2>&1
}

start=$SECONDS
echo "Building the ARM64 sysroot and root into $cache (a few minutes, once)" >&2
fetch_sources >"$log/fetch" 2>&1 || { cat "$log/fetch" >&2; exit 1; }
build_sysroot >"$log/sysroot" 2>&1 &
sysroot_job=$!
build_root >"$log/root" 2>&1 &
root_job=$!
failed=
wait $sysroot_job || { failed=1; echo "arm64-setup.sh: the sysroot failed:" >&2; tail -40 "$log/sysroot" >&2; }
wait $root_job || { failed=1; echo "arm64-setup.sh: the root failed:" >&2; tail -40 "$log/root" >&2; }
[ -z "$failed" ] || exit 1

mkdir "$work/cache"
mv "$sysroot" "$root" "$work/cache/"
# Where each run of the root mounts its view of it (cmake/arm64-root-run.sh).
mkdir "$work/cache/mnt"
touch "$work/cache/ready"
# Older caches are of another script or other packages.
find "$cache_base" -mindepth 1 -maxdepth 1 -type d ! -name '.*' -exec rm -rf --one-file-system {} +
mv "$work/cache" "$cache"
echo "ARM64 cache made in $((SECONDS - start)) s: $(du -sh "$cache" | cut -f1)" >&2
echo "$cache"
