#!/usr/bin/env bash
# scripts/soak.sh [MINUTES]: a long run of the host under a flaky relay.
#
# Starts our relay service with its fault controls, a private Xvfb display
# kept busy by kelvra-xchurn, the host capturing that display, and the v3 test
# viewer in a loop (commands and key-frame requests each run, on the relay and
# on a direct connection in turn). Every minute one relay fault of a rotating
# list is injected, each bounded in count and time. Every 10 s the host's
# resident memory, open descriptors and threads are read from /proc.
#
# A fault that loses the room (room deleted, relay restart) ends the host with
# its room-gone message; the script checks that end, starts a new host (a new
# incarnation, with a new code) and goes on. Resources are judged per
# incarnation: warm-up is its second minute, the end its last minute. Memory
# grows when the smallest sample of the last minute is 5% above the smallest
# of the warm-up; descriptors and threads grow when the smallest of the last
# minute is above the largest seen from the warm-up up to the last minute
# (relay connections and direct connections come and go with the runs, so
# their count swings by a few without growing). An incarnation shorter than
# three minutes is not judged.
#
# Exits 1 on a lost command (sent, neither confirmed nor reported by a failed
# run), a fingerprint or chain mismatch outside a body-fault window, a run
# failing for another reason than the fault in force, a viewer that hangs, a
# host that crashes or ends without a room-loss fault, memory growth above 5%
# or any growth in descriptors or threads. Runs hit by a body fault (altered
# or truncated bodies) must fail as damage ("손상 감지") or succeed; they are
# counted apart.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
fault_every=${KELVRA_SOAK_FAULT_SECONDS:-60}  # shorter only to try the script itself
build=${KELVRA_BUILD_DIR:-build}
host_bin=$build/src/entry/kelvra-remote-host
for bin in "$host_bin" "$build/relayd/kelvra-relay" "$build/tests/kelvra-xchurn"; do
  [ -x "$bin" ] || { echo "soak: $bin is missing (build it first)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "soak: Xvfb is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/kelvra-soak.XXXXXX)
echo "soak: ${minutes} min, files in $work"
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT

now() { date +%s; }

# One reviewer account for this run, known to the relay and the viewer.
export KELVRA_REVIEW_ID=soak
KELVRA_REVIEW_PW=$(openssl rand -hex 12)
export KELVRA_REVIEW_PW

# --- relay
"$build/relayd/kelvra-relay" -test-faults -listen 127.0.0.1:0 >"$work/relay.out" 2>"$work/relay.err" &
relay_pid=$!
pids+=("$relay_pid")
for _ in $(seq 100); do [ -s "$work/relay.out" ] && break; sleep 0.1; done
origin=$(head -n 1 "$work/relay.out")
[ -n "$origin" ] || { cat "$work/relay.err"; echo "soak: the relay did not start" >&2; exit 1; }

# --- a private display whose screen keeps changing
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"
[ "$display" != ":" ] || { cat "$work/xvfb.log"; echo "soak: Xvfb did not start" >&2; exit 1; }
DISPLAY=$display "$build/tests/kelvra-xchurn" -fps 8 -seconds $((minutes * 60 + 600)) \
  >"$work/xchurn.log" 2>&1 &
pids+=($!)

# --- the host; one incarnation per room
inc=0
host_pid=""
code=""
room=""
host_started=0
# Starts a host and waits for its code; a relay that is still restarting may
# refuse a few of them.
start_host() {
  local attempt
  for attempt in 1 2 3 4 5; do
    host_attempt && return 0
    kill "$host_pid" 2>/dev/null
    wait "$host_pid" 2>/dev/null
    sleep 3
  done
  return 1
}
host_attempt() {
  inc=$((inc + 1))
  DISPLAY=$display "$host_bin" -origin "$origin" -lan-loopback -log "$work/접속기록.psv" \
    -ledger-dir "$work/host-ledger" </dev/null >"$work/host-$inc.out" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
  host_started=$(now)
  code=""
  for _ in $(seq 300); do
    if grep -q "접속 기록: " "$work/host-$inc.out"; then
      code=$(grep -oE '[A-Z2-7]{5}-[A-Z2-7]{5}' "$work/host-$inc.out" | head -n 1)
      break
    fi
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$code" ] || return 1
  room=$(printf 'room:%s' "${code//-/}" | sha256sum | cut -c1-64)
}

