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
. scripts/demo-common.sh
demo_start demo kelvra-ledgercmp
start_relay
echo "== relay service at $origin"
start_host -test-image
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
