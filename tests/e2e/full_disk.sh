#!/usr/bin/env bash
# Writing on a full disk: dcc32's program, the converter's program source and log, a
# download, and the personal copy of the profile. Each write fails as it says it does, the files the user had
# stay byte for byte, and nothing half-written is left to be taken for a good one.
# It runs in a mount namespace of its own, on a tmpfs it mounts; where that is not
# allowed it says why and is skipped.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ROTEIRAL_OWN_MOUNTS:-}" ]; then
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace of our own can be made here (needs root or CAP_SYS_ADMIN)"
    exit 77
  fi
  exec env ROTEIRAL_OWN_MOUNTS=1 unshare -m --propagation private bash "$0" "$@"
fi
work=$(mktemp -d)
disk="$work/disk"
mkdir "$disk"
server=
trap '[ -n "$server" ] && kill "$server"; umount -l "$disk" "$work/ro" 2>/dev/null || true; rm -rf "$work"' EXIT
# Room for the old program and the new one beside it while the disk is not full.
size_mb=$(( $(stat -c %s "$build/libexec/rlstub") * 3 / 1048576 + 16 ))
if ! mount -t tmpfs -o "size=${size_mb}m" tmpfs "$disk"; then
  echo "skipped: a tmpfs cannot be mounted here"
  exit 77
fi
fill() { cat /dev/zero >"$disk/.fill" 2>/dev/null || true; }
room() { rm -f "$disk/.fill"; }
headless() { env ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null "$@"; }

# The converter makes a first program while there is room.
cd "$disk"
printf 'escreve "antes"\r\n' >prog.cmd
printf 'prog.cmd\n\n' | headless timeout 60 "$build/bin/tradex" >"$work/out"
grep -q 'Executável gerado com sucesso!' "$work/out"
rm prog.dpr
cp prog.exe "$work/prog.exe.kept"
printf 'registro de antes\r\n' >>comp.log
cp comp.log "$work/comp.log.kept"

# Full: the source cannot be written whole, the compiler refuses it, the program stays.
printf 'escreve "depois"\r\n' >prog.cmd
fill
printf 'prog.cmd\n\n' | headless timeout 60 "$build/bin/tradex" >"$work/out"
grep -q 'Erro ao gerar o executável.' "$work/out" || { cat "$work/out"; exit 1; }
cmp prog.exe "$work/prog.exe.kept"
# The log keeps what it had; the compiler's lines are added where they fit.
head -c "$(stat -c %s "$work/comp.log.kept")" comp.log | cmp - "$work/comp.log.kept"
[ -z "$(ls -A | grep -v -x -e .fill -e prog.cmd -e prog.exe -e prog.dpr -e comp.log)" ] || { ls -A; exit 1; }

# dcc32 alone on a whole source: the new program cannot be stored, the old one stays.
room
printf 'prog.cmd\n\n' | headless timeout 60 "$build/bin/tradex" >"$work/out"
cp prog.exe "$work/prog.exe.kept"
fill
if "$build/libexec/dcc32" prog.dpr >"$work/log"; then echo "dcc32 wrote a program on a full disk"; exit 1; fi
grep -q "^Fatal: Could not create output file 'prog.exe'" "$work/log"
cmp prog.exe "$work/prog.exe.kept"
[ -z "$(ls -A | grep '^\.dcc32-')" ]
room
headless ROTEIRAL_SCREEN="$work/screen" timeout 20 ./prog.exe </dev/null >/dev/null
grep -qx depois "$work/screen"

# The personal copy of a profile the user cannot change: on a full disk none is made and
# the installed profile is used; with room it is made.
mkdir "$work/ro"
cp -r "$build/root/." "$work/ro/"
mount --bind "$work/ro" "$work/ro" && mount -o remount,bind,ro "$work/ro"
printf 'escreve "perfil"\r\n' >"$work/perfil.cmd"
fill
XDG_CONFIG_HOME="$disk/config" ROTEIRAL_ROOT="$work/ro" ROTEIRAL_SCREEN="$work/screen" \
  headless timeout 20 "$build/bin/roteiral" "$work/perfil.cmd" </dev/null >/dev/null
grep -qx perfil "$work/screen"
[ -z "$(ls -A "$disk/config/roteiral" 2>/dev/null)" ] || { ls -la "$disk/config/roteiral"; exit 1; }
room
XDG_CONFIG_HOME="$disk/config" ROTEIRAL_ROOT="$work/ro" ROTEIRAL_SCREEN="$work/screen" \
  headless timeout 20 "$build/bin/roteiral" "$work/perfil.cmd" </dev/null >/dev/null
cmp "$disk/config/roteiral/ZUNAPE.INI" "$work/ro/windows/ZUNAPE.INI"

# A download on a full disk: the whole reply cannot be stored, the file the user had stays
# as it was, the variable says 1 and no part of the reply is left beside it.
python3 "$here/net_server.py" http "$work/requests.log" >"$work/port" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
printf 'o que o usuario tinha' >"$disk/baixado.bin"
cp "$disk/baixado.bin" "$work/baixado.kept"
printf 'trazdarede "http://127.0.0.1:%s/inteiro" "%s" "0" "" v\r\nescreve "resultado "v\r\n' \
  "$(head -1 "$work/port")" "$disk/baixado.bin" >"$work/baixa.cmd"
fill
headless ROTEIRAL_SCREEN="$work/screen" timeout 30 "$build/bin/roteiral" "$work/baixa.cmd" </dev/null >/dev/null
grep -qx 'resultado 1' "$work/screen" || { cat "$work/screen"; exit 1; }
cmp "$disk/baixado.bin" "$work/baixado.kept"
[ -z "$(ls -A "$disk" | grep '^baixado\.bin\.')" ] || { ls -A "$disk"; exit 1; }
room
headless ROTEIRAL_SCREEN="$work/screen" timeout 30 "$build/bin/roteiral" "$work/baixa.cmd" </dev/null >/dev/null
grep -qx 'resultado 0' "$work/screen"
[ "$(stat -c %s "$disk/baixado.bin")" = 20000 ]
