# shellcheck shell=bash
# For check scripts that go on after a failed check, so that one run names
# every failure: `fail WHAT...` says what failed and counts it in $failures,
# and the script ends with `[ "$failures" -eq 0 ]` or its own report.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# `field NAME TEXT` prints the value of TEXT's first "NAME: value" line, as the
# LLVM tools print what they read from a binary or a PDB.
field() { sed -n "s/^ *$1: //p" <<<"$2" | head -n 1; }
