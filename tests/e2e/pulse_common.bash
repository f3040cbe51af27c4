# Shared by the tests that listen to real sound: a private sound server whose null sink's
# monitor is recorded, every 10 ms of it stamped with the moment it arrives here.
#   source pulse_common.bash BUILD
# defines $build, $root, $work (KEEP=1 keeps it), the list $pids killed at the end, and
# record_start NAME / record_stop: NAME.env gets one "time peak" line per 10 ms.
set -uo pipefail
build=$(cd "${1:?build directory}" && pwd)
root=${ROTEIRAL_ROOT:-$build/root}
for p in pulseaudio parec python3; do
  command -v "$p" >/dev/null || { echo "$p is not installed (scripts/install-deps)"; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
# KEEP=1 keeps the recordings and logs for a look afterwards.
[ -n "${KEEP:-}" ] && echo "work: $work"
export HOME=$work XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work/pulse PULSE_STATE_PATH=$work/pulse
mkdir -p "$work/pulse"

# The sound server: a null sink whose monitor we record.
pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --use-pid-file=no --disable-shm=true \
  --load="module-null-sink sink_name=silent" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
  >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -S "$work/pulse/native" ] && break; sleep 0.02; done
[ -S "$work/pulse/native" ] || { echo "pulseaudio did not start"; cat "$work/pulse.log"; exit 1; }
export PULSE_SERVER=unix:$work/pulse/native

# Every 10 ms of the server's output is stamped with the moment it arrives here, so keys
# and sound share one clock (a lag here only makes a stop look later).
record_start() {
  rm -f "$1.fifo" "$1.env"
  mkfifo "$1.fifo"
  python3 -u - "$1.fifo" "$1.env" <<'PY' &
import struct, sys, time
src, out = open(sys.argv[1], 'rb'), open(sys.argv[2], 'w', buffering=1)
while True:
    b = src.read(320)
    if len(b) < 2:
        break
    s = struct.unpack('<%dh' % (len(b) // 2), b[:len(b) // 2 * 2])
    out.write('%.4f %d\n' % (time.time(), max(abs(x) for x in s)))
PY
  stamper=$!
  parec -d silent.monitor --format=s16le --rate=16000 --channels=1 --latency-msec=10 >"$1.fifo" &
  recorder=$!
}
record_stop() {
  sleep 0.5
  kill "$recorder"; wait "$recorder" 2>/dev/null
  wait "$stamper" 2>/dev/null
}
