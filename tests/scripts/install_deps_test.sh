#!/usr/bin/env bash
# scripts/install-deps on a make-believe system: apt-get, dpkg-query, id, locale, sh (the locale
# set-up) and sudo are stand-ins that record what they were asked, so every set-up can be tried
# as any user without installing anything. Run as root, the test runs itself as nobody, so that
# touching anything but its own stand-ins fails instead of changing the system; from a copy that
# nobody may read, since the repository may lie in a home folder that nobody cannot enter (root's).
# usage: install_deps_test.sh REPOSITORY
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    copy=$(mktemp -d -p /tmp)
    trap 'rm -rf "$copy"' EXIT
    mkdir "$copy/scripts"
    cp "$1/scripts/install-deps" "$copy/scripts/"
    cp "$0" "$(dirname "$0")/script_test_support.sh" "$copy/"
    chmod -R a+rX "$copy"
    status=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- env TMPDIR=/tmp \
        "$copy/${0##*/}" "$copy" || status=$?
    exit "$status"
fi
script="$1/scripts/install-deps"
# shellcheck source=script_test_support.sh
source "$(dirname "$0")/script_test_support.sh"

# A PATH of the stand-ins and of the real tools the script needs, nothing else (no sudo unless a
# case asks for it). Only the stand-ins are made executable: the links lead to the system's files.
bin="$work/bin"
mkdir -p "$bin"
cat >"$bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/sh
# Every package counts as installed or as missing, as the case says.
[ "$FAKE_INSTALLED" = yes ] && printf 'install ok installed'
exit 0
STUB
cat >"$bin/locale" <<'STUB'
#!/bin/sh
printf 'C\nC.utf8\nPOSIX\n'
[ "$FAKE_INSTALLED" = yes ] && printf 'ru_RU.utf8\n'
exit 0
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_CALLS"
i=0
while [ $i -lt 300 ]; do
    echo "Unpacking package $i ..."
    i=$((i + 1))
done
case " $* " in *" install "*) installing=yes ;; *) installing=no ;; esac
if [ "$installing" = yes ] && [ "$FAKE_APT_FAILS" = yes ]; then
    echo "E: Unable to locate package qt6-base-dev"
    exit 100
fi
exit 0
STUB
cat >"$bin/sh" <<'STUB'
#!/bin/sh
echo "sh $*" >>"$FAKE_CALLS"
STUB
# FAKE_SUDO: nopasswd (a rule without a password for every command; -v still asks for one where
# another rule, the sudo group's, wants it), password (asks, and the user gives it), or refuses.
cat >"$work/sudo" <<'STUB'
#!/bin/sh
case "$1 $2" in
    "-n true") [ "$FAKE_SUDO" = nopasswd ]; exit ;;
    "-v ") [ "$FAKE_SUDO" = password ]; exit ;;
