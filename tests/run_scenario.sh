#!/usr/bin/env bash
# run_scenario.sh EXPECTED_STATUS CELLBLOCK FILE: plays a scenario headless in a throw-away data folder.
expected=$1 exe=$2 file=$3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$exe" --headless --data-dir "$data" --config-dir "$data" --scenario "$file"
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "scenario $file: exit status $status, expected $expected" >&2
  exit 1
fi
exit 0
