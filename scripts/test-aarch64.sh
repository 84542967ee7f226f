#!/usr/bin/env bash
# Cross-builds the game, its tests and benchmarks for 64-bit ARM (the `aarch64` preset) and runs
# every test under qemu-aarch64. Installs what is missing first: the cross compiler, qemu's user
# mode, and the arm64 development packages (adding the arm64 architecture to dpkg if need be).
# Quick and quiet when everything is there. Exits non-zero on any failure.
#
# Note: arm64 and host (amd64) copies of one shared library must have the same version, so apt
# brings the host's libraries up to the version it installs for arm64.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh

packages=(
  g++-aarch64-linux-gnu qemu-user
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
  libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64 libxxhash-dev:arm64
)

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi

update=false
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "test-aarch64.sh: adding the arm64 architecture"
  "${sudo[@]}" dpkg --add-architecture arm64
  update=true
fi

missing=()
for package in "${packages[@]}"; do
  if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true) != "install ok installed" ]]; then
    missing+=("$package")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "test-aarch64.sh: installing ${missing[*]}"
  update=true
fi
if [[ $update == true ]]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
cmake --preset aarch64
cmake --build --preset aarch64 -j "$jobs"
ctest --preset aarch64 --output-on-failure -j "$jobs"
