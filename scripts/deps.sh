#!/usr/bin/env bash
# Installs the Debian packages that are missing. `deps.sh player` installs what building and
# playing the game needs; `deps.sh` (or `deps.sh all`) adds the tests, benchmarks and their tools,
# and clang 14 with its sanitizer and libFuzzer runtimes (the asan, tsan and fuzz presets).
# Quick and quiet when everything is already there.
set -euo pipefail

player=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core libxxhash-dev
)
developer=(
  git googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool jq
  python3-numpy vorbis-tools python3-matplotlib
  clang-14 libclang-rt-14-dev
)

case "${1:-all}" in
  player) packages=("${player[@]}") ;;
  all) packages=("${player[@]}" "${developer[@]}") ;;
  *) echo "deps.sh: unknown set '$1' (player or all)" >&2; exit 2 ;;
esac

# Once a foreign architecture is added (scripts/test-aarch64.sh adds arm64) a library may be
# installed for both, and dpkg-query answers once per copy: only the host's copy, or an
# architecture-independent package, counts here.
native=$(dpkg --print-architecture)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status} ${Architecture}\n' "$package" 2>/dev/null |
    grep -qE "^install ok installed ($native|all)\$"; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps.sh: missing packages (${missing[*]}) and no sudo to install them as $(whoami)" >&2
    exit 1
  fi
  sudo=(sudo)
  echo "deps.sh: installing Debian packages needs root, so apt-get runs through sudo (it may ask for your password)."
fi

echo "deps.sh: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
