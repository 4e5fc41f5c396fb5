#!/usr/bin/env bash
# Times Kelvora side by side with its peers on this machine and prints the ratios:
#   - kelvora-cli chart of the 801-row survey (its whole depth on one A4 page) and of the
#     sample survey, against gnuplot drawing the same curves (pdfcairo, A4) from a data file
#     this script writes;
#   - 100 charts in one kelvora-cli run against 100 gnuplot runs;
#   - the main window's time until it is shown, and its memory then, against a bare Qt main
#     window (bench/bare_window.cpp), on the X display or under Xvfb.
# Each figure is the median of repeated runs (KELVORA_BENCH_RUNS, 21 by default).
# Run by hand (not part of CI): it installs gnuplot when it is missing and builds the
# release build when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
runs="${KELVORA_BENCH_RUNS:-21}"
build="$root/build/release"

if [ "${1:-}" != "--window-only" ]; then
  if ! command -v gnuplot >/dev/null 2>&1; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gnuplot-nox >/dev/null
  fi
  bash scripts/build.sh release >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
: >"$work/KVRSET.INI"  # factory settings, whatever the application folder holds

# The median wall time in milliseconds of running the command `runs` times.
median_ms() {
  local n="$1"
  shift
  local i t0 t1
  for ((i = 0; i < n; i++)); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
  done | sort -n | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

window_part() {
  local starter="$build/bench/kelvora-window-start"
  if [ ! -x "$starter" ]; then
    echo "window: kelvora-window-start was not built (no xcb); skipped"
    return
  fi
  mkdir -p "$work/home"
  local k b i
  for ((i = 0; i < runs; i++)); do
    HOME="$work/home" QT_QPA_PLATFORM=xcb "$starter" 300 "$build/src/app/kelvora" >>"$work/kelvora.win"
    QT_QPA_PLATFORM=xcb "$starter" 300 "$build/bench/kelvora-bare-window" >>"$work/bare.win"
  done
  med() { sort -n -k"$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  local kt kk bt bk
  kt=$(med "$work/kelvora.win" 1); kk=$(med "$work/kelvora.win" 2)
  bt=$(med "$work/bare.win" 1); bk=$(med "$work/bare.win" 2)
  printf '%-44s %8s ms %8s ms   %s× the time (target ≤ 1.8)\n' "window shown: kelvora | bare Qt window" "$kt" "$bt" "$(ratio "$kt" "$bt")"
  printf '%-44s %8s KB %8s KB   %s× the memory (target ≤ 1.5)\n' "memory when shown" "$kk" "$bk" "$(ratio "$kk" "$bk")"
}

if [ "${1:-}" = "--window-only" ]; then
  window_part
  exit 0
fi

cli="$build/src/cli/kelvora-cli"
survey="$work/survey801.KVX"
"$build/bench/kelvora-bench-survey" survey "$survey"
sample="$work/sample.KVX"
cp examples/sample.KVX "$sample"

# gnuplot draws the same curves: depth downward, one line per time column, A4 portrait PDF.
gnuplot_script() {  # DATA CURVES OUT
  cat <<GP
set terminal pdfcairo size 21cm,29.7cm font "IPAPGothic,9"
set output '$3'
set yrange [*:*] reverse
set ylabel "深度 (m)"
set xlabel "比抵抗値変化量"
set grid
set key bottom right
plot for [i=2:$(($2 + 1))] '$1' using i:1 with lines linewidth 2 title sprintf("%d", i - 1)
GP
}
for name in survey801 sample; do
  curves=$("$build/bench/kelvora-bench-survey" curves "$work/$name.KVX" "$work/$name.dat")
  gnuplot_script "$work/$name.dat" "$curves" "$work/$name-gnuplot.pdf" >"$work/$name.gp"
done

echo "Kelvora against gnuplot on $(nproc) cores, medians of $runs runs"
printf '%-44s %11s %11s\n' "" "kelvora" "gnuplot"
for name in survey801 sample; do
  k=$(QT_QPA_PLATFORM=offscreen median_ms "$runs" "$cli" chart "$work/$name.KVX" -o "$work/$name.pdf" --settings "$work/KVRSET.INI")
  g=$(median_ms "$runs" gnuplot "$work/$name.gp")
  target=$([ "$name" = survey801 ] && echo "≥ 2" || echo "> 1")
  printf '%-44s %8s ms %8s ms   %s× faster (target %s)\n' "one chart, $name" "$k" "$g" "$(ratio "$g" "$k")" "$target"
done

# 100 charts: the sample survey under 100 names.
mkdir -p "$work/many" "$work/many-out"
for i in $(seq -w 1 100); do cp "$sample" "$work/many/S$i.KVX"; done
hundred_gnuplot() { for ((i = 0; i < 100; i++)); do gnuplot "$work/sample.gp" || return 1; done; }
hundred_runs() {
  for f in "$work"/many/*.KVX; do
    "$cli" chart "$f" -o "$work/many-out/$(basename "$f" .KVX).pdf" --settings "$work/KVRSET.INI" || return 1
  done
}
many_runs=$(((runs + 4) / 5))
g=$(median_ms "$many_runs" hundred_gnuplot)
if QT_QPA_PLATFORM=offscreen "$cli" --help 2>&1 | grep -q -- '--out-dir'; then
  k=$(QT_QPA_PLATFORM=offscreen median_ms "$many_runs" "$cli" chart "$work/many" --out-dir "$work/many-out" --settings "$work/KVRSET.INI")
  printf '%-44s %8s ms %8s ms   %s× faster (target ≥ 5)\n' "100 charts: one kelvora-cli | 100 gnuplot" "$k" "$g" "$(ratio "$g" "$k")"
else
  echo "100 charts in one kelvora-cli run: this kelvora-cli takes one input per run (no --out-dir)"
fi
k=$(QT_QPA_PLATFORM=offscreen median_ms "$many_runs" hundred_runs)
printf '%-44s %8s ms %8s ms   %s× faster\n' "100 charts: 100 kelvora-cli | 100 gnuplot" "$k" "$g" "$(ratio "$g" "$k")"

if [ -n "${DISPLAY:-}" ]; then
  window_part
elif command -v xvfb-run >/dev/null 2>&1; then
  # A bare X server without a window manager: the program's own window is the one mapped.
  KELVORA_BENCH_RUNS="$runs" xvfb-run -a -s "-screen 0 1366x768x24" bash "$root/bench/compare-peers.sh" --window-only
else
  echo "window: no display and no xvfb-run; skipped"
fi
