#!/usr/bin/env bash
# Runs the game. Until the windowed renderer lands, the game plays itself headless and prints each
# step; extra arguments go to the game (say, --platform android to play with the simulated ads).
set -euo pipefail
binary=$1
shift || true
exec "$binary" --headless --autoplay "$@"
