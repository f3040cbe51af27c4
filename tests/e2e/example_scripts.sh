#!/usr/bin/env bash
# The example scripts of the family root's script folder, converted together by tradex as
# a user would on the first day; each program then runs with keys typed, and what it
# showed and said is checked.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
[ "$(cd "$build/root/palmir/scripts" && echo *)" = 'arquivos.cmd calculadora.cmd menu.cmd saudacao.cmd' ]

printf 'c:\\palmir\\scripts\\*.cmd\n\n' | ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null \
  timeout 120 "$build/bin/tradex" >out
grep -qx 'Arquivos compilados: 4.' out || { cat out comp.log; exit 1; }

# run PROGRAM KEYS [FOLDER]: KEYS holds printf escapes; leaves the final screen and the
# texts spoken.
run() {
  printf "$2" | ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN="$work/screen" \
    ROTEIRAL_SPEECH_LOG="$work/speech" timeout 60 "${3:-./}$1.exe" >/dev/null
  grep '^text ' "$work/speech" | cut -c6- >"$work/said"
}
expect_screen() { diff -u - "$work/screen" || { echo "screen of $1"; exit 1; }; }
expect_said() { diff -u - "$work/said" || { echo "speech of $1"; exit 1; }; }

# The greeting asks again until a name comes, and each letter typed is heard.
run saudacao '\n   \nAna Maria\n'
expect_screen saudacao <<'TXT'
Olá! Como você se chama?

Não ouvi nenhum nome. Digite o seu nome e aperte Enter.

Não ouvi nenhum nome. Digite o seu nome e aperte Enter.
Ana Maria
Muito prazer, Ana Maria!
O seu nome tem 9 caracteres.
Fim do script
TXT
grep -qx 'char 65' speech && grep -qx 'char 77' speech
grep -qxF 'Muito prazer, Ana Maria!' said

# The calculator: results, the whole division, and every kind of refusal.
run calculadora '12 + 5\n-7 / 2\n9999 * 9999\n-12 - -5\n7 / -0\n12345 + 1\n3 x 4\n1 + 2 + 3\nabc\n\n'
expect_said calculadora <<'TXT'
Calculadora. Digite uma conta com espaços, como 12 + 5.
As operações são + - * e /. Só Enter termina.
Conta:
12 + 5 = 17
Conta:
-7 / 2 = -3, resto -1
Conta:
9999 * 9999 = 99980001
Conta:
-12 - -5 = -7
Conta:
Não existe divisão por zero.
Conta:
Use números inteiros de até quatro algarismos, como 12 + 5.
Conta:
A operação é + - * ou /, entre espaços.
Conta:
Uma conta de cada vez, como 12 + 5.
Conta:
Use números inteiros de até quatro algarismos, como 12 + 5.
Conta:
Até a próxima conta!
Fim do script
TXT

# The file lister, in a folder of its own: hidden files and folders are not listed.
mkdir pasta && cd pasta
: >b.txt; : >a.TXT; : >notas.doc; : >.oculto.txt; mkdir sub
here=$(pwd -P)
for case in '\n|a.TXT b.txt notas.doc 3 arquivos.' '*.txt\n|a.TXT b.txt 2 arquivos.' \
  'NOTAS.*\n|notas.doc Um arquivo.' '*.xyz\n|Nenhum arquivo combina com *.xyz.'; do
  run arquivos "${case%%|*}" ../
  [ "$(sed -n 1p ../screen)" = "Pasta atual: $here" ] || { cat ../screen; exit 1; }
  got=$(sed -n '4,$p' ../screen | grep -v '^Fim do script$' | tr '\n' ' ')
  [ "$got" = "${case#*|} " ] || { echo "arquivos with ${case%%|*}: $got"; exit 1; }
done
cd ..

# The menu: each choice, a letter that only redraws it, and leaving by its last item;
# the next menu starts on the item chosen before.
run menu '\rx\e[B\r \e[B\rxq\e[B\r'
expect_screen menu <<'TXT'
Menu. Setas para cima e para baixo, Enter escolhe, Esc sai.






Até logo!
Fim do script
TXT
pattern='^Menu\. .*
Que horas são
São [0-2][0-9]:[0-5][0-9]\.
Aperte uma tecla para voltar ao menu\.
Menu\. .*
Que horas são
Que dia é hoje
Hoje é [A-Z][a-zçá-]+, [0-3][0-9]/[01][0-9]/20[0-9][0-9]\.
Aperte uma tecla para voltar ao menu\.
Menu\. .*
Que dia é hoje
Cara ou coroa
Deu (cara|coroa)\.
Aperte uma tecla para voltar ao menu\.
Menu\. .*
Cara ou coroa
Menu\. .*
Cara ou coroa
Sair
Até logo!
Fim do script$'
python3 -c 'import re,sys; sys.exit(0 if re.fullmatch(sys.argv[1], open(sys.argv[2]).read().rstrip("\n")) else 1)' \
  "$pattern" said || { cat said; exit 1; }
run menu '\e\e'
tail -2 said | diff -u <(printf 'Até logo!\nFim do script\n') -
