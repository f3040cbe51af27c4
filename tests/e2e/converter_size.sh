#!/usr/bin/env bash
# A converted two-line script is under 2 MB and runs: the stub every program carries has no
# symbol table and no debug information. Sanitizer builds keep theirs and are not measured.
set -euo pipefail
build=$(cd "$1" && pwd)
if grep -qE '^ROTEIRAL_(SANITIZE|FUZZ):BOOL=ON$' "$build/CMakeCache.txt"; then
  echo "skipped: a sanitizer build keeps its symbols"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

if readelf -S --wide "$build/libexec/rlstub" | grep -E ' \.(symtab|debug_[a-z]+) '; then
  fail "the stub keeps the sections above"
fi
printf 'escreve "um"\r\nescreve "dois"\r\n' >dois.cmd
printf 'dois.cmd\n\n' | ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null timeout 60 "$build/bin/tradex" >/dev/null
size=$(stat -c %s dois.exe)
[ "$size" -lt 2000000 ] || fail "dois.exe has $size bytes"
ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN="$work/screen" timeout 60 ./dois.exe </dev/null >/dev/null
diff -u <(printf 'um\ndois\n') <(head -2 "$work/screen")
echo "dois.exe: $size bytes"
