#!/usr/bin/env bash
# The silence key through a real sound server. A script speaks a long text, then asks a
# question and reads a line. The silence key (Ctrl+Space: the NUL byte on standard input)
# two seconds into the text ends it at once, yet the question is heard in full and LE gets
# only what is typed afterwards. An ordinary key in its place keeps the type-ahead
# behaviour: it cuts the question too, and LE reads it. A quit signal during the speech
# ends the program with 255 and the sound with it.
source "$(dirname "$0")/pulse_common.bash" "$1"

mkdir -p "$work/root/windows"
ln -s "$root/palmir" "$work/root/palmir"
sed -e "s/^SAPI=.*/SAPI=N/" "$root/windows/ZUNAPE.INI" >"$work/root/windows/ZUNAPE.INI"
cd "$work"
text='O rato roeu a roupa do rei de Roma, e a rainha ficou muito brava com ele. Depois de tr\xeas dias, todos voltaram para casa contentes com a festa da cidade, e as crian\xe7as brincaram no jardim at\xe9 a noite chegar.'
printf "escreve \"$text\"\r\nescreve \"Qual o seu nome?\"\r\nle \$x\r\nescreve \"lido:\" \$x\r\ntermina mudo\r\n" >ask.cmd

status=0
# run NAME KEY [SIGNAL]: the key (hex) is typed 2 s after the first sound, "ana" and Enter
# 5 s later; with SIGNAL the program gets that signal instead of the key.
run() {
  local name=$1 key=$2 sig=${3:-}
  record_start "$name"
  python3 - "$name.env" "$name.key" "$key" "$sig" "$name.pid" <<'PY' |
import os, signal, sys, time
env, keyfile, key, sig, pidfile = sys.argv[1:6]
until = time.time() + 20
heard = False
while time.time() < until and not heard:
    try:
        heard = any(int(l.split()[1]) > 300 for l in open(env) if len(l.split()) == 2)
    except OSError:
        pass
    time.sleep(0.02)
time.sleep(2.0)
open(keyfile, 'w').write('%.6f\n' % time.time())
if sig:
    os.kill(int(open(pidfile).read()), getattr(signal, 'SIG' + sig))
else:
    sys.stdout.buffer.write(bytes.fromhex(key))
    sys.stdout.flush()
time.sleep(5)
try:
    sys.stdout.write('ana\r')
    sys.stdout.flush()
except BrokenPipeError:  # the program was stopped
    pass
time.sleep(2)
PY
    ROTEIRAL_ROOT="$work/root" ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=device ROTEIRAL_SPEECH_LOG="$name.log" \
      ROTEIRAL_SCREEN="$name.screen" sh -c 'echo $$ >"$0"; exec timeout 60 "$1" ask.cmd' "$name.pid" "$build/bin/roteiral" \
      >"$name.out" 2>&1
  code=$?
  record_stop
}

# check NAME: prints what happened after the key, from the recording and the speech log.
report() {
  python3 - "$1.env" "$(cat "$1.key")" "$1.log" <<'PY'
import sys
env, key, log = sys.argv[1], float(sys.argv[2]), sys.argv[3]
stamps = [(float(t), int(p)) for t, p in (l.split() for l in open(env) if len(l.split()) == 2)]
loud = [t for t, p in stamps if p > 300]
after = [t - key for t in loud if t > key]
events = [l.rstrip('\n') for l in open(log, encoding='utf-8') if not l.startswith('missing ')]
q = next(i for i, e in enumerate(events) if e.startswith('text Qual'))
print('sound %.2f s after the key; question: %s' % (max(after) if after else 0.0, ' | '.join(events[q:q + 3])))
PY
}

run silence 00
report silence
grep -qx 'lido:ana' silence.screen || { echo "silence: LE read $(grep lido silence.screen)"; status=1; }
# The long text was cut (it stopped within its first phrases), the question was said to
# its end (the question mark's letter after the words), and sounded for more than a second.
python3 - silence.log silence.env "$(cat silence.key)" <<'PY' || status=1
import sys
events = [l.rstrip('\n') for l in open(sys.argv[1], encoding='utf-8') if not l.startswith('missing ')]
q = next(i for i, e in enumerate(events) if e.startswith('text Qual'))
# Said whole, the text is five phrases (it breaks at commas and full stops).
if sum(e.startswith('phonetic') for e in events[:q]) >= 5 or 'stop' not in events[:q]:
    sys.exit('silence: the long text was not cut: %s' % events[:q])
if not any(e.startswith('phonetic') for e in events[q:]) or 'char 63' not in events[q:]:
    sys.exit('silence: the question was not said in full: %s' % events[q:])
key = float(sys.argv[3])
loud = [float(t) for t, p in (l.split() for l in open(sys.argv[2]) if len(l.split()) == 2) if int(p) > 300]
if not loud or max(loud) - key < 1.0:
    sys.exit('silence: the question was not heard')
PY

run key 7a
report key
grep -qx 'lido:zana' key.screen || { echo "key: LE read $(grep lido key.screen)"; status=1; }
# Type-ahead: the key stays for LE and the question is cut before a word of it.
python3 - key.log <<'PY' || status=1
import sys
events = [l.rstrip('\n') for l in open(sys.argv[1], encoding='utf-8') if not l.startswith('missing ')]
q = next(i for i, e in enumerate(events) if e.startswith('text Qual'))
if any(e.startswith('phonetic') for e in events[q:q + 2]):
    sys.exit('key: the question was spoken over a key typed ahead: %s' % events[q:])
PY

run term "" TERM
if [ "$code" != 255 ]; then echo "SIGTERM during speech: exit $code"; status=1; fi
python3 - term.env "$(cat term.key)" <<'PY' || status=1
import sys
key = float(sys.argv[2])
loud = [float(t) for t, p in (l.split() for l in open(sys.argv[1]) if len(l.split()) == 2) if int(p) > 300]
late = [t - key for t in loud if t > key + 1.0]
print('SIGTERM during speech: last sound %.2f s after it' % (max(loud) - key))
if late:
    sys.exit('the sound went on after the program was stopped')
PY
exit $status
