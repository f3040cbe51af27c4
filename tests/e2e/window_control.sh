#!/usr/bin/env bash
# The console's own keys in the window under Xvfb, read back from the speech log: Ctrl
# pressed and let go alone is the silence key (with another key it is not); Ctrl+5 says
# the last line again; Ctrl+6 opens screen review from LE, where Shift+Tab is its key, and
# Esc goes back; Ctrl+Shift+F11 switches the braille keyboard. Ctrl+Break stops a script
# that loops without waiting (255); closing the window during a download ends with 0 and
# leaves no temporary file.
source "$(dirname "$0")/window_common.bash"
start_x
make_root LARGURALETRA=8 ALTURALETRA=16 CANTOTELA=NAO MODO=0
count() { local n; n=$(grep -c -x -- "$2" "$1" 2>/dev/null); echo "${n:-0}"; }
wait_count() {  # file count line
  for _ in $(seq 1 100); do [ "$(count "$1" "$3")" -ge "$2" ] && return 0; sleep 0.05; done
  return 1
}

printf 'escreve "Bom dia"\r\nle $x\r\nescreve "lido " $x\r\n' >"$work/k.cmd"
ROTEIRAL_SPEECH_LOG="$work/log" run k "$build/bin/roteiral" k.cmd
w=$(window_of k.cmd) || fail "no window titled k.cmd"
wait_for "$work/log" "text Bom dia" || fail "not spoken"
focus "$w"
xdotool key ctrl
wait_count "$work/log" 1 silence || fail "Ctrl alone is not the silence key"
xdotool key ctrl+a
sleep 0.3
[ "$(count "$work/log" silence)" = 1 ] || fail "Ctrl with a letter counted as silence"
xdotool key ctrl+5
wait_count "$work/log" 2 "text Bom dia" || fail "Ctrl+5 did not say the last line again"
xdotool key ctrl+6
wait_count "$work/log" 1 beep || fail "Ctrl+6 did not open screen review"
xdotool key shift+Tab
wait_count "$work/log" 1 click || fail "Shift+Tab is not review's key"
[ "$(grep -x -e beep -e click "$work/log" | head -2 | tr '\n' ' ')" = "beep click " ] ||
  fail "Shift+Tab came as another key"
beeps=$(count "$work/log" beep)
xdotool key Escape
wait_count "$work/log" $((beeps + 2)) beep || fail "Esc did not leave review"
xdotool key ctrl+shift+F11
wait_count "$work/log" 1 "tone 1600" || fail "Ctrl+Shift+F11 did not switch the braille keyboard"
xdotool key ctrl+shift+F12
wait_count "$work/log" 1 "tone 100" || fail "Ctrl+Shift+F12 did not turn it off"
xdotool type --delay 20 'ok'
xdotool key Return
wait_for "$work/log" "text lido ok" || fail "LE did not go on (the silence key or Ctrl+A typed something?)"
close_window "$w"
[ "$(rc_of k)" = 0 ] || fail "closing did not end with 0"

# Ctrl+Break stops a script that never waits.
printf '@l\r\nsoma i 1\r\ndesvia @l\r\n' >"$work/loop.cmd"
run loop "$build/bin/roteiral" loop.cmd
w=$(window_of loop.cmd) || fail "no window titled loop.cmd"
focus "$w"
sleep 0.3
xdotool key ctrl+Break
[ "$(rc_of loop)" = 255 ] || fail "Ctrl+Break did not stop the loop with 255 (rc $(rc_of loop))"

# Closing the window in the middle of a download: 0, and no temporary file beside the target.
python3 "$here/net_server.py" http "$work/requests.log" >"$work/server.port" 2>"$work/server.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/server.port" ] && break; sleep 0.05; done
hport=$(head -1 "$work/server.port")
[ -n "$hport" ] || fail "the server did not start"
printf 'trazdarede "http://127.0.0.1:%s/parado" "alvo.bin" "0" "" v\r\n' "$hport" >"$work/d.cmd"
(cd "$work" && ROTEIRAL_ROOT="$work/root" ROTEIRAL_CONSOLE=window ROTEIRAL_AUDIO=null \
   timeout 60 "$build/bin/roteiral" d.cmd >"$work/d.out" 2>"$work/d.err"; echo $? >"$work/d.rc") &
pids+=($!)
w=$(window_of d.cmd) || fail "no window titled d.cmd"
for _ in $(seq 100); do compgen -G "$work/alvo.bin.*" >/dev/null && break; sleep 0.05; done
compgen -G "$work/alvo.bin.*" >/dev/null || fail "the download did not start"
close_window "$w"
[ "$(rc_of d)" = 0 ] || fail "closing during the download did not end with 0 (rc $(rc_of d))"
compgen -G "$work/alvo.bin*" >/dev/null && fail "left behind: $(ls "$work"/alvo.bin*)"
echo "ok"
