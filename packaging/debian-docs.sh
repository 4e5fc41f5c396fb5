#!/bin/sh
# Makes the documents of the Debian package in OUT_DIR: changelog.gz, the Debian changelog
# entry of this version made from CHANGELOG.md (the section of the version, or "Unreleased"
# before the release), and each manual page given, compressed as Debian keeps them (gzip -9n:
# no name, no time stamp, so the same sources give the same bytes).
#   debian-docs.sh CHANGELOG.md VERSION DATE MAINTAINER OUT_DIR [MANPAGE ...]
set -eu
changelog="$1" version="$2" date="$3" maintainer="$4" out="$5"
shift 5
mkdir -p "$out"

section=Unreleased
if grep -q "^## $version\( \|$\)" "$changelog"; then section="$version"; fi
{
  echo "kelvora ($version) unstable; urgency=medium"
  echo
  awk -v section="$section" '
    # A bullet and its continuation lines become one change, wrapped to 78 bytes.
    function flush(  n, words, i, line, lead) {
      if (para == "") return
      n = split(para, words, " ")
      line = "  *"
      for (i = 1; i <= n; i++) {
        if (length(line) + 1 + length(words[i]) > 78 && line != "  *" && line != "   ") {
          print line
          line = "   "
        }
        line = line " " words[i]
      }
      print line
      para = ""
      changes++
    }
    /^## / { if (inside) { flush(); inside = 0 } else if (substr($0, 4) == section || index($0, "## " section " ") == 1) inside = 1; next }
    !inside { next }
    /^### / { flush(); if (changes) print ""; print "  [ " substr($0, 5) " ]"; next }
    /^- / { flush(); para = substr($0, 3); next }
    /^[ \t]*$/ { flush(); next }
    { if (para != "") { sub(/^[ \t]+/, ""); para = para " " $0 } }
    END { flush(); if (!changes) print "  * Release " section "." }
  ' "$changelog"
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "$date")"
} | gzip -9n >"$out/changelog.gz"

for page in "$@"; do
  gzip -9n <"$page" >"$out/$(basename "$page").gz"
done
