#!/usr/bin/env bash
# Cross-builds the core, the batch tool and the core's tests for 64-bit Windows with Debian's
# mingw-w64 compiler, into build/windows.
#   scripts/windows.sh          build
#   scripts/windows.sh test     build, then run the core tests and the batch tool's checks under Wine
#
# libxml2 and libdeflate have no mingw packages in Debian: they are built here from Debian's
# own source packages (fetched by `apt-get source` through a private apt configuration whose
# deb-src entries follow this machine's deb entries; the system's sources stay untouched), with
# the cross compiler, together with GoogleTest from /usr/src/googletest. They go into a cache
# folder outside the tree ($KELVORA_WINDOWS_CACHE, by default ~/.cache/kelvora-windows) and are
# built once per source version.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs="${KELVORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cache="${KELVORA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvora-windows}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
prefix="$cache/prefix"
mkdir -p "$cache" "$prefix"

# --- Debian's source packages, through a private apt configuration -------------------------
aptdir="$cache/apt"
apt_options=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
  -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root" -o "Acquire::Languages=none")

# Writes deb-src entries for every deb entry of the system's apt sources (one-line and deb822
# forms), so the private configuration uses the same mirror and suites as the installed system.
write_source_entries() {
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  : >"$aptdir/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$aptdir/sources.list"
  done
  : >"$aptdir/sources.list.d/debian-src.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$f" >>"$aptdir/sources.list.d/debian-src.sources"
  done
}

# Unpacks Debian's source of package $1 into $cache/src and prints its folder.
debian_source() {
  local package=$1 dir
  dir=$(find "$cache/src" -maxdepth 1 -type d -name "$package-[0-9]*" 2>/dev/null | sort | tail -n 1)
  if [ -z "$dir" ]; then
    if [ ! -f "$aptdir/updated" ]; then
      write_source_entries
      apt-get "${apt_options[@]}" -q update >&2
      touch "$aptdir/updated"
    fi
    mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get "${apt_options[@]}" -q source "$package" >&2)
    dir=$(find "$cache/src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -n 1)
  fi
  echo "$dir"
}

# Builds the CMake project in $2 (a stamp named $1 keeps it from being built again).
cross_build() {
  local name=$1 source=$2
  shift 2
  local stamp="$prefix/.built-$name-$(basename "$source")"
  [ -f "$stamp" ] && return 0
  echo "== $name for Windows, from $(basename "$source")"
  rm -rf "$cache/build/$name"
  cmake -S "$source" -B "$cache/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVORA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$cache/build/$name" -j "$jobs" >/dev/null
  cmake --install "$cache/build/$name" >/dev/null
  touch "$stamp"
}

# libxml2 reads the exchange XML only: no iconv (the stratum reader hands it text it has
# decoded already), no network, no compression, no programs.
cross_build libxml2 "$(debian_source libxml2)" \
  -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
  -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_PROGRAMS=OFF \
  -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_THREADS=ON -DLIBXML2_WITH_MODULES=OFF
# libdeflate (the PDF streams): Debian's version builds with its own Makefile.
deflate_source=$(debian_source libdeflate)
deflate_stamp="$prefix/.built-libdeflate-$(basename "$deflate_source")"
if [ ! -f "$deflate_stamp" ]; then
  echo "== libdeflate for Windows, from $(basename "$deflate_source")"
  rm -rf "$cache/build/libdeflate"
  cp -a "$deflate_source" "$cache/build/libdeflate"
  make -C "$cache/build/libdeflate" -j "$jobs" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
    libdeflatestatic.lib >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$cache/build/libdeflate/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  cp "$cache/build/libdeflate/libdeflate.h" "$prefix/include/"
  touch "$deflate_stamp"
fi
cross_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

# --- Kelvora -------------------------------------------------------------------------------
echo "== core, batch tool and core tests for Windows"
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVORA_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DKELVORA_BUILD_GUI=OFF -DKELVORA_BENCH=OFF -DKELVORA_PAGE_FONT_DIRS= >/dev/null
cmake --build build/windows -j "$jobs"

if [ "${1:-}" = "test" ]; then
  exec bash scripts/wine-tests.sh
fi
