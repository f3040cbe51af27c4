#!/usr/bin/env bash
# roteiral and tradex introduce themselves. --help prints the usage and speaks it, and
# runs nothing whatever comes with it; --version prints the project's version; an unknown
# option is said in one line on standard error, followed by the usage, and ends with 2.
# None of them opens the console the environment asks for. After the script's name,
# options belong to the script.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
version=$(sed -n 's/^project(roteiral VERSION \([0-9.]*\) .*/\1/p' "$here/../../CMakeLists.txt")
[ -n "$version" ]

# run KEYS PROGRAM ARGS...: out, err, said (the texts spoken) and code are left in files.
run() {
  local keys=$1 program=$2
  shift 2
  set +e
  printf "$keys" | env -u DISPLAY -u WAYLAND_DISPLAY ROTEIRAL_CONSOLE=window ROTEIRAL_AUDIO=null \
    ROTEIRAL_SPEECH_LOG="$work/speech" timeout 20 "$build/bin/$program" "$@" >out 2>err
  echo $? >code
  set -e
  grep '^text ' speech | cut -c6- >said || true
}
fail() { echo "$*"; for f in code out err said; do echo "--- $f"; cat "$f"; done; exit 1; }

for program in roteiral tradex; do
  run '' "$program" --help -z x.cmd --version
  [ "$(cat code)" = 0 ] && [ ! -s err ] || fail "$program --help"
  head -1 out | grep -q "^Uso: $program " || fail "$program --help: no usage"
  grep -qx -- '--help: mostra e fala este texto.' out || fail "$program --help"
  diff -u out said || fail "$program --help: not all spoken"
  cp out usage

  # A key typed silences what is left; everything is still printed.
  run 'x' "$program" --help
  cmp out usage && [ ! -s said ] || fail "$program --help with a key"

  run '' "$program" --version x.cmd
  [ "$(cat code)" = 0 ] && [ "$(cat out)" = "$program $version" ] && [ ! -s err ] || fail "$program --version"
  diff -u out said || fail "$program --version: not spoken"

  run 'x' "$program" -z --verbose
  [ "$(cat code)" = 2 ] && [ ! -s out ] || fail "$program -z"
  [ "$(head -1 err)" = "$program: opção desconhecida: -z" ] || fail "$program -z: first line"
  tail -n +2 err | cmp - usage || fail "$program -z: the usage"
done

# After the script's name every argument is the script's; "--" lets a name start with "-".
printf 'seja p params\r\nescreve "[" p "]"\r\n' >-p.cmd
run '' roteiral -- -p.cmd --help -z
[ "$(cat code)" = 0 ] && grep -qx '\[2 --help -z\]' out || fail 'roteiral -- -p.cmd --help -z'
