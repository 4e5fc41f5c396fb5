#!/usr/bin/env bash
# Runs every test: the release build with all layers, the core under ASan + UBSan,
# the core built alone without Qt, and the Windows build (core, its tests, the batch tool)
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs="${KELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Qt wants a private runtime folder; widget tests run offscreen.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

status=0
echo "== release build, every layer"
bash scripts/build.sh release
(cd build/release && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1

echo "== core under AddressSanitizer + UndefinedBehaviorSanitizer"
bash scripts/build.sh asan
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600) || status=1

echo "== core alone, without Qt"
bash scripts/build.sh core
(cd build/core && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1

echo "== Windows build with mingw-w64, its tests under Wine"
bash scripts/windows.sh test || status=1

exit $status
