#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing,
# so that a second run is instant and needs no network.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libbullet-dev librecast-dev nlohmann-json3-dev libglm-dev libsdl2-dev libepoxy-dev
  libstb-dev fonts-dejavu-core libcurl4-openssl-dev libgtest-dev libgmock-dev
  libbenchmark-dev libcpp-httplib-dev xvfb xauth libgl1-mesa-dri libtinygltf-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
