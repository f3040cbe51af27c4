#!/usr/bin/env bash
# The console's own keys in a terminal under tmux, read back from the speech log: Ctrl+]
# says the last line again and Ctrl+^ opens screen review in any key wait (Shift+Tab moves
# there, Esc goes back to the wait); Ctrl+Shift+F11 switches the braille keyboard; Ctrl+C
# stops a script that loops; a password shows nowhere on a terminal without colours.
set -u
build=$(cd "${1:?build directory}" && pwd)
roteiral="$build/bin/roteiral"
if [ ! -x "$roteiral" ] || ! command -v tmux >/dev/null; then
  echo "skipped: needs $roteiral and tmux"
  exit 0
fi
work=$(mktemp -d)
sock="roteiral-keys-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/root/windows"
cp "$(dirname "$0")/../../data/ZUNAPE.INI" "$work/root/windows/ZUNAPE.INI"
"$(dirname "$0")/../scripts/lay-voice" "$work/root"

fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -t k -p 2>/dev/null; cat "$work/log" 2>/dev/null; exit 1; }
pane() { tmux -L "$sock" capture-pane -t k -p; }
keys() { tmux -L "$sock" send-keys -t k "$@"; }
wait_pane() {  # pattern
  for _ in $(seq 1 50); do pane | grep -q -- "$1" && return 0; sleep 0.1; done
  return 1
}
wait_log() {  # count pattern: until the speech log has that many lines matching
  for _ in $(seq 1 50); do [ "$(grep -c -x -- "$2" "$work/log" 2>/dev/null)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
run() {  # script [environment...]: a fresh session running it; EXIT=code shown at its end
  tmux -L "$sock" kill-session -t k 2>/dev/null
  rm -f "$work/log"
  local script=$1
  shift
  cat >"$work/run.sh" <<RUN
#!/usr/bin/env bash
cd "$work"
env ROTEIRAL_ROOT="$work/root" ROTEIRAL_CONSOLE=terminal ROTEIRAL_AUDIO=null ROTEIRAL_SPEECH_LOG="$work/log" \
  TERM=tmux-256color $* "$roteiral" $script
echo "EXIT=\$?"
sleep 60
RUN
  chmod +x "$work/run.sh"
  for _ in 1 2 3 4 5; do
    tmux -L "$sock" new-session -d -s k -x 100 -y 30 "$work/run.sh" 2>/dev/null && return 0
    sleep 0.3
  done
  fail "tmux did not start"
}

printf 'escreve "Bom dia"\r\nle $x\r\nescreve "lido " $x\r\nle tecla $t\r\nescreve "tecla " $t\r\n' >"$work/k.cmd"
run k.cmd
wait_pane "Bom dia" || fail "text not shown"
wait_log 1 "text Bom dia" || fail "not spoken"
# Repeat, in LE: the last line again.
keys -H 1d
wait_log 2 "text Bom dia" || fail "Ctrl+] did not say the last line again"
# Review from LE's wait: a beep; Shift+Tab is its previous-field key (a click, where a key
# it does not know gives beep-click-beep); Esc leaves with two beeps and LE goes on.
keys -H 1e
wait_log 1 beep || fail "Ctrl+^ did not open screen review"
keys BTab
wait_log 1 click || fail "Shift+Tab is not review's key"
[ "$(grep -x -e beep -e click "$work/log" | head -2 | tr '\n' ' ')" = "beep click " ] ||
  fail "Shift+Tab came as another key"
beeps=$(grep -c -x beep "$work/log")
keys Escape
wait_log $((beeps + 2)) beep || fail "Esc did not leave review"
keys 'abc' Enter
wait_pane "lido abc" || fail "LE did not go on after review"
# And from a single-key read; the braille keyboard's switch on the way (its tones).
keys -H 1d
wait_log 2 "text lido abc" || fail "Ctrl+] in a single-key read"
keys C-S-F11
wait_log 1 "tone 1600" || fail "Ctrl+Shift+F11 did not switch the braille keyboard"
keys x
wait_log 1 "text tecla 000#120" || fail "the key after the console's own keys"
wait_pane "EXIT=0" || fail "run did not end with 0"

# Ctrl+C stops a script that never waits.
printf '@l\r\nsoma i 1\r\ndesvia @l\r\n' >"$work/loop.cmd"
run loop.cmd
sleep 0.5
keys C-c
wait_pane "EXIT=255" || fail "Ctrl+C did not stop the loop with 255"

# A password on terminals without colours: nothing of it on the screen, a click a key.
printf 'escreve "Senha:"\r\nle senha $s\r\nse $s == "segredo" escreve "certa"\r\n' >"$work/s.cmd"
for env in NO_COLOR=1 TERM=vt100; do
  run s.cmd "$env"
  wait_pane "Senha:" || fail "$env: no prompt"
  keys segredo
  wait_log 7 click || fail "$env: not a click a key"
  pane | grep -q -e seg -e gredo && fail "$env: the password shows"
  keys Enter
  wait_log 1 "text certa" || fail "$env: the password was not read"
done
echo ok
