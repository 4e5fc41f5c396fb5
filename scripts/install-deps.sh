#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kelvora need.
# Idempotent: when everything is there it only checks and returns.
set -euo pipefail

packages=(cmake g++ qt6-base-dev qt6-svg-dev qt6-translations-l10n libgtest-dev libgmock-dev
  libbenchmark-dev clang fonts-ipafont fonts-liberation xvfb xauth x11-utils poppler-utils
  libxml2-utils libxml2-dev libdeflate-dev cups printer-driver-cups-pdf ninja-build ccache
  dpkg-dev file lintian strace desktop-file-utils appstream shared-mime-info
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 googletest)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
