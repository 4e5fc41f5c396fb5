#!/usr/bin/env bash
# Builds the Debian package from an existing build tree into a temporary folder and checks
# what it installs: the two programs, the readme in the data folder, the menu entry, the file
# type of measurement files, the icon and the AppStream metainfo, each valid for its tools; the
# copyright file, the changelog and the manual pages; lintian finds no error and no warning
# but the package's own overrides; a build for installation takes Debian's hardening flags.
#   check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! (cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1); then
  cat "$tmp/cpack.log" >&2
  fail "cpack could not build the package"
fi
debs=("$tmp"/kelvora_*.deb)
[ -f "${debs[0]}" ] || fail "no kelvora_*.deb in the package folder"
deb="${debs[0]}"

id=jp.kelvora.Kelvora
dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/contents"
for f in ./usr/bin/kelvora ./usr/bin/kelvora-cli ./usr/share/kelvora/kvrreadme.txt ./usr/share/kelvora/kelvora-page-fonts.conf \
         ./usr/share/kelvora/examples/sample.KVX ./usr/share/applications/$id.desktop \
         ./usr/share/mime/packages/$id.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
         ./usr/share/metainfo/$id.metainfo.xml ./usr/share/doc/kelvora/copyright ./usr/share/doc/kelvora/changelog.gz \
         ./usr/share/man/man1/kelvora.1.gz ./usr/share/man/man1/kelvora-cli.1.gz ./usr/share/lintian/overrides/kelvora; do
  grep -qxF "$f" "$tmp/contents" || fail "the package lacks $f"
done
# The batch tool's Qt module sits in the library folder.
grep -qE '^\./usr/lib/([^/]+/)?kelvora/kelvora-cli-pages\.so$' "$tmp/contents" || fail "the package lacks the batch tool's Qt module"
# So does its XML module.
grep -qE '^\./usr/lib/([^/]+/)?kelvora/kelvora-cli-xml\.so$' "$tmp/contents" || fail "the package lacks the batch tool's XML module"
# Nothing goes beside the programs: the readme lives in the data folder.
[ "$(grep -c '^\./usr/bin/.' "$tmp/contents")" -eq 2 ] || fail "unexpected files in /usr/bin"

depends="$(dpkg-deb -f "$deb" Depends)"
for p in fonts-ipafont fonts-liberation qt6-translations-l10n libqt6widgets6 libqt6printsupport6 libqt6svg6; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
grep -qx 'Exec=kelvora %f' "$root/usr/share/applications/$id.desktop" || fail "the menu entry does not pass the file on"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$tmp/appstream.log" 2>&1 ||
  { cat "$tmp/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }

# The file type, compiled as the system compiles it, matches *.KVX in any letter case.
mkdir -p "$tmp/mime/packages"
cp "$root/usr/share/mime/packages/$id.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime"
grep -q '^50:application/x-kelvora-kvx:\*\.kvx$' "$tmp/mime/globs2" || fail "no case-blind *.kvx glob in globs2"
grep -q '地下水検層ファイル' "$tmp/mime/application/x-kelvora-kvx.xml" || fail "the file type lacks its Japanese name"

# The packaged batch tool runs.
"$root/usr/bin/kelvora-cli" --version >"$tmp/version" || fail "the packaged kelvora-cli does not start"
# It draws a PDF by itself and a picture through its Qt module, found from where it is installed.
sample="$root/usr/share/kelvora/examples/sample.KVX"
: >"$tmp/KVRSET.INI"
XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=offscreen "$root/usr/bin/kelvora-cli" chart "$sample" -o "$tmp/chart.pdf" --settings "$tmp/KVRSET.INI" ||
  fail "the packaged kelvora-cli cannot draw a PDF"
XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=offscreen "$root/usr/bin/kelvora-cli" chart "$sample" -o "$tmp/chart.png" --dpi 50 --settings "$tmp/KVRSET.INI" ||
  fail "the packaged kelvora-cli cannot draw a picture (its Qt module)"
# It reads a boring exchange document through its XML module, found from where it is installed.
"$root/usr/bin/kelvora-cli" strata "$source/tests/fixtures/strata/BED0400.XML" >"$tmp/strata.json" 2>"$tmp/strata.err" ||
  { cat "$tmp/strata.err" >&2; fail "the packaged kelvora-cli cannot read a boring exchange document"; }
grep -qF '"name":"盛土"' "$tmp/strata.json" || fail "the packaged kelvora-cli read no layers from a boring exchange document"
# Installing runs no maintainer script: the private module is no library of the linker's cache.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qE '(postinst|postrm)$' && fail "the package has maintainer scripts"

# The changelog entry is this version's, in Debian's format.
version="$(dpkg-deb -f "$deb" Version)"
zcat "$root/usr/share/doc/kelvora/changelog.gz" | head -n 1 | grep -qF "kelvora ($version) " ||
  fail "the changelog does not begin with version $version"
# The batch tool's manual page names every command its --help lists.
for command in $("$root/usr/bin/kelvora-cli" --help | sed -n '/^commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' | sort -u); do
  zcat "$root/usr/share/man/man1/kelvora-cli.1.gz" | grep -qx "\.B $command" || fail "kelvora-cli(1) lacks the command $command"
done
for page in kelvora kelvora-cli; do
  zcat "$root/usr/share/man/man1/$page.1.gz" >"$tmp/$page.1"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$tmp/$page.1" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page(1) draws warnings: $warnings"
done

# lintian: no error and no warning that the package's overrides do not cover.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log" >&2; fail "lintian finds faults in the package"; }

# A build for installation is made with Debian's hardening flags.
cmake -S "$source" -B "$tmp/installed" -G Ninja -DKELVORA_INSTALLED_BUILD=ON -DKELVORA_BUILD_GUI=OFF \
  -DKELVORA_BENCH=OFF >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log" >&2; fail "cmake"; }
for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now; do
  grep -qF -- "$flag" "$tmp/installed/build.ninja" || fail "a build for installation lacks $flag"
done
echo "package ok: $(basename "$deb") ($(cat "$tmp/version"))"
