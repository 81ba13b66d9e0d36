#!/usr/bin/env bash
# Makes sure the kernel runs aarch64 programs through qemu-aarch64-static for
# as long as a test suite of the ARM64 build needs it, and leaves the machine
# as found after: an enabled aarch64 entry of qemu is used as it is;
# otherwise one is registered under the project's name (and binfmt_misc
# mounted, if it was not) and removed again when the last suite using it is
# done. Each suite is counted by its build folder, under a lock in the cache.
#   arm64-binfmt.sh setup|cleanup CACHE BUILD
set -euo pipefail
action=$1
cache=$(readlink -f "$2")
build=$3
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qualden-aarch64
state=$(dirname "$cache")/.binfmt
user=$state/users/$(printf %s "$build" | sha256sum | cut -c1-16)

mkdir -p "$state/users"
exec 9>"$state/lock"
flock 9

# An enabled entry for aarch64 ELF files whose interpreter is the static qemu
# (the root holds it at the paths Debian's entries name).
aarch64_entry() {
    local file
    for file in "$binfmt"/*; do
        case ${file##*/} in register | status) continue ;; esac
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
            printf '%s' ':qualden-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64-static:F' \
                >"$binfmt/register"
            touch "$state/registered"
        fi
        touch "$user"
        echo "aarch64 programs run through $(aarch64_entry)"
        ;;
    cleanup)
        rm -f "$user"
        if [ -z "$(ls -A "$state/users")" ]; then
            if [ -f "$state/registered" ]; then
                [ -e "$entry" ] && echo -1 >"$entry"
                rm -f "$state/registered"
            fi
            if [ -f "$state/mounted" ]; then
                umount "$binfmt"
                rm -f "$state/mounted"
            fi
        fi
        ;;
    *)
        echo "usage: arm64-binfmt.sh setup|cleanup CACHE BUILD" >&2
        exit 2
        ;;
esac
