#!/bin/sh
# Runs a window program on a virtual X server of 1024 x 768, no pointer drawn, and keeps its screen, as the server
# holds it in a file, once the program has printed a line starting with READY (its window is up)
# and the screen has then stood still for a second; then ends the program with SIGTERM, as a
# desktop session's end would.
# usage: window_screen.sh OUT.xwd READY PROGRAM [ARGUMENT...]
# Exits 1, with the program's output, when that did not come to pass within a minute.
set -eu
out=$1
ready=$2
shift 2
screens=$(mktemp -d)
trap 'rm -rf "$screens"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24 -nocursor -fbdir $screens" \
    sh -c '"$@" >"$0/program.out" 2>&1 & echo $! >"$0/program.pid"; wait' "$screens" "$@" &
server=$!
still=false
for _ in $(seq 60); do
    sleep 1
    grep -q "^$ready" "$screens/program.out" 2>/dev/null || continue
    cp "$screens/Xvfb_screen0" "$screens/now.xwd"
    if [ -f "$screens/before.xwd" ] && cmp -s "$screens/now.xwd" "$screens/before.xwd"; then
        still=true
        break
    fi
    mv "$screens/now.xwd" "$screens/before.xwd"
done
[ -f "$screens/program.pid" ] && kill -TERM "$(cat "$screens/program.pid")" 2>/dev/null || true
wait "$server" || true
if ! $still; then
    cat "$screens/program.out" 2>/dev/null || true
    exit 1
fi
cp "$screens/now.xwd" "$out"
