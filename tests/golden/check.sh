#!/usr/bin/env bash
# Runs every example job of jobs.txt on the simulated machine with the console and compares its
# port log with the checked-in golden file; with --update, writes the golden files instead.
# usage: check.sh MIRTAK_SIM [--update]
set -euo pipefail
sim=$1
update=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/cfg.ini" "$work/cfg.ini"

status=0
while read -r name args; do
    case "$name" in '' | '#'*) continue ;; esac
    log="$work/$name.log"
    # shellcheck disable=SC2086 # the arguments are words of jobs.txt
    "$sim" --dir "$work" --port sim --port-log "$log" ${args//EXAMPLES/$examples} >"$work/$name.out" </dev/null
    golden="$here/$name.log"
    if [ "$update" = "--update" ]; then
        cp "$log" "$golden"
        echo "$name: $(wc -l <"$golden") port accesses written"
    elif ! cmp -s "$log" "$golden"; then
        line=$( (cmp "$log" "$golden" 2>&1 || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
        echo "$name: the port log differs from $golden at line ${line:-?}:"
        echo "  run:    $(sed -n "${line:-1}p" "$log")"
        echo "  golden: $(sed -n "${line:-1}p" "$golden")"
        status=1
    else
        echo "$name: same as the golden file"
    fi
done <"$here/jobs.txt"
exit $status
