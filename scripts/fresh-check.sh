#!/usr/bin/env bash
# Tries the README's two commands on a bare Debian 12 as a new contributor's machine has it:
# makes a minimal bookworm root with debootstrap (--variant=minbase), clones this repository's
# committed HEAD into it and runs, there, as root:
#     bash scripts/run.sh        (installs, builds, shows the sample survey)
#     bash scripts/test.sh       (every test)
# A package missing from scripts/install-deps.sh fails here, where the development machine
# hides it. Run it before landing a change that adds or removes a dependency. It downloads and
# builds everything from nothing (tens of minutes), so it is not part of the CI run.
#
#   scripts/fresh-check.sh [--keep] [ROOT_FOLDER]
#
# Needs root (debootstrap, chroot, a private mount namespace). ROOT_FOLDER (default: a new
# folder under /var/tmp) must be empty or missing; it is removed at the end unless --keep is
# given. The archive is the one this machine's apt sources name for bookworm; the environment
# variable FRESH_CHECK_MIRROR names another. KELVORA_JOBS is passed on. The log of the run in
# the root goes to standard output; the exit code is that of the two commands.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"

keep=0
if [ "${1:-}" = "--keep" ]; then keep=1; shift; fi
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: run as root (debootstrap and chroot need it)" >&2
  exit 2
fi

export DEBIAN_FRONTEND=noninteractive
if ! command -v debootstrap >/dev/null 2>&1; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends debootstrap
fi

# The Debian archive this machine's apt uses for bookworm: deb822 ".sources" stanzas and
# one-line ".list" entries. Empty when none is found (debootstrap then takes its own default).
host_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() { if (uri != "" && suites ~ /(^| )bookworm( |$)/ && uri ~ /\/debian\/?$/ && found == "") found = uri; uri = ""; suites = "" }
      /^[ \t]*$/ { flush(); next }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { $1 = ""; suites = $0 " " }
      END { flush(); if (found != "") print found }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                       if ($(i + 1) == "bookworm" && $i ~ /\/debian\/?$/) { print $i; exit } }' "$f"
  done
}
mirror="${FRESH_CHECK_MIRROR:-$(host_mirror | head -n 1)}"

# This machine's Debian entries of bookworm's suites (bookworm, bookworm-updates,
# bookworm-security), deb822 stanzas and one-line entries, for the root's own apt sources:
# debootstrap gives the root bookworm alone, while a Debian 12 as installed also takes the
# point-release and security updates.
host_debian_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ &&
         /(^|\n)URIs:[^\n]*\/debian(-security)?\/?([ \t]|\n|$)/ && /(^|\n)Suites:[^\n]*bookworm/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb"); sub(/^\n/, ""); print }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" && / bookworm/ && /\/debian(-security)?\/? / { print }' "$f"
  done
}

root="${1:-}"
if [ -z "$root" ]; then
  root="$(mktemp -d /var/tmp/kelvora-fresh.XXXXXX)"
elif [ -e "$root" ] && [ -n "$(ls -A "$root")" ]; then
  echo "fresh-check: $root is not empty" >&2
  exit 2
fi
mkdir -p "$root"
root="$(realpath "$root")"
# The root's "/" must be open to every user, as on an installed system: mktemp makes it 0700,
# and the print scheduler's helpers, which run as the lp user, could then reach no file in it.
chmod 0755 "$root"

# The mounts below live in a private mount namespace and end with it; the root is removed
# only when nothing is mounted under it any more.
cleanup() {
  if [ "$keep" -eq 1 ]; then
    echo "fresh-check: the root is kept in $root"
  elif grep -qF " $root/" /proc/self/mounts; then
    echo "fresh-check: something is still mounted under $root; it is left as it is" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "fresh-check: uncommitted changes are not tried, only the commit $(git rev-parse --short HEAD)" >&2
fi

start=$SECONDS
echo "== debootstrap --variant=minbase bookworm ${mirror:-(default archive)}"
debootstrap --variant=minbase bookworm "$root" ${mirror:+"$mirror"} >"$root.debootstrap.log" 2>&1 || {
  tail -n 30 "$root.debootstrap.log" >&2
  rm -f "$root.debootstrap.log"
  exit 1
}
rm -f "$root.debootstrap.log"
echo "   root made in $((SECONDS - start)) s"
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [ -z "${FRESH_CHECK_MIRROR:-}" ]; then
  entries="$(host_debian_entries)"
  if printf '%s\n' "$entries" | grep -q 'URIs:'; then
    printf '%s\n' "$entries" | grep -v '^deb ' >"$root/etc/apt/sources.list.d/debian.sources"
    : >"$root/etc/apt/sources.list"
  fi
  if printf '%s\n' "$entries" | grep -q '^deb '; then
    printf '%s\n' "$entries" | grep '^deb ' >>"$root/etc/apt/sources.list"
  fi
fi

# The checkout and the run script go into the home folder of root as the new root's own
# passwd names it.
home="$(awk -F: '$1 == "root" { print $6 }' "$root/etc/passwd")"
head="$(git rev-parse HEAD)"
git clone --quiet --no-checkout "$repo" "$root$home/kelvora"
git -C "$root$home/kelvora" checkout --quiet --detach "$head"
echo "== commit $(git rev-parse --short HEAD) cloned into the root"

# Inside: the README's two commands, each timed, in a clean environment.
cat >"$root$home/fresh-run.sh" <<'EOF'
set -euo pipefail
cd "$HOME/kelvora"
for step in "bash scripts/run.sh" "bash scripts/test.sh"; do
  echo "== $step"
  begin=$SECONDS
  $step
  echo "   $step: $((SECONDS - begin)) s"
done
EOF

status=0
unshare --mount --propagation private bash -c '
  set -e
  root="$1"
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  exec chroot "$root" /usr/bin/env -i HOME="$3" LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${2:+KELVORA_JOBS=$2} /bin/bash "$3/fresh-run.sh"
' fresh-check "$root" "${KELVORA_JOBS:-}" "$home" </dev/null || status=$?

echo "== fresh-check: $( [ $status -eq 0 ] && echo passed || echo "failed ($status)") in $((SECONDS - start)) s"
exit $status
