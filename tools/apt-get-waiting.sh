#!/usr/bin/env bash
# apt-get with its arguments, waiting up to 15 minutes for another apt or dpkg (a fresh machine
# often runs its daily apt job at boot) instead of failing. apt waits for dpkg's lock itself;
# the package lists' lock, which `apt-get update` takes, it does not, so that is retried.
set -uo pipefail

lock_wait_seconds=900
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT

for ((waited = 0; ; waited += 10)); do
    apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@" 2> >(tee "$errors" >&2) && exit 0
    status=$?
    wait
    if ! grep -qi 'could not get lock\|unable to acquire\|unable to lock' "$errors" || ((waited >= lock_wait_seconds)); then
        exit "$status"
    fi
    echo "apt-get-waiting: another apt or dpkg holds its lock; waiting" >&2
    sleep 10
done
