#!/usr/bin/env bash
# Installs with apt-get what the build, the game and the tests need on a fresh
# Debian 12 machine.  Quick when everything is already there.
set -euo pipefail

PACKAGES=(
  g++ clang libclang-rt-14-dev lld cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev
  libsdl2-dev libopenal-dev libvorbis-dev
  libgl1-mesa-dev libgl1-mesa-dri libx11-dev libxext-dev libxfixes-dev
  xvfb xauth xdotool x11-utils x11-apps xfonts-base
  libtinyxml2-dev libpugixml-dev
  librsvg2-dev libcairo2-dev libfreetype-dev fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
