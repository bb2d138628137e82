#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing. Run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-wayland libwayland-dev
  libjpeg-dev libpng-dev libgif-dev libwebp-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev
  fonts-noto-cjk fonts-noto-color-emoji
  xvfb xauth xdotool x11-utils imagemagick python3 weston
  libjpeg-turbo-progs
  qt6-translations-l10n
  appstream desktop-file-utils man-db groff-base
  clang clang-format libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
