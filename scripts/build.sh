#!/usr/bin/env bash
# Configures and builds one variant of Kelvora.
#   scripts/build.sh            release build with every layer, in build/release
#   scripts/build.sh asan       the core and its tests under ASan + UBSan, in build/asan
#   scripts/build.sh core       the core alone, without Qt, in build/core
#   scripts/build.sh fuzz       the libFuzzer targets (clang), in build/fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

variant="${1:-release}"
jobs="${KELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$variant" in
  release) dir=build/release; args=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    dir=build/asan;    args=(-DCMAKE_BUILD_TYPE=Debug -DKELVORA_BUILD_GUI=OFF -DKELVORA_SANITIZE=ON -DKELVORA_BENCH=OFF) ;;
  core)    dir=build/core;    args=(-DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_GUI=OFF -DKELVORA_BENCH=OFF) ;;
  fuzz)    dir=build/fuzz;    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_BUILD_GUI=OFF -DKELVORA_BENCH=OFF -DKELVORA_FUZZ=ON
                                  -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown build variant: $variant" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
