# shellcheck shell=bash
# For the checks of the shipped binaries: `install_build CMAKE BUILD_DIR`
# installs the build into $stage, a folder of its own removed on exit, so the
# checks see the tree the packages are made from.
install_build() {
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    "$1" --install "$2" --prefix "$stage" >/dev/null
}
