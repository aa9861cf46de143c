#!/usr/bin/env bash
# Sets up, builds and runs the program's main job end to end on this machine:
# our relay service on a free loopback port, the host sending the test image
# through it, and the scripted v3 test viewer joining with the host's code:
# screens over the relay, then over a direct connection, test commands, a
# saved PNG, a report row and the comparison of both chain ledgers. With
# -legacy the legacy viewer saves JPEG frames instead. Everything started here
# is stopped at the end.
set -euo pipefail
legacy=""
[ "${1:-}" = "-legacy" ] && legacy=1
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target kelvra-remote-host kelvra-relay kelvra-ledgercmp

work=$(mktemp -d /tmp/kelvra-demo.XXXXXX)
host_bin=build/src/entry/kelvra-remote-host
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT

# One reviewer account for this demo, known to the relay and the viewer.
export KELVRA_REVIEW_ID=demo
KELVRA_REVIEW_PW=$(openssl rand -hex 12)
export KELVRA_REVIEW_PW

build/relayd/kelvra-relay -listen 127.0.0.1:0 >"$work/relay.out" 2>"$work/relay.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/relay.out" ] && break; sleep 0.1; done
origin=$(head -n 1 "$work/relay.out")
echo "== relay service at $origin"

"$host_bin" -origin "$origin" -test-image -lan-loopback -log "$work/접속기록.psv" -ledger-dir "$work/ledger" \
  </dev/null >"$work/host.out" 2>&1 &
host_pid=$!
pids+=("$host_pid")
code=""
for _ in $(seq 100); do
  code=$(grep -oE '[A-Z2-7]{5}-[A-Z2-7]{5}' "$work/host.out" | head -n 1 || true)
  [ -n "$code" ] && break
  sleep 0.1
done
[ -n "$code" ] || { cat "$work/host.out"; echo "the host did not show a code" >&2; exit 1; }
echo "== host started, code $code"

status=0
if [ -n "$legacy" ]; then
  echo "== legacy test viewer joins with the code"
  "$host_bin" -mode view -legacy -origin "$origin" -code "$code" -out "$work/frames" -frames 5 </dev/null
else
  echo "== v3 test viewer joins with the code"
  "$host_bin" -mode view -origin "$origin" -code "$code" -out "$work/view" -lan-loopback \
    -cmds 6 -keyreq 2 -report "$work/view/report.psv" -ledger-dir "$work/view-ledger" </dev/null ||
    status=$?
fi

sleep 2  # one more status poll, so the host sees the viewer
kill -INT "$host_pid"
wait "$host_pid" || true
echo "== host output"
cat "$work/host.out"
echo "== connection log"
cat "$work/접속기록.psv"
if [ -n "$legacy" ]; then
  echo "== saved frames (JPEG) in $work/frames:"
  ls -l "$work/frames"
else
  echo "== chain ledgers, host and viewer, row by row"
  build/tools/kelvra-ledgercmp "$work"/ledger/*.psv "$work"/view-ledger/*.psv || status=$?
  echo "== the viewer's last screen: $work/view/v3-최종.png"
  echo "== its report: $work/view/report.psv"
  cat "$work/view/report.psv"
fi
exit "$status"
