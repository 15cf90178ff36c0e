#!/bin/sh
# DWG open as whole processes beside LibreCAD 2.2 (`librecad dxf2pdf` on
# the DXF twin of each drawing), taking turns file by file: every DWG of the
# shared test data of releases 2000 to 2013 that has a DXF twin, and the
# example and sample drawings of the top folder (R13, 2000 and 2018). Each
# file: RUNS rounds of (our open_bench[, an earlier build's], LibreCAD);
# wall and CPU seconds from GNU time; min / median / max per program and
# the ratio of the medians to LibreCAD's.
# SET=large takes only the larger real drawings: every DWG of 150 kB and
# more with a DXF twin, of any release the reader takes (R14 to 2013) and
# the top folder's example (added before their open was tuned; kept).
#   bench/dwg_peer_bench.sh [BUILD_DIR [EARLIER_BUILD_DIR]]   (RUNS=7, SET=all|large)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
earlier=${2:-}
runs=${RUNS:-7}
shared=$root/../shared/testdata/dwg-dxf
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-dwg-peer-XXXXXX")
trap 'rm -rf "$work"' EXIT
command -v librecad >/dev/null || { echo "LibreCAD is not installed (Debian package librecad)"; exit 1; }

files=""
for d in 2000 2004 2007 2010 2013; do
  for f in "$shared/$d"/*.dwg; do
    [ -f "${f%.dwg}.dxf" ] && files="$files $f"
  done
done
for f in example_r13 sample_2000 example_2018 sample_2018; do files="$files $shared/$f.dwg"; done
if [ "${SET:-all}" = large ]; then
  files=""
  for f in $(find "$shared" -name '*.dwg' -size +150k | sort); do
    case "$f" in */2018/*) continue ;; esac
    [ -f "${f%.dwg}.dxf" ] && files="$files $f"
  done
fi

# One timed run: "wall cpu" seconds into $work/t.txt.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$work/t.txt" "$@" >/dev/null 2>&1
  awk '{printf "%s %.3f\n", $1, $2 + $3}' "$work/t.txt"
}
# min/median/max of a column of numbers.
stats() { sort -n | awk '{v[NR]=$1} END {printf "%.3f %.3f %.3f", v[1], v[int((NR+1)/2)], v[NR]}'; }

echo "load average $(cut -d' ' -f1-3 /proc/loadavg); $runs rounds per file; seconds min/median/max"
printf '%-28s %-26s %-26s %-26s %6s %6s\n' file "ours wall" "ours cpu" "LibreCAD wall (cpu med)" "wall" "cpu"
for f in $files; do
  name=$(echo "$f" | sed "s|$shared/||")
  twin="$work/$(basename "${f%.dwg}").dxf"
  cp "${f%.dwg}.dxf" "$twin"
  : >"$work/ours"; : >"$work/old"; : >"$work/lc"
  i=0
  while [ $i -lt "$runs" ]; do
    timed "$build/bench/open_bench" "$f" >>"$work/ours"
    [ -n "$earlier" ] && timed "$earlier/bench/open_bench" "$f" >>"$work/old"
    timed env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf "$twin" >>"$work/lc"
    i=$((i + 1))
  done
  ow=$(cut -d' ' -f1 "$work/ours" | stats); oc=$(cut -d' ' -f2 "$work/ours" | stats)
  lw=$(cut -d' ' -f1 "$work/lc" | stats); lc=$(cut -d' ' -f2 "$work/lc" | stats)
  rw=$(echo "$ow $lw" | awk '{printf "%.2f", $2 / $5}')
  rc=$(echo "$oc $lc" | awk '{printf "%.2f", $2 / $5}')
  printf '%-28s %-26s %-26s %-26s %6s %6s\n' "$name" "$ow" "$oc" "$lw ($(echo $lc | cut -d' ' -f2))" "$rw" "$rc"
  if [ -n "$earlier" ]; then
    ew=$(cut -d' ' -f1 "$work/old" | stats); ec=$(cut -d' ' -f2 "$work/old" | stats)
    printf '%-28s %-26s %-26s %-26s %6s %6s\n' "  earlier build" "$ew" "$ec" "" \
      "$(echo "$ew $lw" | awk '{printf "%.2f", $2 / $5}')" "$(echo "$ec $lc" | awk '{printf "%.2f", $2 / $5}')"
  fi
  rm -f "$twin" "${twin%.dxf}.pdf"
done
