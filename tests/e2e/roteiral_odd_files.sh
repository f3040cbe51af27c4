#!/usr/bin/env bash
# Names that are no script file: a folder (also beside the script of that name, and typed
# at the question), a FIFO, a device, a link loop. Each gets the runtime's own message and
# an orderly end; a script that removes its own file runs to its end; a profile of 100 MB
# is not read, and the program says so.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() { ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null timeout 20 "$build/bin/roteiral" "$@" 2>err; }

mkdir teste pasta
printf 'escreve "o script"\r\n' >teste.cmd
[ "$(run teste </dev/null)" = "$(printf 'o script\nFim do script')" ]
mkfifo fila.cmd
ln -s volta1 volta2 && ln -s volta2 volta1
for name in pasta fila.cmd /dev/zero volta1; do
  rc=0; out=$(run "$name" </dev/null) || rc=$?
  [ "$rc" = 1 ] || { echo "$name: exit $rc"; exit 1; }
  [ "$out" = "Arquivo .CMD inexistente: $name" ] || { echo "$name: $out"; exit 1; }
  [ ! -s err ] || { echo "$name:"; cat err; exit 1; }
done
out=$(printf 'pasta\n' | run) && exit 1
[ "$out" = "$(printf 'Nome do arquivo .CMD a executar: pasta\nArquivo .CMD inexistente: pasta')" ] || { echo "$out"; exit 1; }

printf 'remove "sai.cmd"\r\nescreve "ainda aqui"\r\n' >sai.cmd
[ "$(run sai.cmd </dev/null)" = "$(printf 'ainda aqui\nFim do script')" ]
[ ! -e sai.cmd ]

# A profile of 100 MB (its own keys, then comment lines) is not read: the program says so,
# and without the voice its keys name it says that too and ends.
cp -r "$build/root" raiz
{ cat "$build/root/windows/ZUNAPE.INI"; head -c 100000000 /dev/zero | tr '\0' ';'; } >raiz/windows/ZUNAPE.INI
printf 'escreve "perfil grande"\r\n' >grande.cmd
out=$(ROTEIRAL_ROOT="$work/raiz" run grande.cmd </dev/null)
[ "$out" = "$(printf 'Erro de inicializa\xc3\xa7\xc3\xa3o: 1\nBanco de dados de voz: ')" ] || { echo "$out"; exit 1; }
grep -q "^roteiral: perfil não lido (não é um arquivo comum de até 16 MiB): $work/raiz/windows/ZUNAPE.INI$" err
