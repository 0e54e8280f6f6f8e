# Shared by the tests written in shell: a scratch folder, $work, removed on
# leaving, and failures counted so that one run reports them all.
#   . "$(dirname "$0")/../support.sh"
#   fail "what went wrong"        (goes on)
#   finish "what passed"          (status 1 if anything failed)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    echo "$*"
}
