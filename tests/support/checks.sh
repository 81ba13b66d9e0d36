# shellcheck shell=bash
# For check scripts that go on after a failed check, so that one run names
# every failure: `fail WHAT...` says what failed and counts it in $failures,
# and the script ends with `[ "$failures" -eq 0 ]` or its own report.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
