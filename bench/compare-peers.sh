#!/usr/bin/env bash
# Times Kelvora side by side with its peers on this machine and prints the ratios:
#   - kelvora-cli chart of the 801-row survey (its whole depth on one A4 page) and of the
#     sample survey, against gnuplot drawing the same curves (pdfcairo, A4) from a data file
#     this script writes, with the same texts as our chart at the same places (every word
#     pdftotext finds on our page becomes a gnuplot label);
#   - 100 charts in one kelvora-cli run against one gnuplot process writing the 100 files;
#   - package of 20 full surveys against the separate chart --sections, sheet and xml runs
#     that make the same contents, started 15 at a time (xargs -P 15), each run into an empty
#     output folder (the last run's files removed and the disk synced outside the timing);
#   - package of 1000 surveys on every core and on one (taskset -c 0), and its peak memory;
#   - the main window's time until it is shown, and its memory then, against a bare Qt main
#     window (bench/bare_window.cpp), on the X display or under Xvfb.
# Each figure is the median of repeated runs (KELVORA_BENCH_RUNS, 21 by default; the 1000
# surveys KELVORA_BENCH_1000_RUNS, 3 by default), the two sides of a line taking turns.
# KELVORA_BENCH_SKIP_1000=1 leaves the 1000 surveys out.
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

# The median wall time in milliseconds of running the command `runs` times. When the variable
# before_each names a command, it runs before each run, outside the timing.
before_each=""
median_ms() {
  local n="$1"
  shift
  local i t0 t1
  for ((i = 0; i < n; i++)); do
    if [ -n "$before_each" ]; then $before_each; fi
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
  done | sort -n | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The medians in milliseconds of two commands (shell functions or programs without arguments),
# "A B", each run `runs` times, taking turns: a machine whose speed drifts during the
# measurement (a shared host, another job starting) moves both sides alike instead of the one
# measured second.
median_pair_ms() {
  local n="$1" a="$2" b="$3"
  local i t0 t1
  : >"$work/pair.a"
  : >"$work/pair.b"
  for ((i = 0; i < n; i++)); do
    for side in a b; do
      if [ -n "$before_each" ]; then $before_each; fi
      local cmd="$a"
      [ "$side" = b ] && cmd="$b"
      t0=$(date +%s%N)
      $cmd >/dev/null 2>&1 || { echo "failed: $cmd" >&2; return 1; }
      t1=$(date +%s%N)
      echo $(((t1 - t0) / 1000)) >>"$work/pair.$side"
    done
  done
  local med='{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'
  echo "$(sort -n "$work/pair.a" | awk "$med") $(sort -n "$work/pair.b" | awk "$med")"
}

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

# gnuplot draws the same curves: depth downward, one line per time column, A4 portrait PDF,
# and the texts of our chart of the same survey as labels where our page has them.
labels_of() {  # OUR.pdf: gnuplot label commands for every word on its first page
  pdftotext -bbox -f 1 -l 1 "$1" - | sed -n 's|.*<word xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="[0-9.]*" yMax="\([0-9.]*\)">\(.*\)</word>.*|\1 \2 \3 \4|p' |
    awk '{x = $1; y = ($2 + $3) / 2; $1 = $2 = $3 = ""; t = substr($0, 4)
          gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&quot;/, "\"", t); gsub(/&apos;/, "\047", t); gsub(/&amp;/, "\\&", t)
          gsub(/\\/, "\\\\", t); gsub(/"/, "\\\"", t)
          printf "set label \"%s\" at screen %.4f, %.4f left font \"IPAPGothic,9\"\n", t, x / 595.28, 1 - y / 841.89}'
}
gnuplot_plot() {  # DATA CURVES OUT
  cat <<GP
set output '$3'
plot for [i=2:$(($2 + 1))] '$1' using i:1 with lines linewidth 2 title sprintf("%d", i - 1)
GP
}
gnuplot_setup() {  # LABELS
  cat <<GP
set terminal pdfcairo size 21cm,29.7cm font "IPAPGothic,9"
set yrange [*:*] reverse
set ylabel "深度 (m)"
set xlabel "比抵抗値変化量"
set grid
set key bottom right
GP
  cat "$1"
}
for name in survey801 sample; do
  curves=$("$build/bench/kelvora-bench-survey" curves "$work/$name.KVX" "$work/$name.dat")
  echo "$curves" >"$work/$name.curves"
  QT_QPA_PLATFORM=offscreen "$cli" chart "$work/$name.KVX" -o "$work/$name.pdf" --settings "$work/KVRSET.INI" 2>/dev/null
  labels_of "$work/$name.pdf" >"$work/$name.labels"
  { gnuplot_setup "$work/$name.labels"; gnuplot_plot "$work/$name.dat" "$curves" "$work/$name-gnuplot.pdf"; } >"$work/$name.gp"