esac
echo "sudo" >>"$FAKE_CALLS"
exec "$@"
STUB
chmod +x "$bin"/* "$work/sudo"
for tool in bash env grep tail mktemp cat rm stat sleep; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done

# Runs the script with the case's settings (with_sudo: no for no sudo at all, else FAKE_SUDO's
# nopasswd, password or refuses); sets out, err, code and calls.
run_case() {
    local uid=$1 installed=$2 apt_fails=$3 with_sudo=$4
    shift 4
    rm -f "$bin/sudo" "$work/calls"
    rm -rf "$work/tmp"
    mkdir "$work/tmp"
    : >"$work/calls"
    if [ "$with_sudo" != no ]; then
        ln -s "$work/sudo" "$bin/sudo"
    fi
    code=0
    env -i PATH="$bin" TMPDIR="$work/tmp" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
        FAKE_APT_FAILS="$apt_fails" FAKE_CALLS="$work/calls" \
        FAKE_SUDO="$with_sudo" \
        DPKG_LOCK_FILES="${DPKG_LOCK_FILES:-$work/no-lock}" \
        "$bin/bash" "$script" "$@" >"$work/out" 2>"$work/err" || code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    calls=$(cat "$work/calls")
}

# A normal user without sudo, or whom sudo turns away: one line that gives the command for an
# administrator (never "run this as root", which would lead to a root-owned build), no apt.
for sudo in no refuses; do
    run_case 1000 no no "$sudo" test
    [ "$code" -ne 0 ] || fail "sudo $sudo: exit code 0"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "sudo $sudo: not one line: $err"
    case "$err" in *"su -c '$script test'"*) ;; *) fail "sudo $sudo: says $err" ;; esac
    case "$err" in *"as root"*) fail "sudo $sudo: tells the user to go root: $err" ;; esac
    [ -z "$calls" ] || fail "sudo $sudo: called $calls"
done

# A normal user with sudo, with a password or without one: apt runs through it.
for sudo in nopasswd password; do
    run_case 1000 no no "$sudo"
    [ "$code" -eq 0 ] || fail "sudo $sudo: exit code $code: $err"
    case "$calls" in sudo*) ;; *) fail "sudo $sudo: apt not run through sudo: $calls" ;; esac
done

# Root on a fresh system, for the tests: one line per stage, apt's output only in a log that is
# gone once all went well, the build tool of CMake's default generator among the packages, the
# fuzzing and the Windows compilers not, and the locale enabled in locale.gen before locale-gen
# makes it.
run_case 0 no no no test
[ "$code" -eq 0 ] || fail "root: exit code $code: $err"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 3 ] || fail "root: not three stage lines: $(printf "%s\n" "$out" | head -n 5)"
case "$out" in *Unpacking*) fail "root: apt's output on the screen" ;; esac
install=$(printf '%s\n' "$calls" | grep '^apt-get .*install' || true)
case " $install " in *" make "*) ;; *) fail "root: make not installed: $install" ;; esac
case " $install " in *" libgtest-dev "*) ;; *) fail "root: no test framework for the tests: $install" ;; esac
case " $install " in *" clang "*) fail "root: clang installed for building: $install" ;; esac
case " $install " in *mingw*) fail "root: MinGW installed for building: $install" ;; esac
case "$calls" in *"/etc/locale.gen"*"locale-gen"*) ;; *) fail "root: locale not enabled and made: $calls" ;; esac
[ -z "$(ls -A "$work/tmp")" ] || fail "root: left behind $(ls "$work/tmp")"

# Building and running need no test framework, no virtual X server and no locale.
run_case 0 no no no
install=$(printf '%s\n' "$calls" | grep '^apt-get .*install' || true)
case " $install " in *" qt6-base-dev "*) ;; *) fail "run: qt6-base-dev not installed: $install" ;; esac
case " $install " in *" libgtest-dev "* | *" xvfb "*) fail "run: installs for the tests: $install" ;; esac
case "$calls" in *locale-gen*) fail "run: makes the test locale" ;; esac

# The fuzzing group adds the compiler and its runtime.
run_case 0 no no no fuzz
install=$(printf '%s\n' "$calls" | grep '^apt-get .*install' || true)
case " $install " in *" clang libclang-rt-14-dev "*) ;; *) fail "fuzz: $install" ;; esac

# The Windows group adds the cross compiler, GoogleTest's sources and Wine.
run_case 0 no no no windows
install=$(printf '%s\n' "$calls" | grep '^apt-get .*install' || true)
case " $install " in *" g++-mingw-w64-x86-64-posix googletest wine wine64 "*) ;; *) fail "windows: $install" ;; esac

# A failing stage: an error, the end of the log on the screen, and the whole log kept.
run_case 0 no yes no
[ "$code" -ne 0 ] || fail "apt fails: exit code 0"
case "$err" in *"E: Unable to locate package"*) ;; *) fail "apt fails: no log tail: $err" ;; esac
[ "$(printf '%s\n' "$err" | wc -l)" -le 30 ] || fail "apt fails: more than the tail shown"
log=$(printf '%s\n' "$out" | sed -n 's/.*(log: \(.*\))$/\1/p')
if ! grep -qs Unpacking "$log"; then
    fail "apt fails: apt's output not in the log $log"
fi

# Another package manager holds the lock: the script says it waits, once, and goes on when the
# lock is let go.
touch "$work/lock"
flock "$work/lock" sleep 2 &
holder=$!
sleep 0.2
DPKG_LOCK_FILES="$work/lock" run_case 0 no no no
wait "$holder"
[ "$code" -eq 0 ] || fail "locked: exit code $code: $err"
[ "$(printf '%s\n' "$out" | grep -c 'waiting for another package manager')" -eq 1 ] ||
    fail "locked: did not say once that it waits: $out"
[ "$(printf '%s\n' "$out" | head -n 1)" = "install-deps: waiting for another package manager to finish" ] ||
    fail "locked: apt ran before the lock was free: $out"

# Everything there: nothing to do, nothing said, nothing asked of a user without sudo.
run_case 1000 yes no no
if [ "$code" -ne 0 ] || [ -n "$out$err$calls" ]; then
    fail "all there: $code $out $err $calls"
fi

[ "$failures" -eq 0 ] && echo "install-deps: every set-up behaves"
exit "$failures"
