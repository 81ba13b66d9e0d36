# shellcheck shell=bash
# What a products-only build runs in, for the scripts that source this: no
# network device but loopback, nothing on PATH but the programs in TOOLS, and
# the commit's time for the tools that stamp one.

#   in_products_sandbox TREE TOOLS COMMAND...   runs COMMAND in the clone TREE
in_products_sandbox() {
    local tree=$1 tools=$2
    shift 2
    local epoch
    epoch=$(git -C "$tree" log -1 --format=%ct)
    mkdir -p "$tree.home"
    (cd "$tree" && /usr/bin/unshare --map-root-user --net -- /usr/bin/env -i HOME="$tree.home" \
        PATH="$tools" LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH="$epoch" "$@")
}

#   build_products TREE TOOLS PRESET LOG [BUILD]   configures, builds and
# packages the products alone, in the preset's build folder or in BUILD, as a
# packager's `-B` puts it; what the steps print goes to LOG.
build_products() {
    local tree=$1 tools=$2 preset=$3 log=$4 build=${5:-}
    # find_program looks in the system's program folders whatever PATH says:
    # those are kept out too, so that nothing is found that PATH does not hold.
    local system_bins="/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin"
    local configure=(cmake --preset "$preset") build_args=(--preset "$preset")
    if [ -n "$build" ]; then
        configure+=(-B "$build")
        build_args=("$build")
    fi
    in_products_sandbox "$tree" "$tools" "${configure[@]}" -DBUILD_TESTING=OFF \
        "-DCMAKE_IGNORE_PATH=$system_bins" >"$log" 2>&1 &&
        in_products_sandbox "$tree" "$tools" cmake --build "${build_args[@]}" >>"$log" 2>&1 &&
        in_products_sandbox "$tree" "$tools" cmake --build "${build_args[@]}" --target package >>"$log" 2>&1
}
