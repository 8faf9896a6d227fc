#!/usr/bin/env bash
# Runs a program that opens the game's window on a virtual display (Xvfb) with Mesa's software GL,
# as CI and headless machines have no screen. Usage: tools/window-test.sh PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v xvfb-run >/dev/null; then
  echo "skipped: xvfb-run is missing (tools/install-deps.sh installs xvfb)"
  exit 0
fi
export LIBGL_ALWAYS_SOFTWARE=1
# SDL's D-Bus and Mesa's driver keep a few blocks for the life of the process.
export LSAN_OPTIONS="suppressions=$here/lsan-window.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
