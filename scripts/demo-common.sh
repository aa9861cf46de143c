# Sourced by scripts/run.sh and scripts/measure.sh (not run by itself): sets
# up, builds the given targets and starts what both need, stopped at exit.
#
#   demo_start NAME TARGETS...   sets work, host_bin and the reviewer account
#   start_relay                  our relay service on a free loopback port; sets origin
#   start_host ARGS...           the host against it; sets host_pid and code

demo_start() {
  local name=$1
  shift
  bash scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)" --target kelvra-remote-host kelvra-relay "$@"
  work=$(mktemp -d "/tmp/kelvra-$name.XXXXXX")
  host_bin=build/src/entry/kelvra-remote-host
  pids=()
  trap stop_all EXIT
  # One reviewer account for this run, known to the relay and the viewer.
  export KELVRA_REVIEW_ID=$name
  KELVRA_REVIEW_PW=$(openssl rand -hex 12)
  export KELVRA_REVIEW_PW
}

stop_all() {
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

start_relay() {
  build/relayd/kelvra-relay -listen 127.0.0.1:0 >"$work/relay.out" 2>"$work/relay.err" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/relay.out" ] && break; sleep 0.1; done
  origin=$(head -n 1 "$work/relay.out")
}

start_host() {
  "$host_bin" -origin "$origin" -lan-loopback -log "$work/접속기록.psv" -ledger-dir "$work/ledger" \
    "$@" </dev/null >"$work/host.out" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
  code=""
  for _ in $(seq 100); do
    code=$(grep -oE '[A-Z2-7]{5}-[A-Z2-7]{5}' "$work/host.out" | head -n 1 || true)
    [ -n "$code" ] && return 0
    sleep 0.1
  done
  cat "$work/host.out"
  echo "the host did not show a code" >&2
  exit 1
}
