#!/usr/bin/env bash
# Runs every row of summaries.txt with the console on the simulated machine and checks what the
# row says its output must show; a failure names the row, what it expected and what came.
# usage: summaries.sh MIRTAK_SIM
set -euo pipefail
set -f # the rows' words are never file patterns
sim=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
declare -A seen=()

# Says how row $name failed; its output follows once all its checks are made.
fail() {
    echo "$name: $1"
    failed=1
    status=1
}

while IFS= read -r row; do
    case "$row" in '' | '#'*) continue ;; esac
    checks=()
    rest=$row
    while [[ $rest == *' | '* ]]; do
        checks+=("${rest%% | *}")
        rest=${rest#* | }
    done
    checks+=("$rest")
    read -r name args <<<"${checks[0]}"
    checks=("${checks[@]:1}")
    if [ -n "${seen[$name]:-}" ]; then
        echo "$name: a second row of this name"
        status=1
        continue
    fi
    seen[$name]=1
    if [ ${#checks[@]} -eq 0 ]; then
        echo "$name: the row checks nothing"
        status=1
        continue
    fi
    row_dir="$work/$name"
    mkdir "$row_dir"
    cp "$here/summaries_cfg.ini" "$row_dir/cfg.ini"
    args=${args//WORK/$row_dir}
    code=0
    # shellcheck disable=SC2086 # the arguments are words of summaries.txt
    LC_ALL=C "$sim" --dir "$row_dir" --port sim ${args//HERE/$here} \
        >"$row_dir/out" 2>"$row_dir/err" </dev/null || code=$?
    mapfile -t out <"$row_dir/out"
    failed=0
    for check in "${checks[@]}"; do
        read -r kind what <<<"$check"
        case "$kind" in
        exit)
            [ "$code" = "$what" ] || fail "exit code $code, not $what"
            ;;
        line)
            read -r back text <<<"$what"
            if ! [[ $back =~ ^-[1-9][0-9]*$ ]]; then
                fail "\"$back\" is no line from the end (-1 is the last)"
            elif [ "${back#-}" -gt ${#out[@]} ]; then
                fail "no line $back: the output has ${#out[@]} lines"
            elif [ "${out[${#out[@]} + back]}" != "$text" ]; then
                fail "line $back is \"${out[${#out[@]} + back]}\", not \"$text\""
            fi
            ;;
        has | lacks)
            found=lacks
            for line in "${out[@]}"; do
                if [ "$line" = "$what" ]; then
                    found=has
                fi
            done
            if [ "$found" != "$kind" ]; then
                fail "$([ "$kind" = has ] && echo no line is || echo a line is) \"$what\""
            fi
            ;;
        *)
            fail "\"$kind\" is no check (exit, line, has, lacks)"
            ;;
        esac
    done
    if [ $failed -eq 1 ]; then
        sed 's/^/  out: /' "$row_dir/out"
        sed 's/^/  err: /' "$row_dir/err"
    fi
done <"$here/summaries.txt"
if [ $status -eq 0 ]; then
    echo "${#seen[@]} rows as summaries.txt says"
fi
exit $status
