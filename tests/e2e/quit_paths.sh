#!/usr/bin/env bash
# Every way out of a running script, headless: Ctrl+C (byte 3) and the quit signals stop a
# script that loops without ever waiting, with 255 in under a second; the lines a script
# wrote to a file stay whole, a quit arriving twice changes nothing; in the line editor only
# a second Ctrl+C within a second ends the program; SERVE and a download stop too, and the
# download's temporary file goes with them.
source "$(dirname "$0")/net_common.bash" "$1"

# start NAME SCRIPT: runs it in the background ($run is its process); its keys come from
# the fifo NAME.keys, held open on descriptor 7 so that the input does not end. A run
# that hangs is killed after 20 s.
start() {
  rm -f "$1.keys"
  mkfifo "$1.keys"
  ROTEIRAL_ROOT="$root" ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null \
    "$build/bin/roteiral" "$2" <"$1.keys" >"$1.out" 2>"$1.err" &
  run=$!
  exec 7>"$1.keys"
  ( sleep 20; kill -9 "$run" ) 2>/dev/null &
  watchdog=$!
  server_pids+=("$watchdog")
}
# ends NAME MAX_SECONDS: waits for the run; fails unless it ended with 255 within the time
# since `t0`.
ends() {
  local code=0
  wait "$run" || code=$?
  exec 7>&-
  kill "$watchdog" 2>/dev/null || true
  local took
  took=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  if [ "$code" != 255 ]; then echo "$1: exit $code, not 255"; cat "$1.err"; exit 1; fi
  if ! awk -v t="$took" -v m="$2" 'BEGIN { exit !(t < m) }'; then
    echo "$1: took $took s"; exit 1
  fi
  echo "$1: 255 after $took s"
}
now() { echo "$EPOCHREALTIME"; }
# Waits until the file exists and is not empty.
appears() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.05; done; echo "$1 never came"; exit 1; }

write_script loop.cmd 'seja i 0' '@l' 'soma i 1' 'desvia @l'
# Ctrl+C typed while the script loops.
start ctrlc loop.cmd
sleep 0.5
t0=$(now)
printf '\003' >&7
ends ctrlc 1
# Each quit signal, also while it loops.
for sig in TERM INT HUP; do
  start "sig$sig" loop.cmd
  sleep 0.5
  t0=$(now)
  kill -"$sig" "$run"
  ends "sig$sig" 1
done

# Lines written to a file slot stay whole, whatever comes in the middle of the writing:
# Ctrl+C, two quit signals at once, a quit between ABRE and FECHA.
write_script slot.cmd 'abre #1 "linhas.txt" &' 'seja i 0' '@l' 'soma i 1' \
  'escreve #1 "uma linha de texto, a de numero " i' 'desvia @l'
write_script reopen.cmd 'seja i 0' '@l' 'soma i 1' 'abre #2 "fecha.txt" &' \
  'escreve #2 "uma linha de texto, a de numero " i' 'fecha #2' 'desvia @l'
whole() {  # FILE: every line is whole and they count up from 1
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
lines = data.split(b'\r\n')
if lines[-1] != b'' or len(lines) < 2:
    sys.exit('%s: cut in the middle of a line: %r' % (sys.argv[1], data[-40:]))
for n, line in enumerate(lines[:-1], 1):
    if line != b'uma linha de texto, a de numero %d' % n:
        sys.exit('%s: line %d is %r' % (sys.argv[1], n, line))
print('%s: %d whole lines' % (sys.argv[1], len(lines) - 1))
PY
}
rm -f linhas.txt
start slotc slot.cmd
appears linhas.txt
sleep 0.3
t0=$(now)
printf '\003' >&7
ends slotc 1
whole linhas.txt
rm -f linhas.txt
start slott slot.cmd
appears linhas.txt
sleep 0.3
t0=$(now)
kill -TERM "$run"; kill -TERM "$run" 2>/dev/null || true
ends slott 1
whole linhas.txt
rm -f fecha.txt
start fecha reopen.cmd
appears fecha.txt
sleep 0.3
t0=$(now)
kill -HUP "$run"
ends fecha 1
whole fecha.txt

# In the line editor Ctrl+C is the copy key: one leaves LE waiting, two end the program.
write_script le.cmd 'le $x' 'escreve "lido " $x'
start le le.cmd
sleep 0.5
printf 'ab\003' >&7
sleep 1.5
kill -0 "$run" 2>/dev/null || { echo "one Ctrl+C ended the line editor"; exit 1; }
t0=$(now)
printf '\003\003' >&7
ends le 1

# SERVE waits for a client as long as it takes: a signal still ends it.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
write_script serve.cmd "serve #1 \"$port\"" 'escreve "veio"'
start serve serve.cmd
sleep 0.5
t0=$(now)
kill -TERM "$run"
ends serve 1

# A download the server stops sending half way: the temporary file beside the target is
# being written; a quit signal, or Ctrl+C, ends the program and removes it.
start_server hport http "$work/requests.log"
for how in signal ctrlc; do
  write_script "baixa$how.cmd" "trazdarede \"http://127.0.0.1:$hport/parado\" \"alvo$how.bin\" \"0\" \"\" v"
  start "baixa$how" "baixa$how.cmd"
  for _ in $(seq 100); do compgen -G "alvo$how.bin.*" >/dev/null && break; sleep 0.05; done
  compgen -G "alvo$how.bin.*" >/dev/null || { echo "the download did not start"; exit 1; }
  sleep 0.3
  t0=$(now)
  if [ "$how" = signal ]; then kill -TERM "$run"
  else printf '\003' >&7; fi
  ends "baixa$how" 1
  if compgen -G "alvo$how.bin*" >/dev/null; then echo "left behind: $(ls alvo$how.bin*)"; exit 1; fi
done
echo ok
