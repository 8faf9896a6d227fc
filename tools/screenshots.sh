#!/usr/bin/env bash
# Writes one picture of each screen into docs/screenshots/ by playing the small scenarios in
# tools/screenshots/ in the window, on a virtual display with Mesa's software GL.
# Usage: tools/screenshots.sh AMBULANCE [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$1
out=${2:-$here/../docs/screenshots}
mkdir -p "$out"
status=0
for script in "$here"/screenshots/*.json; do
  name=$(basename "$script" .json)
  for size in 1280x720 800x600; do
    file="$out/$name.png"
    [ "$size" = 1280x720 ] || file="$out/${name}_$size.png"
    if "$here/window-test.sh" "$binary" --script "$script" --size "$size" --screenshot "$file" >/dev/null; then
      echo "wrote $file"
    else
      echo "FAILED: $name at $size" >&2
      status=1
    fi
  done
done
exit $status
