#!/usr/bin/env bash
# Runs the game: in a window when there is a display, else it plays itself headless and prints each
# step. Extra arguments go to the game (say, --autoplay to watch it play, or --platform android).
set -euo pipefail
binary=$1
shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$binary" "$@"
fi
echo "no display (\$DISPLAY / \$WAYLAND_DISPLAY): the game plays itself headless"
exec "$binary" --headless --autoplay "$@"
