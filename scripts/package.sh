#!/usr/bin/env bash
# Builds the Debian package of Kelvora: a release build configured for installation (the
# application folder is always ~/.config/kelvora), without tests and benchmarks, in
# build/package; the .deb goes to dist/ (or the folder given as the first argument).
# Install it with: sudo apt install ./dist/kelvora_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-dist}")"
jobs="${KELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
bash scripts/install-deps.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_INSTALLED_BUILD=ON \
  -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BENCH=OFF >/dev/null
cmake --build build/package -j "$jobs"
mkdir -p "$out"
log="$(cd build/package && cpack -G DEB -B "$out")"
rm -rf "$out/_CPack_Packages"
# CPack names the package it wrote as "CPack: - package: PATH generated."
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log"
