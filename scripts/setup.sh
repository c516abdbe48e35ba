#!/usr/bin/env bash
# Installs the Debian packages Stairhop needs to build, test and play. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++
  libglm-dev nlohmann-json3-dev libsqlite3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libstb-dev fonts-dejavu-core
  libgl1-mesa-dri libegl1 libegl-mesa0 libgl-dev libegl-dev xvfb xauth xdotool python3
  librsvg2-bin libdbus-1-dev dbus libfontconfig-dev openbox
  clang libfuzzer-14-dev ccache
  chromium time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
