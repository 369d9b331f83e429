#!/usr/bin/env bash
# scripts/run in a copy of the repository whose set-up steps and console are stand-ins that
# record what they were asked: the demo drives the simulated machine unless a real port is
# asked for, builds without the tests, opens the window only on a display that opens (a virtual
# X server's, when xvfb-run is there) and falls back to the console in one line otherwise.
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
echo "console"
for a in "$@"; do echo "$a"; done
STUB
cat >"$work/build/src/ui/mirtak-cnc" <<'STUB'
#!/bin/sh
echo "window"
for a in "$@"; do echo "$a"; done
STUB
chmod +x "$work/scripts/"* "$work/build/src/tools/mirtak-sim" "$work/build/src/ui/mirtak-cnc"

# The value of the last --port among the console's arguments.
last_port() {
    awk 'previous == "--port" { port = $0 } { previous = $0 } END { print port }'
}

# Runs scripts/run on the given display (an X display, or "xvfb" for a virtual X server's).
run_on() {
    local display=$1
    shift
    if [ "$display" = xvfb ]; then
        xvfb-run -a env WAYLAND_DISPLAY= "$work/scripts/run" "$@"
    else
        DISPLAY=$display WAYLAND_DISPLAY= "$work/scripts/run" "$@"
    fi
}

# Without a display, or with one that does not open, the console plots the example, saying why in
# one line; on a display that opens the window does. Both run on the simulated machine unless a
# real port is asked for.
displays=("" :199)
if command -v xvfb-run >/dev/null 2>&1; then
    displays+=(xvfb)
fi
for display in "${displays[@]}"; do
    : >"$work/calls"
    out=$(run_on "$display")
    port=$(printf '%s\n' "$out" | last_port)
    [ "$port" = sim ] || fail "display '$display': the demo runs on --port $port"
    [ "$(cat "$work/calls")" = "$(printf 'install-deps \nbuild -DMIRTAK_TESTS=OFF -DMIRTAK_BENCH=OFF')" ] ||
        fail "set-up steps: $(cat "$work/calls")"
    expected=console
    case "$display" in
        "") said="run: no display for the window; running the console example instead" ;;
        xvfb) said= expected=window ;;
        *) said="run: the display $display does not open; running the console example instead" ;;
    esac
    [ "$(printf '%s\n' "$out" | grep -c '^run: ')" -eq "$([ -n "$said" ] && echo 1 || echo 0)" ] ||
        fail "display '$display': not one line before the program: $out"
    [ "$(printf '%s\n' "$out" | grep -v '^run: ' | head -n 1)" = "$expected" ] ||
        fail "display '$display': not the $expected: $out"
    if [ -n "$said" ]; then
        [ "$(printf '%s\n' "$out" | head -n 1)" = "$said" ] || fail "display '$display': says $out"
    fi

    # A real port only when asked, and only for the window: the console example plots on its own.
    code=0
    out=$(run_on "$display" --port auto 2>&1) || code=$?
    if [ "$expected" = window ]; then
        port=$(printf '%s\n' "$out" | last_port)
        [ "$port" = auto ] || fail "display '$display': asked for --port auto, runs on --port $port"
    else
        [ "$code" -eq 2 ] || fail "display '$display': the console example on --port auto exits $code"
        case "$out" in
            *"simulated machine only"*) ;;
            *) fail "display '$display': the console example on --port auto says: $out" ;;
        esac
        ! printf '%s\n' "$out" | grep -qx console ||
            fail "display '$display': the console ran on --port auto"
    fi
done

[ "$failures" -eq 0 ] && echo "scripts/run: as expected"
exit "$failures"
