#!/usr/bin/env bash
# run_autoplay.sh EXPECTED_STATUS CELLBLOCK ARGS...: lets the autoplay bot play headless from a fresh store
# (a throw-away data folder). Its output is passed on for the test's expressions to look at.
expected=$1 exe=$2
shift 2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$exe" --headless --autoplay --data-dir "$data" "$@" 2>&1
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "autoplay $*: exit status $status, expected $expected"
  exit 1
fi
exit 0
