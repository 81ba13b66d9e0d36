#!/bin/sh
# Runs a program of the arm64 root that scripts/arm64-setup.sh builds (Wine
# for ARM64), as root, in a private mount namespace: on a fresh tmpfs that
# holds the cached root's folders bound read-only, so that no run changes the
# cache, with this machine's /dev and /proc, the given folders at their own
# paths, and as /tmp the folder TMP of the build (Wine's server sockets, shared
# by every run of the build and gone with it), in which the display's
# sockets of this machine's /tmp/.X11-unix are bound. The tmpfs lies over the
# cache's empty mnt folder, which outlives every run: a wineserver started by
# one run serves the later ones from that run's namespace, and deleting the
# folder its root lies on would detach it.
#   arm64-root-run.sh CACHE TMP FOLDER[:FOLDER...] PROGRAM [ARGS...]
# A POSIX shell, not bash: bash warns of a locale it lacks, and the tests set
# LC_ALL for Wine's code page.
set -eu
cache=$(readlink -f "$1")
tmp=$2
folders=$3
shift 3
mkdir -p "$tmp/.X11-unix"
workdir=$PWD
# The inner script's variables are its own.
# shellcheck disable=SC2016
exec unshare --mount --propagation private -- /bin/sh -euc '
    root=$1/root new=$1/mnt tmp=$2 folders=$3 workdir=$4
    shift 4
    mount -t tmpfs -o mode=755 arm64-root "$new"
    for entry in "$root"/* "$root"/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        name=${entry##*/}
        case $name in
            dev | proc) mkdir "$new/$name" && mount --rbind "/$name" "$new/$name" ;;
            tmp)
                mkdir "$new/tmp"
                mount --bind "$tmp" "$new/tmp"
                [ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix "$new/tmp/.X11-unix"
                ;;
            root | home | run) mkdir "$new/$name" ;;
            *)
                if [ -L "$entry" ] || [ ! -d "$entry" ]; then
                    cp -P "$entry" "$new/$name"
                elif [ -z "$(ls -A "$entry")" ]; then
                    # An empty folder stays writable: a bound folder may lie below.
                    mkdir "$new/$name"
                else
                    mkdir "$new/$name"
                    mount --bind "$entry" "$new/$name"
                    mount -o remount,bind,ro "$new/$name"
                fi
                ;;
        esac
    done
    set -f
    old_ifs=$IFS
    IFS=:
    for folder in $folders; do
        mkdir -p "$new$folder"
        mount --rbind "$folder" "$new$folder"
    done
    IFS=$old_ifs
    set +f
    [ -d "$new$workdir" ] || workdir=/
    PATH=/usr/bin:/bin exec unshare --root="$new" --wd="$workdir" "$@"
' arm64-root-run "$cache" "$tmp" "$folders" "$workdir" "$@"