done

echo "Kelvora against gnuplot on $(nproc) cores, medians of $runs runs, the two sides taking turns"
printf '%-44s %11s %11s\n' "" "kelvora" "gnuplot"
for name in survey801 sample; do
  our_chart() { "$cli" chart "$work/$name.KVX" -o "$work/$name.pdf" --settings "$work/KVRSET.INI"; }
  gnuplot_chart() { gnuplot "$work/$name.gp"; }
  read -r k g < <(QT_QPA_PLATFORM=offscreen median_pair_ms "$runs" our_chart gnuplot_chart)
  target=$([ "$name" = survey801 ] && echo "≥ 5" || echo "> 1")
  printf '%-44s %8s ms %8s ms   %s× faster (target %s; %s words of text)\n' "one chart, $name" "$k" "$g" "$(ratio "$g" "$k")" \
    "$target" "$(wc -l <"$work/$name.labels")"
done
printf '%-44s %8s KB %8s KB   (target ≤ 70 KB)\n' "PDF of the 801-row chart" "$(($(stat -c %s "$work/survey801.pdf") / 1000))" \
  "$(($(stat -c %s "$work/survey801-gnuplot.pdf") / 1000))"

# 100 charts: the sample survey under 100 names; gnuplot writes the 100 files from one script.
mkdir -p "$work/many" "$work/many-out" "$work/many-gnuplot"
for i in $(seq -w 1 100); do cp "$sample" "$work/many/S$i.KVX"; done
{
  gnuplot_setup "$work/sample.labels"
  for i in $(seq -w 1 100); do gnuplot_plot "$work/sample.dat" "$(cat "$work/sample.curves")" "$work/many-gnuplot/S$i.pdf"; done
} >"$work/hundred.gp"
hundred_runs() {
  for f in "$work"/many/*.KVX; do
    "$cli" chart "$f" -o "$work/many-out/$(basename "$f" .KVX).pdf" --settings "$work/KVRSET.INI" || return 1
  done
}
many_runs=$(((runs + 4) / 5))
our_hundred() { "$cli" chart "$work/many" --out-dir "$work/many-out" --settings "$work/KVRSET.INI"; }
gnuplot_hundred() { gnuplot "$work/hundred.gp"; }
read -r k g < <(QT_QPA_PLATFORM=offscreen median_pair_ms "$many_runs" our_hundred gnuplot_hundred)
printf '%-44s %8s ms %8s ms   %s× faster (target ≥ 5)\n' "100 charts: one kelvora-cli | one gnuplot" "$k" "$g" "$(ratio "$g" "$k")"
k=$(QT_QPA_PLATFORM=offscreen median_ms "$many_runs" hundred_runs)
printf '%-44s %8s ms %8s ms   %s× faster\n' "100 charts: 100 kelvora-cli | one gnuplot" "$k" "$g" "$(ratio "$g" "$k")"

# The delivery of 20 full surveys: one package run against the single-file runs that make the
# same contents, 15 surveys at a time.
mkdir -p "$work/twenty" "$work/separate"
"$build/bench/kelvora-bench-survey" delivery "$work/twenty" 20
separate_runs() {
  ls "$work"/twenty/*.KVX | xargs -P 15 -I{} sh -c '
    b="$2/$(basename "$1" .KVX)"
    "$0" chart "$1" -o "$b.pdf" --sections --settings "$3" && "$0" sheet "$1" -o "$b-sheet.pdf" --settings "$3" &&
      "$0" xml "$1" -o "$b.XML" --settings "$3"' "$cli" {} "$work/separate" "$work/KVRSET.INI"
}
package_run() { "$cli" package "$work/twenty" -o "$work/delivery" --settings "$work/KVRSET.INI"; }
# Both start from an empty output folder, and the removal of the last run's files (slow where
# the file system discards freed blocks at once) and the disk's write-back are not timed.
clear_outputs() { rm -rf "$work/delivery" "$work/separate" && mkdir -p "$work/separate" && sync; }
before_each=clear_outputs
read -r k s < <(QT_QPA_PLATFORM=offscreen median_pair_ms "$runs" package_run separate_runs)
before_each=""
printf '%-44s %8s ms %8s ms   %s× faster (target ≥ 2)\n' "20 surveys: package | separate runs, 15 at once" "$k" "$s" "$(ratio "$s" "$k")"

if [ "${KELVORA_BENCH_SKIP_1000:-}" != 1 ]; then
  mkdir -p "$work/thousand"
  for i in $(seq 0 49); do
    for f in "$work"/twenty/*.KVX; do cp "$f" "$work/thousand/$(basename "$f" .KVX)-$i.KVX"; done
  done
  package_1000() {  # [taskset -c 0]: peak KB and milliseconds
    rm -rf "$work/delivery"
    local t0 t1
    t0=$(date +%s%N)
    "$@" /usr/bin/time -f %M -o "$work/peak" "$cli" package "$work/thousand" -o "$work/delivery" --settings "$work/KVRSET.INI" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo "$(cat "$work/peak") $(((t1 - t0) / 1000000))"
  }
  # KELVORA_BENCH_1000_RUNS turns of each (3 by default), taking turns; the medians.
  : >"$work/all.runs"
  : >"$work/one.runs"
  for ((i = 0; i < ${KELVORA_BENCH_1000_RUNS:-3}; i++)); do
    package_1000 >>"$work/all.runs"
    package_1000 taskset -c 0 >>"$work/one.runs"
  done
  middle() { sort -n -k2 "$1" | awk '{v[NR] = $0} END {print v[int((NR + 1) / 2)]}'; }
  read -r _ all < <(middle "$work/all.runs")
  read -r _ one < <(middle "$work/one.runs")
  peak=$(sort -n "$work/all.runs" | tail -1 | cut -d' ' -f1)  # the highest of the turns
  peak1=$(sort -n "$work/one.runs" | tail -1 | cut -d' ' -f1)
  printf '%-44s %8s ms %8s ms   %s× faster on %s cores (target ≥ 10)\n' "1000 surveys: every core | taskset -c 0" "$all" "$one" \
    "$(ratio "$one" "$all")" "$(nproc)"
  printf '%-44s %8s MB %8s MB   (target ≤ 300 MB)\n' "1000 surveys: peak memory" "$((peak / 1024))" "$((peak1 / 1024))"
fi

if [ -n "${DISPLAY:-}" ]; then
  window_part
elif command -v xvfb-run >/dev/null 2>&1; then
  # A bare X server without a window manager: the program's own window is the one mapped.
  KELVORA_BENCH_RUNS="$runs" xvfb-run -a -s "-screen 0 1366x768x24" bash "$root/bench/compare-peers.sh" --window-only
else
  echo "window: no display and no xvfb-run; skipped"
fi
