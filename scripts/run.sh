#!/usr/bin/env bash
# Installs what Kelvora needs, builds it and starts the program on the sample survey.
# Without a display the batch tool shows the sample survey instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
sample=examples/sample.KVX
if [ -x build/release/src/app/kelvora ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/app/kelvora "$sample"
fi
exec build/release/src/cli/kelvora-cli show "$sample"
