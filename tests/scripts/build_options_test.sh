#!/usr/bin/env bash
# How the project configures outside its own scripts: a plain CMake build with the default
# generator (a packager's) shows warnings without stopping on them, and MIRTAK_WERROR, which the
# scripts and CI set, makes them errors.
# usage: build_options_test.sh REPOSITORY
set -euo pipefail
repo=$1
# shellcheck source=script_test_support.sh
source "$(dirname "$0")/script_test_support.sh"

# Configures into a fresh folder with the given options; prints the compile commands.
configure() {
    local dir
    dir=$(mktemp -d -p "$work")
    if ! cmake -S "$repo" -B "$dir" -DMIRTAK_TESTS=OFF -DMIRTAK_BENCH=OFF "$@" >"$dir.log" 2>&1; then
        fail "configuring with $* failed:"
        tail -n 20 "$dir.log"
        return
    fi
    cat "$dir/compile_commands.json"
}

for type in Release Debug; do
    commands=$(configure -DCMAKE_BUILD_TYPE=$type)
    [ -n "$commands" ] || continue
    case "$commands" in *-Werror*) fail "$type: a plain build makes warnings errors" ;; esac
    case "$commands" in *-Wall*) ;; *) fail "$type: a plain build shows no warnings" ;; esac
done

commands=$(configure -DCMAKE_BUILD_TYPE=Release -DMIRTAK_WERROR=ON)
case "$commands" in *-Werror*) ;; *) fail "MIRTAK_WERROR=ON: warnings are not errors" ;; esac

[ "$failures" -eq 0 ] && echo "build options: as expected"
exit "$failures"
