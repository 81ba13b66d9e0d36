#!/usr/bin/env bash
# Makes sure the kernel runs aarch64 programs through qemu-aarch64-static for
# as long as a test suite of the ARM64 build needs it, and leaves the machine
# as found after: an enabled aarch64 entry of qemu that the system keeps is
# used as it is; otherwise the suite registers one of its own, named for its
# build folder, and removes it when it is done. Entries are the kernel's, seen
# by every root on the machine while locks are not: a suite never leans on
# another suite's entry, which that suite removes when it ends. binfmt_misc is
# mounted if it was not, and unmounted when the last suite of this root that
# counted on it is done, under a lock in the cache's folder.
#   arm64-binfmt.sh setup|cleanup|check CACHE BUILD
# check fails when the suite's cleanup left its entry or its count behind.
set -euo pipefail
action=$1
cache=$(readlink -f "$2")
build=$3
binfmt=/proc/sys/fs/binfmt_misc
suite=$(printf %s "$build" | sha256sum | cut -c1-16)
name=qualden-aarch64-$suite
entry=$binfmt/$name
state=$(dirname "$cache")/.binfmt
user=$state/users/$suite

mkdir -p "$state/users"
exec 9>"$state/lock"
flock 9

# An enabled entry for aarch64 ELF files whose interpreter is the static qemu
# (the root holds it at the paths Debian's entries name), the system's or this
# suite's own.
aarch64_entry() {
    local file
    for file in "$binfmt"/*; do
        case ${file##*/} in register | status) continue ;; "$name") ;; qualden-aarch64*) continue ;; esac
        [ -f "$file" ] || continue
        grep -qx enabled "$file" || continue
        grep -q '^magic 7f454c460201010000000000000000000200b700' "$file" || continue
        local interpreter
        interpreter=$(sed -n 's/^interpreter //p' "$file")
        [ "$(readlink -f "$interpreter")" = /usr/bin/qemu-aarch64-static ] || continue
        echo "$file"
        return 0
    done
    return 1
}

case $action in
    setup)
        if ! grep -qw binfmt_misc /proc/filesystems; then
            echo "arm64-binfmt.sh: this kernel has no binfmt_misc" >&2
            exit 1
        fi
        if ! mountpoint -q "$binfmt"; then
            mount -t binfmt_misc binfmt_misc "$binfmt"
            touch "$state/mounted"
        fi
        if ! aarch64_entry >/dev/null; then
            # F: the kernel opens qemu now, so that it runs inside the root too.
            printf '%s' ':'"$name"':M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64-static:F' \
                >"$binfmt/register"
        fi
        touch "$user"
        echo "aarch64 programs run through $(aarch64_entry)"
        ;;
    cleanup)
        rm -f "$user"
        if [ -e "$entry" ]; then echo -1 >"$entry"; fi
        if [ -z "$(ls -A "$state/users")" ] && [ -f "$state/mounted" ]; then
            umount "$binfmt"
            rm -f "$state/mounted"
        fi
        ;;
    check)
        [ ! -e "$user" ] || { echo "arm64-binfmt.sh: the suite of $build still counts as a user" >&2; exit 1; }
        if mountpoint -q "$binfmt" && [ -e "$entry" ]; then
            echo "arm64-binfmt.sh: the suite's entry $name is left" >&2
            exit 1
        fi
        ;;
    *)
        echo "usage: arm64-binfmt.sh setup|cleanup|check CACHE BUILD" >&2
        exit 2
        ;;
esac
