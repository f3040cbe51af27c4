#!/usr/bin/env bash
# tradex in headless mode: its title line, the question, the answer, and BUSCA's existence
# test finding no such script.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
out=$(printf 'exemplo.cmd\n' | ROTEIRAL_CONSOLE=headless ROTEIRAL_SCREEN="$work/screen" \
  ROTEIRAL_SPEECH_LOG="$work/speech" timeout 20 "$build/bin/tradex")
expected='Conversor de scripts em cmd para arquivos .exe
Nome do arquivo cmd:
exemplo.cmd
Arquivo cmd não existe.
Fim do programa.'
[ "$out" = "$expected" ] || { echo "stdout:"; echo "$out"; exit 1; }
diff -u <(printf '%s\n' "$expected") "$work/screen"
grep -qx 'text Conversor de scripts em cmd para arquivos .exe' "$work/speech"
grep -qx 'text Arquivo cmd não existe.' "$work/speech"

# An empty first answer (Enter, or Esc, which erases what was typed) converts nothing and
# says so; after a round that converted, an empty answer ends without a word
# (converter_single.sh).
for keys in '\n' 'exemplo\e\e'; do
  printf "$keys" | ROTEIRAL_CONSOLE=headless ROTEIRAL_SCREEN="$work/screen" \
    ROTEIRAL_SPEECH_LOG="$work/speech" timeout 20 "$build/bin/tradex" >/dev/null
  printf 'Conversor de scripts em cmd para arquivos .exe\nNome do arquivo cmd:\n\nNenhum arquivo convertido.\n' |
    diff -u - "$work/screen"
  grep -qx 'text Nenhum arquivo convertido.' "$work/speech"
done
