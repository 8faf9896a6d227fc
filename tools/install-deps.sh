#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when all are present.
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkg-config lld
  libbullet-dev libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libstb-dev
  libavformat-dev libavcodec-dev libavutil-dev
  librecast-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-mixer-dev
  sox espeak-ng  # tools/make_clips.py
  libnotify-dev
  libsdl2-dev libgl-dev libfreetype-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  curl python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q </dev/null
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
