#!/usr/bin/env bash
# Runs the Windows build (build/windows, from scripts/windows.sh) under Wine: the core's tests,
# then the batch tool's checks, which run the Windows kelvora-cli.exe beside the Linux
# kelvora-cli of build/release on the same inputs and compare what they write.
# Wine gets a private prefix in a temporary folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "wine64 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
echo "== Wine prefix"
"$wine" wineboot -i >/dev/null 2>&1

# A Wine prefix has no Japanese Windows faces: the IPA and Liberation faces stand in, from the
# "fonts" folder beside each program.
fonts=(/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
  /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf /usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf
  /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf
  /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf)
for dir in build/windows/tests/core build/windows/src/cli; do
  mkdir -p "$dir/fonts"
  for f in "${fonts[@]}"; do
    [ -f "$f" ] && cp -u "$f" "$dir/fonts/"
  done
done

export QT_QPA_PLATFORM=offscreen
status=0
echo "== core tests under Wine"
"$wine" build/windows/tests/core/kelvora_core_tests.exe --gtest_brief=1 || status=1

echo "== batch tool under Wine beside the Linux build"
if [ -x build/release/tests/cli/kelvora_cli_tests ]; then
  KELVORA_WINDOWS_CLI="$(pwd)/build/windows/src/cli/kelvora-cli.exe" KELVORA_WINE="$wine" \
    build/release/tests/cli/kelvora_cli_tests --gtest_brief=1 --gtest_filter='WindowsBuild*' || status=1
else
  echo "build/release has no batch tool tests: run scripts/build.sh release first" >&2
  status=1
fi
exit $status
