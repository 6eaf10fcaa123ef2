#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine: the i386
# architecture, the MinGW-w64 cross compiler, 32-bit Wine and the tools that
# make the demo payloads. Does nothing (and prints nothing) when all is there.
set -euo pipefail

PACKAGES=(
  mingw-w64 g++-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  wixl msitools zip unzip zstd time googletest locales cmake make
  g++ g++-multilib zlib1g-dev
  python3 osslsigncode openssl ca-certificates chromium
)

# `setup.sh --list` prints the packages, one a line, and changes nothing
# (tests/setup_packages checks the build finds nothing outside them).
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ $need_update = 1 ] || [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v lock)" ]; then
    as_root apt-get update -qq
  else
    as_root apt-get update -qq || true
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
