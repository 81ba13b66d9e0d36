#!/usr/bin/env bash
# Gives the test prefix a drive letter for a folder of its drive C:, as subst
# does on Windows: under Wine a drive is a link in the prefix's dosdevices.
#   substituted_drive.sh add|remove STATE LETTER FOLDER
set -euo pipefail
action=$1
state=$(cd "$2" && pwd)
prefix=${QUALDEN_WINEPREFIX:-$state/prefix}
link="$prefix/dosdevices/$(echo "$3" | tr '[:upper:]' '[:lower:]'):"
folder=$4
case $action in
    add)
        mkdir -p "$prefix/drive_c/$folder"
        ln -sfn "../drive_c/$folder" "$link"
        ;;
    remove)
        rm -f "$link"
        rmdir "$prefix/drive_c/$folder" 2>/dev/null || true
        ;;
    *)
        echo "usage: substituted_drive.sh add|remove STATE LETTER FOLDER" >&2
        exit 2
        ;;
esac
