#!/usr/bin/env bash
# Measures the v3 path end to end on this machine and prints one table:
# frames and bytes per second that reach the viewer through the relay, the
# confirmation delay of commands (median and 95th percentile, from the
# viewer's report) over the relay and over a direct connection, and the
# host's CPU use per second of wall time on a still screen and on a screen
# that changes every frame. The host captures a private 1920x1080 Xvfb
# display; kelvra-xchurn keeps it busy where the screen must change.
#
#   scripts/measure.sh [SECONDS]   (the length of each CPU window, default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
window=${1:-10}
. scripts/demo-common.sh
demo_start measure kelvra-xchurn

display=:$((200 + RANDOM % 200))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

start_relay
start_host

cpu_ticks() { awk '{print $14 + $15}' "/proc/$host_pid/stat"; }

# host_cpu SECONDS: the host's CPU time over the next SECONDS of wall time, in
# percent of one core.
host_cpu() {
  local t0 t1 s0 s1
  t0=$(cpu_ticks); s0=$(date +%s.%N)
  sleep "$1"
  t1=$(cpu_ticks); s1=$(date +%s.%N)
  echo "($t1 - $t0) / $(getconf CLK_TCK) / ($s1 - $s0) * 100" | bc -l
}

# view NAME PATH ARGS...: one viewer run in the background; its report row
# goes to $work/NAME.psv.
view() {
  local name=$1 path=$2
  shift 2
  "$host_bin" -mode view -origin "$origin" -code "$code" -out "$work/$name" -path "$path" \
    -lan-loopback -report "$work/$name.psv" -ledger-dir "$work/view-ledger-$name" "$@" \
    </dev/null >"$work/$name.out" 2>&1 &
  view_pid=$!
}

# field NAME COLUMN: one column of the report row of run NAME.
field() { tail -n 1 "$work/$1.psv" | cut -d'|' -f"$2"; }

echo "== still screen: host CPU with an active viewer ($window s)"
view still relay -cmds 0 -keyreq 0 -frames 100000 -hold $((window + 12))
sleep 6
still_cpu=$(host_cpu "$window")
wait "$view_pid" || true

echo "== changing screen over the relay: rates, confirmations and host CPU ($window s)"
build/tests/kelvra-xchurn -fps 24 -seconds $((window + 40)) &
churn_pid=$!
pids+=("$churn_pid")
view relay relay -cmds 30 -keyreq 0 -frames 100000 -hold $((window + 14))
sleep 6
busy_cpu=$(host_cpu "$window")
wait "$view_pid" || true

echo "== changing screen over a direct connection: confirmations"
view direct direct -cmds 30 -keyreq 0 -frames 60 -hold 40
wait "$view_pid" || true
kill "$churn_pid" 2>/dev/null || true

# The report's B/s is bytes over the run's seconds, so seconds = bytes / B/s.
frames=$(field relay 4)
bytes=$(field relay 6)
rate=$(field relay 7)
seconds=$(echo "$bytes / $rate" | bc -l)
printf '\n%-52s %12s\n' "measure" "value"
printf '%-52s %12.1f\n' "frames per second at the viewer, relay (goal <= 12)" \
  "$(echo "$frames / $seconds" | bc -l)"
printf '%-52s %12.0f\n' "bytes per second at the viewer, relay (goal <= 153600)" "$rate"
printf '%-52s %12s\n' "command confirmation p50 / p95 ms, relay" "$(field relay 8) / $(field relay 9)"
printf '%-52s %12s\n' "command confirmation p50 / p95 ms, direct" \
  "$(field direct 8) / $(field direct 9)"
printf '%-52s %12.1f\n' "host CPU % of one core, still screen (goal <= 3)" "$still_cpu"
printf '%-52s %12.1f\n' "host CPU % of one core, screen changing every frame" "$busy_cpu"
echo "(viewer outputs and reports in $work)"
