#!/usr/bin/env bash
# scripts/install-deps on a make-believe system: apt-get, dpkg-query, id, locale, localedef and
# sudo are stand-ins that record what they were asked, so every set-up can be tried as any user
# without installing anything.
# usage: install_deps_test.sh REPOSITORY
set -euo pipefail
script="$1/scripts/install-deps"
# shellcheck source=script_test_support.sh
source "$(dirname "$0")/script_test_support.sh"

# A PATH of the stand-ins and of the real tools the script needs, nothing else (no sudo unless a
# case asks for it).
bin="$work/bin"
mkdir -p "$bin"
for tool in bash env grep tail mktemp cat rm; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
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
if [ "$1" = install ] && [ "$FAKE_APT_FAILS" = yes ]; then
    echo "E: Unable to locate package qt6-base-dev"
    exit 100
fi
exit 0
STUB
cat >"$bin/localedef" <<'STUB'
#!/bin/sh
echo "localedef $*" >>"$FAKE_CALLS"
STUB
chmod +x "$bin"/*
cat >"$work/sudo" <<'STUB'
#!/bin/sh
echo "sudo" >>"$FAKE_CALLS"
exec "$@"
STUB
chmod +x "$work/sudo"

# Runs the script with the case's settings; sets out, err, code and calls.
run_case() {
    local uid=$1 installed=$2 apt_fails=$3 with_sudo=$4
    shift 4
    rm -f "$bin/sudo" "$work/calls"
    : >"$work/calls"
    if [ "$with_sudo" = yes ]; then
        ln -s "$work/sudo" "$bin/sudo"
    fi
    code=0
    env -i PATH="$bin" TMPDIR="$work" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
        FAKE_APT_FAILS="$apt_fails" FAKE_CALLS="$work/calls" \
        "$bin/bash" "$script" "$@" >"$work/out" 2>"$work/err" || code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    calls=$(cat "$work/calls")
}

# A normal user on a system without sudo: one line that says what to do, an error, no apt.
run_case 1000 no no no
[ "$code" -ne 0 ] || fail "no sudo: exit code 0"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "no sudo: not one line: $err"
case "$err" in *"run this as root, or install sudo"*) ;; *) fail "no sudo: says $err" ;; esac
[ -z "$calls" ] || fail "no sudo: called $calls"

# A normal user with sudo: apt runs through it.
run_case 1000 no no yes
[ "$code" -eq 0 ] || fail "sudo: exit code $code: $err"
case "$calls" in sudo*) ;; *) fail "sudo: apt not run through sudo: $calls" ;; esac

# Root on a fresh system: one line per stage, apt's output only in the log, the build tool of
# CMake's default generator among the packages, the fuzzing and the Windows compilers not.
run_case 0 no no no
[ "$code" -eq 0 ] || fail "root: exit code $code: $err"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 3 ] || fail "root: not three stage lines: $(printf "%s\n" "$out" | head -n 5)"
case "$out" in *Unpacking*) fail "root: apt's output on the screen" ;; esac
install=$(printf '%s\n' "$calls" | grep '^apt-get install' || true)
case " $install " in *" make "*) ;; *) fail "root: make not installed: $install" ;; esac
case " $install " in *" clang "*) fail "root: clang installed for building: $install" ;; esac
case " $install " in *mingw*) fail "root: MinGW installed for building: $install" ;; esac
case "$calls" in *localedef*) ;; *) fail "root: no locale generated" ;; esac
log=$(printf '%s\n' "$out" | sed -n 's/.*(log: \(.*\))$/\1/p')
if ! grep -qs Unpacking "$log"; then
    fail "root: apt's output not in the log $log"
fi

# The fuzzing group adds the compiler and its runtime.
run_case 0 no no no fuzz
install=$(printf '%s\n' "$calls" | grep '^apt-get install' || true)
case " $install " in *" clang libclang-rt-14-dev "*) ;; *) fail "fuzz: $install" ;; esac

# The Windows group adds the cross compiler, GoogleTest's sources and Wine.
run_case 0 no no no windows
install=$(printf '%s\n' "$calls" | grep '^apt-get install' || true)
case " $install " in *" g++-mingw-w64-x86-64-posix googletest wine wine64 "*) ;; *) fail "windows: $install" ;; esac

# A failing stage: an error, and the end of the log on the screen.
run_case 0 no yes no
[ "$code" -ne 0 ] || fail "apt fails: exit code 0"
case "$err" in *"E: Unable to locate package"*) ;; *) fail "apt fails: no log tail: $err" ;; esac
[ "$(printf '%s\n' "$err" | wc -l)" -le 30 ] || fail "apt fails: more than the tail shown"

# Everything there: nothing to do, nothing said, nothing asked of a user without sudo.
run_case 1000 yes no no
if [ "$code" -ne 0 ] || [ -n "$out$err$calls" ]; then
    fail "all there: $code $out $err $calls"
fi

[ "$failures" -eq 0 ] && echo "install-deps: every set-up behaves"
exit "$failures"
