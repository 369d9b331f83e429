#!/usr/bin/env bash
# The package on a minimal Debian system, as a new user meets it: SYSTEM is a fresh minbase system
# of the host's release (debootstrap), which this script enters with chroot inside a mount
# namespace of its own (run it under `unshare --mount --propagation private`, as root), so that
# nothing it mounts outlives it. There it installs the package with --no-install-recommends from
# the host's own package sources, and checks, one line each:
#   - the font the windows ask for and Qt's Russian translations came with it;
#   - the file types of the desktop entry are in the system's MIME database;
#   - a new user's first job: the installed console on the simulated machine plots the example
#     drawing that the seeded settings name, measured as the build tree measures it (REPORT), in a
#     settings folder only that user may enter;
#   - the lp group's real-time limits are off until the README's command turns them on (tried at
#     a login where the system lets root raise hard limits);
#   - the installed window's screen (kept as OUT/installed.xwd) for the caller to compare;
#   - the purge leaves nothing of the package.
# usage: minimal_system.sh SYSTEM PACKAGE.deb REPORT.json OUT_DIR
# Prints "package: ..." lines; exits with the number of failed checks.
set -euo pipefail
sys=$1
deb=$2
reference_report=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() {
    echo "package: FAIL: minimal system: $*"
    failures=$((failures + 1))
}
ok() { echo "package: minimal system: $*"; }

mount -t proc proc "$sys/proc"
mount --rbind /dev "$sys/dev"
cp /etc/resolv.conf "$sys/etc/resolv.conf"
# The host's sources, so that the system's packages are the host's versions (updates, security).
rm -f "$sys/etc/apt/sources.list"
cp /etc/apt/sources.list "$sys/etc/apt/" 2>/dev/null || true
find /etc/apt/sources.list.d -maxdepth 1 \( -name '*.list' -o -name '*.sources' \) \
    -exec cp {} "$sys/etc/apt/sources.list.d/" \;
cp "$deb" "$sys/tmp/mirtak-cnc.deb"
cp "$here/window_screen.sh" "$sys/tmp/"

in_system() {
    chroot "$sys" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
as_machinist() {
    in_system runuser -u machinist -- env HOME=/home/machinist XDG_RUNTIME_DIR=/tmp/machinist "$@"
}

if ! { in_system apt-get update -qq && in_system apt-get install -y -qq --no-install-recommends \
    /tmp/mirtak-cnc.deb xvfb xauth; } >"$out/minimal-apt.log" 2>&1; then
    tail -n 20 "$out/minimal-apt.log"
    fail "apt-get install --no-install-recommends"
    exit "$failures"
fi
ok "installed with apt-get install --no-install-recommends, with xvfb to show the window"

failed_before=$failures
face=$(in_system fc-match -f '%{family[0]}' 'Liberation Sans')
[ "$face" = "Liberation Sans" ] || fail "the windows' font Liberation Sans is not there: $face"
[ -f "$sys/usr/share/qt6/translations/qtbase_ru.qm" ] || fail "Qt's Russian translations are not there"
for glob in image/vnd.dxf:\*.dxf application/x-gerber:\*.gbr application/x-excellon:\*.drl; do
    grep -qF ":$glob" "$sys/usr/share/mime/globs2" || fail "the MIME database lacks $glob"
done
[ "$failures" -ne "$failed_before" ] ||
    ok "the windows' font, Qt's Russian translations and the file types of the desktop entry came along"

in_system useradd --create-home --groups lp machinist
mkdir -p "$sys/tmp/machinist"
chroot "$sys" chown machinist: /tmp/machinist
chmod 700 "$sys/tmp/machinist"
code=0
as_machinist mirtak-sim --port sim --set PageControl1=1 --set Programs=0 \
    --report /tmp/machinist/first-job.json click B_risov >"$out/first-job.out" 2>&1 || code=$?
if [ "$code" -ne 0 ] || grep -q "такого файла не существует" "$out/first-job.out"; then
    fail "the first job: exit $code: $(cat "$out/first-job.out")"
elif ! grep -qx "settings: /home/machinist/.config/mirtak-cnc" "$out/first-job.out"; then
    fail "the first job's settings: $(grep settings: "$out/first-job.out")"
elif ! cmp -s "$sys/tmp/machinist/first-job.json" "$reference_report"; then
    fail "the first job did not plot the example as the build tree does:" \
        "$(diff "$reference_report" "$sys/tmp/machinist/first-job.json" | head -n 10)"
else
    ok "a new user's first job plots the example drawing the seeded settings name"
fi
for folder in .config .config/mirtak-cnc; do
    mode=$(stat -c %a "$sys/home/machinist/$folder")
    [ "$mode" = 700 ] || fail "~/$folder was made with mode $mode"
done

# The README's command turns the limits on; PAM then gives them to the lp group's members at their
# next login. Raising a hard limit takes CAP_SYS_RESOURCE, which some sandboxes keep from root
# itself: there only the lines are checked.
limits_now() { as_machinist sh -c 'echo "$(ulimit -r) $(ulimit -l)"'; }
before=$(limits_now)
in_system sed -i 's/^#@lp/@lp/' /etc/security/limits.d/mirtak-cnc.conf
after=$(limits_now)
turned_on=$(grep -v '^#' "$sys/etc/security/limits.d/mirtak-cnc.conf" | tr -s ' ')
[ "$turned_on" = "$(printf '@lp - rtprio 50\n@lp - memlock unlimited')" ] ||
    fail "the README's command turns on: $turned_on"
capabilities=$(awk '$1 == "CapEff:" { print $2 }' /proc/self/status)
if (((0x$capabilities >> 24) & 1)); then
    case "$before" in "50 "* | *" unlimited") fail "the limits are on before they are turned on: $before" ;; esac
    [ "$after" = "50 unlimited" ] || fail "the limits turned on give $after"
    [ "$after" != "50 unlimited" ] || ok "the lp group's real-time limits: $before, turned on: $after"
else
    ok "the lp group's real-time limits turned on by the README's command; not tried at a login:" \
        "no process here may raise its hard limits (no CAP_SYS_RESOURCE)"
fi

if ! as_machinist /tmp/window_screen.sh /tmp/machinist/installed.xwd "motion thread:" mirtak-cnc \
    --port sim >"$out/window.out" 2>&1; then
    fail "the installed window did not show: $(cat "$out/window.out")"
else
    cp "$sys/tmp/machinist/installed.xwd" "$out/installed.xwd"
fi

if ! in_system apt-get purge -y -qq mirtak-cnc >>"$out/minimal-apt.log" 2>&1 ||
    [ -e "$sys/usr/share/mirtak-cnc" ] || [ -e "$sys/etc/security/limits.d/mirtak-cnc.conf" ]; then
    fail "the purge left the package's files, or failed: $(tail -n 5 "$out/minimal-apt.log")"
else
    ok "purged, the enabled limits file too"
fi
exit "$failures"
