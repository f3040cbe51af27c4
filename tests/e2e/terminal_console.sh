#!/usr/bin/env bash
# The terminal console under tmux: a script's text drawn in the pane, keys typed into it,
# the terminal given back at the end, and SIGTERM ending the run with 255. The console's
# own keys, read back from the speech log: Ctrl+] says the last line again and Ctrl+^
# opens screen review in any key wait (Shift+Tab moves there, Esc goes back to the wait);
# Ctrl+Shift+F11 switches the braille keyboard; Ctrl+C stops a script that loops; a
# password shows nowhere on a terminal without colours.
set -u
build=$(cd "${1:?build directory}" && pwd)
roteiral="$build/bin/roteiral"
if [ ! -x "$roteiral" ] || ! command -v tmux >/dev/null; then
  echo "skipped: needs $roteiral and tmux"
  exit 0
fi
work=$(mktemp -d)
sock="roteiral-e2e-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/root/windows"
cp "$(dirname "$0")/../../data/ZUNAPE.INI" "$work/root/windows/ZUNAPE.INI"
"$(dirname "$0")/../scripts/lay-voice" "$work/root"
# Windows-1252 text, as scripts are written.
printf 'escreve "Ol\xe1 mundo"\r\nle $x\r\nescreve "lido"\r\n' >"$work/t.cmd"
# The program runs in the C locale, as for a user with none set; the console picks UTF-8 itself.
cat >"$work/run.sh" <<RUN
#!/usr/bin/env bash
cd "$work"
sh -c 'echo \$\$ >"$work/pid"; exec env LC_ALL=C ROTEIRAL_ROOT="$work/root" ROTEIRAL_CONSOLE=terminal ROTEIRAL_AUDIO=null TERM=tmux-256color "$roteiral" t.cmd'
echo "EXIT=\$?"
stty -a | grep -o -- '-\?icanon' >"$work/stty"
sleep 60
RUN
chmod +x "$work/run.sh"

sess=t0
fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -t "$sess" -p 2>/dev/null; exit 1; }
pane() { tmux -L "$sock" capture-pane -t "$sess" -p; }
wait_for() {  # pattern [seconds]
  for _ in $(seq 1 $(( ${2:-5} * 10 ))); do
    pane | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
restored() {  # the shell after the run found its terminal in canonical mode again
  for _ in $(seq 1 50); do
    [ -s "$work/stty" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/stty" 2>/dev/null)" = "icanon" ]
}
runs=0
start() {  # a fresh session per run; a tmux server starting up can fail now and then: retried
  [ "$runs" -gt 0 ] && tmux -L "$sock" kill-session -t "$sess" 2>/dev/null
  runs=$((runs + 1))
  sess="t$runs"
  rm -f "$work/pid" "$work/stty"
  for _ in 1 2 3 4 5; do
    tmux -L "$sock" new-session -d -s "$sess" -x 100 -y 30 "$work/run.sh" 2>/dev/null && return 0
    sleep 0.3
  done
  fail "tmux did not start"
}

# Typing a line; Enter until the run ends (the script reads one line, an error report another).
start
wait_for "Olá mundo" || fail "text not shown"
tmux -L "$sock" send-keys -t "$sess" 'abc'
wait_for "^abc" || fail "typed keys not echoed"
row=$(( $(pane | grep -n "^abc" | head -1 | cut -d: -f1) - 1 ))
[ "$(tmux -L "$sock" display -p -t "$sess" '#{cursor_x},#{cursor_y}')" = "3,$row" ] || fail "cursor not after the echo"
for _ in 1 2 3; do
  tmux -L "$sock" send-keys -t "$sess" Enter
  wait_for "EXIT=" 2 && break
done
wait_for "EXIT=0" || fail "run did not end with 0"
restored || fail "terminal not restored"

# SIGTERM while waiting for a key.
start
wait_for "Olá mundo" || fail "text not shown (second run)"
kill -TERM "$(cat "$work/pid")"
wait_for "EXIT=255" || fail "SIGTERM did not end with 255"
restored || fail "terminal not restored after SIGTERM"

# launch SCRIPT [ENVIRONMENT...]: a fresh session running the script with a speech log.
launch() {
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
  rm -f "$work/log"
  start
}
keys() { tmux -L "$sock" send-keys -t "$sess" "$@"; }
said() {  # count line: until the speech log has that many of it
  local n
  for _ in $(seq 1 50); do
    n=$(grep -c -x -- "$2" "$work/log" 2>/dev/null)
    [ "${n:-0}" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

printf 'escreve "Bom dia"\r\nle $x\r\nescreve "lido " $x\r\nle tecla $t\r\nescreve "tecla " $t\r\n' >"$work/k.cmd"
launch k.cmd
said 1 "text Bom dia" || fail "not spoken"
# Repeat, in LE: the last line again.
keys -H 1d
said 2 "text Bom dia" || fail "Ctrl+] did not say the last line again"
# Review from LE's wait: a beep; Shift+Tab is its previous-field key (a click, where a key
# it does not know gives beep-click-beep); Esc leaves with two beeps and LE goes on.
keys -H 1e
said 1 beep || fail "Ctrl+^ did not open screen review"
keys BTab
said 1 click || fail "Shift+Tab is not review's key"
[ "$(grep -x -e beep -e click "$work/log" | head -2 | tr '\n' ' ')" = "beep click " ] ||
  fail "Shift+Tab came as another key"
beeps=$(grep -c -x beep "$work/log")
keys Escape
said $((beeps + 2)) beep || fail "Esc did not leave review"
keys 'abc' Enter
wait_for "lido abc" || fail "LE did not go on after review"
# And from a single-key read; the braille keyboard's switch on the way (its tones).
keys -H 1d
said 2 "text lido abc" || fail "Ctrl+] in a single-key read"
keys C-S-F11
said 1 "tone 1600" || fail "Ctrl+Shift+F11 did not switch the braille keyboard"
keys x
said 1 "text tecla 000#120" || fail "the key after the console's own keys"
wait_for "EXIT=0" || fail "run did not end with 0"

# Ctrl+C stops a script that never waits.
printf '@l\r\nsoma i 1\r\ndesvia @l\r\n' >"$work/loop.cmd"
launch loop.cmd
sleep 0.5
keys C-c
wait_for "EXIT=255" || fail "Ctrl+C did not stop the loop with 255"

# A password on terminals without colours: nothing of it on the screen, a click a key.
printf 'escreve "Senha:"\r\nle senha $s\r\nse $s == "segredo" escreve "certa"\r\n' >"$work/s.cmd"
for env in NO_COLOR=1 TERM=vt100; do
  launch s.cmd "$env"
  wait_for "Senha:" || fail "$env: no prompt"
  keys segredo
  said 7 click || fail "$env: not a click a key"
  pane | grep -q -e seg -e gredo && fail "$env: the password shows"
  keys Enter
  said 1 "text certa" || fail "$env: the password was not read"
done
echo "ok"
