#!/usr/bin/env bash
# scripts/install-deps against stand-ins for id, sudo, dpkg and apt-get (the only commands on
# PATH): a normal user without sudo, or whom sudo refuses, is told in two lines what to run
# as root before anything is done; a broken package list or a download cut half way stops
# it with a message, and the next run goes on from where it stopped; nothing missing means
# nothing to do, sudo or not.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$(cd "$here/../../scripts" && pwd)/install-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
state=$work/state bin=$work/bin
mkdir -p "$state" "$bin"
ln -s "$(command -v bash)" "$bin/bash"
ln -s "$(command -v env)" "$bin/env"
for t in mktemp rm; do ln -s "$(command -v $t)" "$bin/$t"; done

stub() { printf '#!%s\nstate=%q\n%s\n' "$(command -v bash)" "$state" "$2" >"$bin/$1"; chmod +x "$bin/$1"; }
stub id '[ "$1" = -u ] && echo "$(<"$state/uid")"'
stub dpkg-query 'shift 2; rc=0
installed=" $(<"$state/installed") "; installed=${installed//$'"'"'\n'"'"'/ }
for p in "$@"; do
  if [[ $installed == *" $p "* ]]; then echo "$p install ok installed"
  else echo "dpkg-query: no packages found matching $p" >&2; rc=1; fi
done; exit $rc'
stub dpkg 'echo "dpkg $*" >>"$state/log"
case $1 in --audit) [ ! -s "$state/audit" ] || echo "half-configured: x" ;;
  --configure) : >"$state/audit" ;; esac'
stub apt-get 'echo "apt-get $*" >>"$state/log"
[ "${DEBIAN_FRONTEND:-}" = noninteractive ] || { echo "interactive apt" >&2; exit 3; }
case $1 in
  update) [ ! -f "$state/broken-list" ] || { echo "E: Malformed entry 1 in list file" >&2; exit 100; } ;;
  install) n=0; for a in "$@"; do
      case $a in install|-*) continue ;; esac
      [ ! -f "$state/cut-after-2" ] || [ $n -lt 2 ] || { echo "E: Failed to fetch $a" >&2; exit 100; }
      [ ! -f "$state/broken-list" ] || { echo "E: Unable to locate package $a" >&2; exit 100; }
      echo "$a" >>"$state/installed"; n=$((n + 1)); done ;;
esac'
with_sudo() {
  stub sudo 'echo "sudo $*" >>"$state/log"
[ "$1" = -v ] && { [ ! -f "$state/sudo-refuses" ]; exit; }
exec "$@"'
}

fail() { echo "FAIL: $*"; echo "-- log:"; cat "$state/log" 2>/dev/null || true; exit 1; }
# Runs install-deps SETS...; its exit code goes to $rc, its standard error to $work/err.
deps() {
  rc=0
  PATH=$bin "$script" "$@" >"$work/out" 2>"$work/err" || rc=$?
}
apt_calls() { local n=0; [ ! -f "$state/log" ] || n=$(grep -c '^apt-get' "$state/log" || true); echo "$n"; }
fresh() { : >"$state/installed"; rm -f "$state/log" "$state/audit" "$state/broken-list" "$state/cut-after-2" "$state/sudo-refuses" "$bin/sudo"; echo "$1" >"$state/uid"; }

# A normal user without sudo: two lines, Portuguese then English, naming the command to
# run as root, and no package command run.
fresh 1000
deps run
[ $rc -ne 0 ] || fail "no sudo: exit 0"
[ "$(wc -l <"$work/err")" -eq 2 ] || fail "no sudo: not two lines: $(cat "$work/err")"
grep -q "^install-deps: faltam [0-9]* pacotes e não há sudo; como root, rode: $script run$" "$work/err" ||
  fail "no sudo: Portuguese line: $(cat "$work/err")"
sed -n 2p "$work/err" | grep -q "^install-deps: [0-9]* packages are missing and there is no sudo; as root, run: $script run$" ||
  fail "no sudo: English line: $(cat "$work/err")"
[ "$(apt_calls)" = 0 ] && [ ! -s "$state/installed" ] || fail "no sudo: apt-get was run"

# sudo that refuses this user: the same, after asking sudo alone.
fresh 1000; with_sudo; touch "$state/sudo-refuses"
deps run test
[ $rc -ne 0 ] && [ "$(wc -l <"$work/err")" -eq 2 ] || fail "sudo refuses: rc=$rc $(cat "$work/err")"
grep -q "sudo refused; as root, run: $script run test$" "$work/err" || fail "sudo refuses: $(cat "$work/err")"
[ "$(apt_calls)" = 0 ] || fail "sudo refuses: apt-get was run"

# Allowed through sudo: every package of the sets named, through sudo, non-interactive.
fresh 1000; with_sudo
deps run
[ $rc -eq 0 ] || fail "sudo: rc=$rc $(cat "$work/err")"
grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install' "$state/log" || fail "sudo: install not through sudo"
grep -qx cmake "$state/installed" && ! grep -qx libgtest-dev "$state/installed" || fail "sudo: run set"
deps run
[ $rc -eq 0 ] && [ "$(apt_calls)" = 2 ] || fail "sudo: a second run did more than nothing"

# Root with a broken package list: stops showing apt's error and naming the list; once
# fixed, installs it all.
fresh 0
touch "$state/broken-list"
deps run fuzz
[ $rc -ne 0 ] || fail "broken list: exit 0"
grep -q '^E: Malformed entry' "$work/err" || fail "broken list: apt's own error not shown: $(cat "$work/err")"
grep -q '^install-deps: a lista de pacotes não pôde ser atualizada' "$work/err" &&
  grep -q '^install-deps: the package list could not be updated' "$work/err" || fail "broken list: $(cat "$work/err")"
rm "$state/broken-list"
deps run fuzz
[ $rc -eq 0 ] && grep -qx clang "$state/installed" || fail "fixed list: rc=$rc $(cat "$work/err")"

# The download cut after two packages (no network), and dpkg left half way: the next run
# finishes dpkg first and installs only what is still missing.
fresh 0
touch "$state/cut-after-2"
deps run
[ $rc -ne 0 ] && grep -q '^install-deps: installing the packages failed' "$work/err" || fail "cut: rc=$rc $(cat "$work/err")"
[ "$(wc -l <"$state/installed")" = 2 ] || fail "cut: not two installed"
first_two=$(tr '\n' ' ' <"$state/installed")
rm "$state/cut-after-2"; echo x >"$state/audit"; : >"$state/log"
deps run
[ $rc -eq 0 ] || fail "resumed: rc=$rc $(cat "$work/err")"
grep -qx 'dpkg --configure -a' "$state/log" || fail "resumed: dpkg not finished first"
for p in $first_two; do
  ! grep '^apt-get install' "$state/log" | grep -qwF -- "$p" || fail "resumed: $p installed again"
done

# Nothing missing: nothing run, even for a normal user without sudo.
echo 1000 >"$state/uid"; rm -f "$bin/sudo"; : >"$state/log"
deps run
[ $rc -eq 0 ] && [ ! -s "$work/err" ] && [ ! -s "$state/log" ] || fail "complete: rc=$rc $(cat "$work/err")"

# A set that does not exist.
deps run tests
[ $rc -eq 2 ] && grep -q 'unknown set: tests' "$work/err" || fail "unknown set: rc=$rc"
echo "install-deps: all cases passed"
