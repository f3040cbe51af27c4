#!/usr/bin/env bash
# Every character 128-255 written by a script, one at a time, read back from the speech log.
# The built-in voice of the family root: each is named by a letter wave that exists, read
# as letters, or deliberately a blank. The engine path (espeak-ng): each reaches the engine
# unchanged. A long run of dashes is said once with its count on both paths.
set -uo pipefail
build=$(cd "${1:?build directory}" && pwd)
root=${ROTEIRAL_ROOT:-$build/root}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p root/windows
for d in "$root"/*; do [ "$(basename "$d")" = windows ] || ln -s "$d" root/; done
cp "$root/windows/REGISTRO.INI" root/windows/
cat >s.cmd <<'CMD'
seja n 128
enquanto n < 256
  seja $k "#"
  concatena $k n
  seja $c chr $k
  escreve $c
  soma n 1
fim enquanto
escreve "----------------------------------------"
termina mudo
CMD
fail=0

run() {  # SAPI value, TIPOSAPI, log file
  sed -e "s/^SAPI=.*/SAPI=$1/" "$root/windows/ZUNAPE.INI" >root/windows/ZUNAPE.INI
  printf '\r\n[SERVFALA]\r\nTIPOSAPI=%s\r\n' "$2" >>root/windows/ZUNAPE.INI
  ROTEIRAL_ROOT="$work/root" ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SPEECH_LOG="$3" \
    timeout 120 "$build/bin/roteiral" s.cmd </dev/null >out 2>err
  local code=$?
  if [ "$code" != 0 ]; then echo "exit $code"; cat out err; fail=1; fi
}

run N 0 builtin.log
run S 5 engine.log
python3 - builtin.log engine.log <<'PY' || fail=1
import sys
empty = {0x81, 0x8D, 0x8F, 0x90, 0x9D}
blanks = empty | {0xA0, 0xAD}

def blocks(path):
    """The events after each text line, by text."""
    out, cur = [], None
    for line in open(path, encoding='utf-8').read().split('\n'):
        if line.startswith('text '):
            cur = [line[5:], []]
            out.append(cur)
        elif cur is not None and line:
            cur[1].append(line)
    return out

bad = []
got = blocks(sys.argv[1])
if len(got) != 129:
    sys.exit('built-in path: %d texts, 129 expected' % len(got))
for code, (text, events) in zip(range(128, 256), got):
    ch = bytes([code]).decode('cp1252') if code not in empty else None
    missing = [e for e in events if e.startswith('missing')]
    phon = [e[9:] for e in events if e.startswith('phonetic ')]
    if missing:
        bad.append('%d: %s' % (code, missing))
    elif code in blanks:
        if phon:
            bad.append('%d should be silent: %s' % (code, phon))
    elif not phon or any(c in ''.join(phon) for c in '\x01'):
        bad.append('%d is silent or unnamed: %s' % (code, events))
    elif '_' in ''.join(phon) and phon != ['[ /_%s]' % ch]:
        bad.append('%d is not named by its own wave: %s' % (code, phon))
run_text, run_events = got[128]
if run_events[:2] != ['fragment _quarent', 'phonetic [ t/r/A/ s/u/s]']:
    bad.append('forty dashes: %s' % run_events[:5])

engine = [l[7:] for l in open(sys.argv[2], encoding='utf-8').read().split('\n') if l.startswith('engine ')]
want = [bytes([c]).decode('cp1252', errors='replace') if c not in empty else chr(c) for c in range(128, 256)]
want.append(' 40 traços ')
if engine != want:
    diff = [(i + 128, a, b) for i, (a, b) in enumerate(zip(engine, want)) if a != b]
    bad.append('engine path: %d texts, %d expected; differing: %s' % (len(engine), len(want), diff[:10]))
for b in bad:
    print(b)
print('built-in path: %d characters checked; engine path: %d texts' % (len(got) - 1, len(engine)))
sys.exit(1 if bad else 0)
PY
exit $fail
