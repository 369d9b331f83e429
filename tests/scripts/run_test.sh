#!/usr/bin/env bash
# scripts/run in a copy of the repository whose set-up steps and console are stand-ins that
# record what they were asked: the demo drives the simulated machine unless a real port is
# asked for, and its set-up installs no fuzzing compiler.
# usage: run_test.sh REPOSITORY
set -euo pipefail
repo=$1
# shellcheck source=script_test_support.sh
source "$(dirname "$0")/script_test_support.sh"

mkdir -p "$work/scripts" "$work/build/src/tools" "$work/build/src/ui"
cp "$repo/scripts/run" "$work/scripts/run"
for step in install-deps build; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$step" "$work" >"$work/scripts/$step"
done
cat >"$work/build/src/tools/mirtak-sim" <<'STUB'
#!/bin/sh
for a in "$@"; do echo "$a"; done
STUB
cp "$work/build/src/tools/mirtak-sim" "$work/build/src/ui/mirtak-cnc"
chmod +x "$work/scripts/"* "$work/build/src/tools/mirtak-sim" "$work/build/src/ui/mirtak-cnc"

# The value of the last --port among the console's arguments.
last_port() {
    awk 'previous == "--port" { port = $0 } { previous = $0 } END { print port }'
}

# Without a display the console plots the example; with one the window opens. Both run on the
# simulated machine unless a real port is asked for.
for display in "" :0; do
    : >"$work/calls"
    port=$(DISPLAY=$display WAYLAND_DISPLAY= "$work/scripts/run" | last_port)
    [ "$port" = sim ] || fail "display '$display': the demo runs on --port $port"
    [ "$(cat "$work/calls")" = "$(printf 'install-deps \nbuild ')" ] ||
        fail "set-up steps: $(cat "$work/calls")"

    port=$(DISPLAY=$display WAYLAND_DISPLAY= "$work/scripts/run" --port auto | last_port)
    [ "$port" = auto ] || fail "display '$display': asked for --port auto, runs on --port $port"
done

[ "$failures" -eq 0 ] && echo "scripts/run: as expected"
exit "$failures"
