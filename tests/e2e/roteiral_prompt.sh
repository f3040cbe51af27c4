#!/usr/bin/env bash
# roteiral with no file asks for one with the spoken line editor; a missing file is said
# with its name and ends with 1; an empty answer runs nothing; a name without .cmd is found.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() {
  ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN="$work/screen" ROTEIRAL_SPEECH_LOG="$work/speech" \
    timeout 20 "$build/bin/roteiral" "$@" >/dev/null
}
code() { set +e; "$@"; echo $? >"$work/code"; set -e; }

printf 'nada.cmd\n' | code run
[ "$(cat code)" = 1 ]
diff -u <(printf 'Nome do arquivo .CMD a executar: nada.cmd\nArquivo .CMD inexistente: nada.cmd\n') screen
# Every key typed at the question is heard, and the name once more in the message.
grep -v '^phonetic' speech | diff -u - <(printf '%s\n' 'text Nome do arquivo .CMD a executar: ' \
  'char 110' 'char 97' 'char 100' 'char 97' 'char 46' 'char 99' 'char 109' 'char 100' \
  'text Arquivo .CMD inexistente' 'char 46' 'text nada.cmd' 'char 46')

printf 'escreve "dentro"\r\ntermina mudo\r\n' >Teste.cmd
printf 'teste\n' | run
diff -u <(printf 'Nome do arquivo .CMD a executar: teste\ndentro\n') screen

# Esc at the question erases what was typed: nothing is run, and that is said.
for keys in '\n' 'teste\e\e'; do
  printf "$keys" | run
  diff -u <(printf 'Nome do arquivo .CMD a executar:\nNenhum roteiro executado.\n') screen
  grep -qx 'text Nenhum roteiro executado.' speech
done

run TESTE.CMD </dev/null
diff -u <(printf 'dentro\n') screen

code run ausente.cmd </dev/null
[ "$(cat code)" = 1 ]
diff -u <(printf 'Arquivo .CMD inexistente: ausente.cmd\n') screen
