#!/usr/bin/env bash
# Under an address-space limit, memory that cannot be had fails the statement that asked
# for it: the run ends with its execution-error report, not with an abort.
set -euo pipefail
build=$(cd "$1" && pwd)
if ldd "$build/bin/roteiral" | grep -q libasan; then
  echo "skipped: the sanitizer's runtime reserves more address space than any limit leaves"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%s\r\n' 'seja a "0123456789abcdef"' 'repete r 22' 'concatena a a' 'fim repete' 'seja $n 0' \
  '@copia' 'soma $n 1' 'seja $s "seja $v"' 'concatena $s $n' 'concatena $s " a"' 'escreve mudo "copia "$n' \
  'cmd $s' 'desvia @copia' >cresce.cmd
set +e
(ulimit -v 700000 && ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN="$work/screen" \
  timeout 60 "$build/bin/roteiral" cresce.cmd </dev/null >/dev/null 2>err)
code=$?
set -e
[ "$code" = 0 ] || { echo "exit code $code"; cat err; exit 1; }
[ "$(tail -1 screen)" = "Erro de execução na linha 12" ] || { cat screen; exit 1; }
# It stopped for want of memory, well before the 1 GiB the values may hold together.
[ "$(grep '^copia' screen | tail -1)" != "copia 15" ] || { cat screen; exit 1; }
[ ! -s err ] || { cat err; exit 1; }
