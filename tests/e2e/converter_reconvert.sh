#!/usr/bin/env bash
# Converting a script again: a compile that fails leaves the program made before byte for
# byte (and says it failed), a good one replaces it; nothing is left beside it either way.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert() { printf '%s\n\n' "$1" | ROTEIRAL_CONSOLE=headless timeout 60 "$build/bin/tradex" >out; }
runs() { ROTEIRAL_CONSOLE=headless ROTEIRAL_SCREEN="$work/screen" timeout 20 ./prog.exe </dev/null >/dev/null; }

printf 'escreve "primeira"\r\n' >prog.cmd
convert prog.cmd
grep -q 'Executável gerado com sucesso!' out || { cat out; exit 1; }
cp prog.exe antes.exe

# An empty script gives a program source the compiler refuses.
: >prog.cmd
convert prog.cmd
grep -q 'Erro ao gerar o executável.' out || { cat out; exit 1; }
grep -q 'Arquivos não compilados: 1.' out
cmp prog.exe antes.exe
[ ! -e prog.exe.anterior ]
runs && grep -qx primeira screen

# The same in the wildcard mode, with a second script that compiles.
printf 'escreve "outro"\r\n' >outro.cmd
convert '*.cmd'
grep -q 'Arquivos compilados: 1.' out && grep -q 'Arquivos não compilados: 1.' out || { cat out; exit 1; }
cmp prog.exe antes.exe
[ -x outro.exe ] && [ ! -e prog.exe.anterior ] && [ ! -e outro.exe.anterior ]

printf 'escreve "segunda"\r\n' >prog.cmd
convert prog.cmd
grep -q 'Executável gerado com sucesso!' out || { cat out; exit 1; }
! cmp -s prog.exe antes.exe
[ ! -e prog.exe.anterior ]
runs && grep -qx segunda screen

# A backup left by a conversion that was cut off is given back when the program is missing.
mv prog.exe prog.exe.anterior
: >prog.cmd
convert prog.cmd
grep -q 'Erro ao gerar o executável.' out
[ -x prog.exe ] && [ ! -e prog.exe.anterior ]
runs && grep -qx segunda screen
