#!/usr/bin/env bash
# Runs the tray application against the stand-in service with its demo account.
# Called by scripts/run.sh once the application and the stand-in are built.
# The demo keeps its preferences (the stand-in's session token, the demo address) in a folder
# of its own, never in the user's real configuration; VELTRANE_CONFIG_DIR chooses another.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${VELTRANE_BIN:-build/bin}
# A sanitizer build would otherwise end "Quitter" with a leak report from system libraries
# (D-Bus, fonts) and a failing status.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "      Run it inside a desktop session, or under a virtual display:" >&2
  echo "          xvfb-run -a scripts/demo.sh" >&2
  exit 2
fi

demo_config=
if [ -z "${VELTRANE_CONFIG_DIR:-}" ]; then
  demo_config=$(mktemp -d -t veltrane-demo-config.XXXXXX)
  export VELTRANE_CONFIG_DIR=$demo_config
fi
log=$(mktemp -t veltrane-standin.XXXXXX)
# VELTRANE_STANDIN_REQUEST_LOG=FILE: the stand-in appends one line per request it answers.
standin_args=(--port 0)
[ -n "${VELTRANE_STANDIN_REQUEST_LOG:-}" ] && standin_args+=(--request-log "$VELTRANE_STANDIN_REQUEST_LOG")
coproc STANDIN { exec "$bin/veltrane-standin" "${standin_args[@]}" 2>"$log"; }
standin_pid=$STANDIN_PID
app_pid=
stop_all() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  kill "$standin_pid" 2>/dev/null
  wait 2>/dev/null
  rm -f "$log"
  [ -n "$demo_config" ] && rm -rf "$demo_config"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

if ! read -r -t 20 first <&"${STANDIN[0]}"; then
  echo "demo: the stand-in service did not start:" >&2
  cat "$log" >&2
  exit 1
fi
base=${first#listening on }
case $base in
  http://127.0.0.1:*) ;;
  *) echo "demo: unexpected first line from the stand-in: $first" >&2; exit 1 ;;
esac

cat <<TEXT
Stand-in service: $base
Sign in with
    e-mail:       demo@veltrane.test
    mot de passe: veltrane
Quit the application ("Quitter" in its menu) to stop the stand-in too.
TEXT

# In the background so that a signal to this script reaches the trap at once; the
# application's exit status becomes the script's.
VELTRANE_SERVICE_BASE_URL=$base \
VELTRANE_CROSSREF_ORIGIN=$base \
VELTRANE_DOI_RESOLVER_ORIGIN=$base \
  "$bin/menubar-app" "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"
