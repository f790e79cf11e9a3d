#!/usr/bin/env bash
# Builds the program, starts the account-set service on loopback with the embedded default account
# set (created on first run), and starts the client. Stopping the client stops the service.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build

DATA=${RADODA_DATA:-$HOME/.local/share/RaDoda}
mkdir -p "$DATA/service"
CONF="$DATA/service/radoda-service.conf"

SERVICE=build/src/service/radoda-service
CLIENT=build/src/app/exe/radoda
SVC_LOG="$DATA/service/radoda-service.log"
"$SERVICE" --config "$CONF" --listen 127.0.0.1 --port "${RADODA_SERVICE_PORT:-5999}" \
  --reply-port "${RADODA_REPLY_PORT:-5998}" >"$SVC_LOG" 2>&1 &
SVC_PID=$!
trap 'kill $SVC_PID 2>/dev/null || true' EXIT
# The first start creates the default account set before it listens: wait for it.
for _ in $(seq 1 300); do
  grep -q "listening on" "$SVC_LOG" 2>/dev/null && break
  if ! kill -0 $SVC_PID 2>/dev/null; then
    echo "run.sh: the account-set service did not start:"; cat "$SVC_LOG"; exit 1
  fi
  sleep 0.1
done
cat "$SVC_LOG"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "run.sh: no display found. The account-set service is running (pid $SVC_PID)."
  echo "        To see the client without a desktop, run it under a virtual X server:"
  echo "          xvfb-run -a scripts/run.sh"
  echo "        Press Ctrl+C to stop the service."
  wait $SVC_PID
  exit 0
fi
if [ ! -x "$CLIENT" ]; then
  echo "run.sh: the client $CLIENT was not built."
  wait $SVC_PID
  exit 1
fi
"$CLIENT" "$@"