# --- faults: name|path|body|kind (kind: plain, body, room). Slow answers
# come first, so they fall into the warm-up of each host incarnation (the
# next fault after a relay restart is the first of the list): with every
# loop's request in flight at once they size the relay client's pool of
# handles, each of which holds a socket pair from then on.
fault_list=(
  "delay-1500|fault|{\"status\":0,\"delay_ms\":1500,\"count\":6,\"for_ms\":20000}|plain"
  "frame-503|fault|{\"path\":\"/frame\",\"status\":503,\"count\":2,\"for_ms\":20000}|plain"
  "frame-cut|cut|{\"method\":\"GET\",\"path\":\"/frame\",\"at\":5,\"count\":2,\"for_ms\":20000}|plain"
  "frame-flip|body|{\"side\":\"download\",\"action\":\"flip\",\"method\":\"GET\",\"path\":\"/frame\",\"offset\":40,\"count\":1,\"for_ms\":20000}|body"
  "input-502|fault|{\"path\":\"/input\",\"status\":502,\"count\":2,\"for_ms\":20000}|plain"
  "input-cut-upload|cut|{\"method\":\"POST\",\"path\":\"/input\",\"at\":0,\"count\":1,\"for_ms\":20000}|plain"
  "frame-truncate|body|{\"side\":\"upload\",\"action\":\"truncate\",\"method\":\"POST\",\"path\":\"/frame\",\"offset\":100,\"count\":1,\"for_ms\":20000}|body"
  "blob-504|fault|{\"path\":\"/blob\",\"status\":504,\"count\":2,\"for_ms\":20000}|plain"
  "room-delete|delete|ROOM|room"
  "relay-restart|restart|{\"down_ms\":1000}|room"
)
faults=0
fault_i=0
body_until=0   # runs that overlap [.., body_until] may fail as damage
room_lost=0    # a room-loss fault hit the current incarnation
inject_fault() {
  local entry=${fault_list[$((fault_i % ${#fault_list[@]}))]}
  fault_i=$((fault_i + 1))
  IFS='|' read -r name path body kind <<<"$entry"
  [ "$body" = ROOM ] && body="{\"room\":\"$room\"}"
  local t
  t=$(now)
  [ "$kind" = body ] && body_until=$((t + 21))
  [ "$kind" = room ] && room_lost=1
  if curl -s -m 10 -o /dev/null -w '%{http_code}' -X POST "$origin/_test/$path" -d "$body" |
    grep -q 200; then
    faults=$((faults + 1))
    echo "+$((t - t0)) s $name" >>"$work/faults.log"
  else
    echo "+$((t - t0)) s $name (not taken)" >>"$work/faults.log"
  fi
}

# --- resource samples: time incarnation age rss_kb fds threads
sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$host_pid/status" 2>/dev/null) || return
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$host_pid/status" 2>/dev/null) || return
  fds=$(ls "/proc/$host_pid/fd" 2>/dev/null | wc -l)
  [ -n "$rss" ] && echo "$(now) $inc $(($(now) - host_started)) $rss $fds $threads" >>"$work/samples"
}

# --- viewer runs
runs=0 sent=0 confirmed=0 refused=0 lost=0 fp_bad=0 chain_bad=0
damage_runs=0 damage_fp=0 damage_chain=0 room_runs=0 bad_runs=0 hung=0 crashes=0 host_ends=0
view_pid=""
view_started=0
view_n=0
problems=()
start_view() {
  view_n=$((view_n + 1))
  local path=relay
  [ $((view_n % 2)) -eq 0 ] && path=direct
  "$host_bin" -mode view -origin "$origin" -code "$code" -path "$path" -lan-loopback \
    -out "$work/view" -report "$work/report.psv" -ledger-dir "$work/view-ledger/$view_n" \
    -cmds 6 -keyreq 2 -frames 10 -hold 60 </dev/null >"$work/view-$view_n.out" 2>&1 &
  view_pid=$!
  view_started=$(now)
  view_room_lost=$room_lost
  view_label="run $view_n ($path, from +$((view_started - t0)) s)"
}

# Reads the finished run's result line and verdict into the counters.
finish_view() {
  local status=$1 out=$work/view-$view_n.out
  local line a=0 b=0 f=0 c=0
  runs=$((runs + 1))
  line=$(grep -m1 '^v3 결과' "$out")
  if [ -n "$line" ]; then
    read -r a b <<<"$(sed -E 's/.*명령 ([0-9]+)\/([0-9]+) 확인.*/\1 \2/' <<<"$line")"
    f=$(sed -E 's/.*지문 [0-9]+검사 ([0-9]+)불일치.*/\1/' <<<"$line")
    c=$(sed -E 's/.*사슬 [0-9]+검사 ([0-9]+)불일치.*/\1/' <<<"$line")
  fi
  sent=$((sent + b))
  confirmed=$((confirmed + a))
  local in_body=0 in_room=0
  [ "$view_started" -le "$body_until" ] && in_body=1
  [ "$view_room_lost" -eq 1 ] || [ "$room_lost" -eq 1 ] && in_room=1
  if [ "$status" -eq 0 ]; then
    if [ "$a" -lt "$b" ]; then
      lost=$((lost + b - a))
      problems+=("$view_label: $a/$b commands confirmed in a successful run")
    fi
    if [ "$in_body" -eq 1 ]; then
      damage_fp=$((damage_fp + f)); damage_chain=$((damage_chain + c))
    else
      fp_bad=$((fp_bad + f)); chain_bad=$((chain_bad + c))
    fi
    return
  fi
  refused=$((refused + b - a))
  if grep -q "손상 감지" "$out" && [ "$in_body" -eq 1 ]; then
    damage_runs=$((damage_runs + 1))
    damage_fp=$((damage_fp + f)); damage_chain=$((damage_chain + c))
  elif [ "$in_room" -eq 1 ]; then
    room_runs=$((room_runs + 1))
  else
    bad_runs=$((bad_runs + 1))
    fp_bad=$((fp_bad + f)); chain_bad=$((chain_bad + c))
    problems+=("$view_label failed (status $status): $(grep -m1 '오류: ' "$out")")
  fi
}

# A host that ended: after a room-loss fault it must have said so and ended
# cleanly; anything else is a crash.
host_ended() {
  local status=0
  wait "$host_pid" || status=$?
  host_ends=$((host_ends + 1))
  if [ "$room_lost" -eq 1 ] && [ "$status" -eq 0 ] &&
    grep -q "방이 닫혔습니다" "$work/host-$inc.out"; then
    :
  else
    crashes=$((crashes + 1))
    problems+=("host incarnation $inc ended with status $status (room lost: $room_lost)")
  fi
}

start_host || { cat "$work/host-$inc.out"; echo "soak: the host did not start" >&2; exit 1; }
t0=$(now)
end=$((t0 + minutes * 60))
next_fault=$((t0 + fault_every))
next_sample=$t0
while :; do
  t=$(now)
  if [ "$t" -ge "$next_sample" ]; then
    [ -n "$host_pid" ] && sample
    next_sample=$((next_sample + 10))
  fi
  if [ "$t" -ge "$next_fault" ] && [ "$t" -lt "$end" ]; then
    inject_fault
    next_fault=$((next_fault + fault_every))
  fi
  if [ -n "$view_pid" ] && ! kill -0 "$view_pid" 2>/dev/null; then
    status=0
    wait "$view_pid" || status=$?
    finish_view "$status"
    view_pid=""
  elif [ -n "$view_pid" ] && [ $((t - view_started)) -gt 120 ]; then
    hung=$((hung + 1))
    problems+=("$view_label hung; killed")
    kill -9 "$view_pid" 2>/dev/null
  fi
  if [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null; then
    host_ended
    # The run in flight belongs to the lost room; it ends on its own.
    if [ -z "$view_pid" ] && [ "$t" -lt "$end" ]; then
      room_lost=0
      start_host || { problems+=("host incarnation $inc did not start"); break; }
    else
      host_pid=""
    fi
  fi
  if [ -z "$host_pid" ] && [ -z "$view_pid" ]; then
    [ "$t" -ge "$end" ] && break
    room_lost=0
    start_host || { problems+=("host incarnation $inc did not start"); break; }
  fi
  [ -z "$view_pid" ] && [ "$t" -ge "$end" ] && break
  [ -z "$view_pid" ] && [ -n "$host_pid" ] && start_view
  sleep 1
done
# SIGTERM: a background job of a script has SIGINT ignored, and the host
# waits for its signals without changing that.
if [ -n "$host_pid" ]; then
  kill -TERM "$host_pid"
  wait "$host_pid" || { crashes=$((crashes + 1)); problems+=("host did not end cleanly on SIGTERM"); }
fi

# --- resources per incarnation: smallest sample of the second minute and of
# the last minute; for descriptors and threads also the largest from the
# second minute up to the last one.
resources=$(awk -v fails="$work/resource-problems" '
  { inc=$2; age=$3; n[inc]++; a[inc, n[inc]]=age; r[inc, n[inc]]=$4; f[inc, n[inc]]=$5; t[inc, n[inc]]=$6;
    if (age > last[inc]) last[inc]=age }
  function lo(x, y) { return (x == "" || y < x) ? y : x }
  function hi(x, y) { return (x == "" || y > x) ? y : x }
  END {
    for (i in n) {
      if (last[i] < 170) { printf "%s short %d\n", i, last[i]; continue }
      wr=""; wf=""; wt=""; er=""; ef=""; et=""; mf=""; mt=""
      for (k = 1; k <= n[i]; k++) {
        if (a[i, k] >= 60 && a[i, k] < 120) { wr=lo(wr, r[i, k]); wf=lo(wf, f[i, k]); wt=lo(wt, t[i, k]) }
        if (a[i, k] >= 60 && a[i, k] <= last[i] - 60) { mf=hi(mf, f[i, k]); mt=hi(mt, t[i, k]) }
        if (a[i, k] > last[i] - 60) { er=lo(er, r[i, k]); ef=lo(ef, f[i, k]); et=lo(et, t[i, k]) }
      }
      printf "%s judged %d %d %d-%d %d-%d %d %d %d\n", i, last[i], wr, wf, mf, wt, mt, er, ef, et
      if (er > wr * 1.05) print "incarnation " i ": memory " wr " -> " er " kB" >> fails
      if (ef > mf) print "incarnation " i ": descriptors " wf "-" mf " -> " ef >> fails
      if (et > mt) print "incarnation " i ": threads " wt "-" mt " -> " et >> fails
    }
  }' "$work/samples" 2>/dev/null | sort -n)
[ -s "$work/resource-problems" ] && mapfile -t -O "${#problems[@]}" problems <"$work/resource-problems"

echo
echo "== soak: ${minutes} min, $inc host incarnation(s), $(wc -l <"$work/samples") samples"
printf '%-44s %s\n' \
  "viewer runs" "$runs" \
  "commands sent" "$sent" \
  "commands confirmed" "$confirmed" \
  "commands visibly refused (failed runs)" "$refused" \
  "commands lost" "$lost" \
  "fingerprint mismatches" "$fp_bad" \
  "chain mismatches" "$chain_bad" \
  "faults injected" "$faults" \
  "runs failed as damage under a body fault" "$damage_runs" \
  "  their fingerprint / chain mismatches" "$damage_fp / $damage_chain" \
  "runs ended by a lost room" "$room_runs" \
  "runs failed otherwise" "$bad_runs" \
  "viewers hung" "$hung" \
  "host ends after a room loss" "$((host_ends - crashes))" \
  "host crashes or unexpected ends" "$crashes"
printf '%-12s %-9s %-26s %-22s\n' "incarnation" "minutes" "warm-up rss, fds/threads" "end rss/fds/threads"
while read -r i what age wr wf wt er ef et; do
  [ -n "$i" ] || continue
  if [ "$what" = short ]; then
    printf '%-12s %-9s %s\n' "$i" "$((age / 60))" "(shorter than 3 min: not judged)"
  else
    printf '%-12s %-9s %-26s %-22s\n' "$i" "$((age / 60))" "${wr}kB/$wf/$wt" "${er}kB/$ef/$et"
  fi
done <<<"$resources"
if [ "${#problems[@]}" -gt 0 ]; then
  echo "== FAILED"
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
echo "== passed"
