#!/usr/bin/env bash
# Runs a compile or a link with the source and build folders written relative
# to the build folder, where Ninja runs both: clang 14 records its whole
# command line in the CodeView of each object, and lld its own in the PDB, so
# no folder name may be on either for two builds to give the same bytes.
#   relative-paths.sh SOURCE_DIR BUILD_DIR SOURCE_FROM_BUILD COMMAND...
# SOURCE_FROM_BUILD is the source folder's name from the build folder: a link
# of a fixed name there, which names no folder of this machine.
set -euo pipefail
source_dir=$1
build_dir=$2
source_from_build=$3
shift 3

# Sets `renamed` to ARG with every path that is FOLDER itself or lies inside it written with
# NAME instead of FOLDER. A path starts an argument or follows an option's
# letters or one of = , : ; and FOLDER must be all of its first components: in
# /usr/src/x the folder /src is no path of its own. With FOLDER/ as the
# folder, what follows it may be anything.
rename_folder() {
    local rest=$1 folder=$2 name=$3 out="" before
    while [[ $rest == *"$folder"* ]]; do
        before=${rest%%"$folder"*}
        rest=${rest#*"$folder"}
        if [[ ${before##*[=,:;]} != */* && ($folder == */ || -z $rest || $rest == [/=,:\;]*) ]]; then
            out+=$before$name
        else
            out+=$before$folder
        fi
    done
    renamed=$out$rest
}

args=()
for arg in "$@"; do
    # The build folder may lie inside the source folder: it goes first.
    rename_folder "$arg" "$build_dir/" ""
    rename_folder "$renamed" "$build_dir" .
    rename_folder "$renamed" "$source_dir" "$source_from_build"
    args+=("$renamed")
done
exec "${args[@]}"
