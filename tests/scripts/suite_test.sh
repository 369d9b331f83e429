#!/usr/bin/env bash
# The set-up scripts as every user meets them, in copies of the repository whose steps are
# stand-ins that record what they were asked: scripts/test leaves nothing in the temporary folder
# and fails a run whose tests did; scripts/build tells a user whose build folder holds another
# user's files the one command that mends it, for an administrator where the user may not use
# sudo; and, as root, the install-deps test runs from a home folder that nobody cannot enter.
# usage: suite_test.sh REPOSITORY
set -euo pipefail
repo=$1
# shellcheck source=script_test_support.sh
source "$(dirname "$0")/script_test_support.sh"

# A PATH of stand-ins and of the real tools the scripts need, nothing else.
bin=$work/bin
mkdir -p "$bin" "$work/repo/scripts"
cp "$repo/scripts/test" "$repo/scripts/build" "$work/repo/scripts/"
for step in install-deps; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$step" "$work" >"$work/repo/scripts/$step"
done
# The tests: they pass, or leave a folder in the temporary folder, as FAKE_CTEST says.
cat >"$bin/ctest" <<'STUB'
#!/bin/sh
echo "ctest $*" >>"$FAKE_CALLS"
[ "$FAKE_CTEST" = leaves ] && mkdir "${TMPDIR:-/tmp}/mirtak-test-left"
echo "100% tests passed, 0 tests failed out of 1"
STUB
cat >"$bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$FAKE_CALLS"
STUB
cat >"$bin/id" <<'STUB'
#!/bin/sh
case "$1" in
    -u) echo "${FAKE_UID:-0}" ;;
    -un) echo tester ;;
    -Gn) echo "tester $FAKE_GROUPS" ;;
esac
STUB
cat >"$work/sudo" <<'STUB'
#!/bin/sh
[ "$1 $2" = "-n true" ] && [ "$FAKE_SUDO" = nopasswd ]
STUB
chmod +x "$bin"/* "$work/sudo" "$work/repo/scripts/"*
for tool in bash sh env mktemp rm ls mkdir chmod dirname find stat grep nproc cat; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done

# Runs one of the scripts with the case's settings; sets code, out, err and calls.
run_script() {
    local script=$1
    shift
    : >"$work/calls"
    code=0
    env -i PATH="$bin" TMPDIR="$work/tmp" FAKE_CALLS="$work/calls" "$@" \
        "$work/repo/scripts/$script" >"$work/out" 2>"$work/err" || code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    calls=$(cat "$work/calls")
}

# scripts/test: the tests' temporary folder is gone after every run, and a run whose tests left
# something there fails, saying what.
mkdir "$work/tmp"
for ctest in passes leaves; do
    run_script test FAKE_CTEST=$ctest
    case "$calls" in *"ctest "*) ;; *) fail "test, tests that $ctest: ctest not run: $calls" ;; esac
    [ -z "$(ls -A "$work/tmp")" ] || fail "test, tests that $ctest: left $(ls -A "$work/tmp")"
    if [ "$ctest" = passes ]; then
        [ "$code" -eq 0 ] || fail "test: exit code $code: $err"
    else
        [ "$code" -ne 0 ] || fail "test: a run whose tests left a folder exits 0"
        case "$err" in *mirtak-test-left*) ;; *) fail "test: does not name what was left: $err" ;; esac
    fi
done

# scripts/build with a build folder of another user's files (as a build run as root leaves it):
# the one command that mends it, through sudo where the user may use it (no password asked, or
# a member of the sudo group), else for an administrator; nothing configured. A folder of the
# user's own builds.
mkdir -p "$work/repo/build"
touch "$work/repo/build/CMakeCache.txt"
owner_uid=$(stat -c %u "$work/repo/build/CMakeCache.txt")
other_uid=$((owner_uid + 1))
mend="chown -R tester: $work/repo/build"
for sudo in none nopasswd group; do
    rm -f "$bin/sudo"
    [ "$sudo" = none ] || ln -s "$work/sudo" "$bin/sudo"
    groups=$([ "$sudo" = group ] && echo sudo || echo plugdev)
    run_script build FAKE_UID=$other_uid FAKE_SUDO=$sudo FAKE_GROUPS=$groups
    [ "$code" -ne 0 ] || fail "build, sudo $sudo: exit code 0"
    [ -z "$calls" ] || fail "build, sudo $sudo: went on to $calls"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "build, sudo $sudo: not one line: $err"
    if [ "$sudo" = none ]; then
        case "$err" in *"ask an administrator to run  su -c '$mend'"*) ;; *) fail "build, no sudo: says $err" ;; esac
        case "$err" in *sudo*) fail "build, no sudo: tells to use sudo: $err" ;; esac
    else
        case "$err" in *"sudo $mend"*) ;; *) fail "build, sudo $sudo: says $err" ;; esac
    fi
done
run_script build FAKE_UID="$owner_uid"
[ "$code" -eq 0 ] || fail "build, own folder: exit code $code: $err"
case "$calls" in *"cmake --build"*) ;; *) fail "build, own folder: not built: $calls" ;; esac

# As root, in a home folder that nobody cannot enter (root's own), the install-deps test, which
# runs as nobody, still finds its scripts.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    home=$work/home
    mkdir -p "$home/repo/scripts" "$home/repo/tests"
    cp "$repo/scripts/install-deps" "$home/repo/scripts/"
    cp -r "$repo/tests/scripts" "$home/repo/tests/"
    chmod 700 "$home"
    "$home/repo/tests/scripts/install_deps_test.sh" "$home/repo" >"$work/deps.out" 2>&1 ||
        fail "install-deps test from a folder nobody cannot enter: $(tail -n 5 "$work/deps.out")"
else
    echo "suite: not root: the install-deps test from root's home folder is left to a run as root"
fi

[ "$failures" -eq 0 ] && echo "set-up scripts: as expected"
exit "$failures"
