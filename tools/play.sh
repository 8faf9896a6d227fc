#!/usr/bin/env bash
# Runs the game: headless and playing by itself when there is no display.
set -euo pipefail
binary=$1
shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "$binary" --headless --autoplay "$@"
fi
exec "$binary" "$@"
