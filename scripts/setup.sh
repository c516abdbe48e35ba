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

source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"
mapfile -t missing < <(missing_debian_packages "${packages[@]}")

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
install_debian_packages setup "${missing[@]}"
