# The check lines both shell test scripts print, sourced by them: "ok    NAME" or "FAIL  NAME" with
# indented details, a count of failures, and Wine runs that cannot hang the whole script.
# Expects $wine to name Wine's 64-bit loader.

failures=0

pass() { echo "ok    $1"; }

fail() {
    echo "FAIL  $1"
    shift
    printf '      %s\n' "$@"
    failures=$((failures + 1))
}

# Windows programs end their lines with CR LF. A program that hangs under Wine fails its check
# instead of holding up the whole run.
windows() { timeout 300 "$wine" "$@" | tr -d '\r'; }

# The last line of a script: the count, and its exit status.
finish_checks() {
    echo "$failures failed"
    ((failures == 0))
}
