# Sourced by the script tests: a scratch folder removed on exit, and a failure counter whose
# total is the test's exit status.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
