#!/bin/sh
# DWG open as whole processes beside LibreCAD 2.2 (`librecad dxf2pdf` on
# the DXF twin of each drawing), taking turns file by file: every DWG of the
# shared test data of releases 2000 to 2013 that has a DXF twin, and the
# example and sample drawings of the top folder (R13, 2000 and 2018). Each
# file: RUNS rounds of (our open_bench[, an earlier build's], LibreCAD, our
# open_bench opening the file twice); wall milliseconds (clock around the
# process) and CPU seconds (GNU time); min / median / max per program and
# the ratio of the medians to LibreCAD's.
# First and warm opens: "first" is the first round's process of each file
# (a new process reading the file for the first time in the run, one
# sample); "cold" is a new process in every round that reads the file after
# its pages were dropped from the page cache (written back and
# posix_fadvise(POSIX_FADV_DONTNEED), which needs no root; our DWG and
# LibreCAD's DXF twin alike; the programs and their libraries stay
# cached), median (min-max) and the ratio of the medians; "warm" is our second open of
# the file in one process (start-up and first-use costs behind it) beside
# LibreCAD's process less its bare start (a one-LINE DXF, timed in the
# same rounds); "-" where that difference is under 10 ms (within the
# noise of LibreCAD's start: no warm ratio to give).
# SET=large takes only the larger real drawings: every DWG of 150 kB and
# more with a DXF twin, of any release the reader takes (R14 to 2013) and
# the top folder's example (added before their open was tuned; kept).
# CORE=n runs every process on that core (taskset), as the figures in
# README.md were taken.
#   bench/dwg_peer_bench.sh [BUILD_DIR [EARLIER_BUILD_DIR]]   (RUNS=7, SET=all|large, CORE=n)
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

pin=""
[ -n "${CORE:-}" ] && pin="taskset -c $CORE"

# One timed run: "wall_ms cpu_ms" on stdout, the program's output in
# $work/out.txt: the wall time around the process and its CPU time (user and
# system, from the kernel's record of the ended child: GNU time prints it
# in 10 ms steps, too coarse for opens of a few tens of ms).
# With DROP=FILE the file's pages are written back and dropped from the page
# cache first (a clean page the kernel can drop; the DXF twin is a fresh
# copy, so it is written back first).
cat >"$work/timed.py" <<'PY'
import os, subprocess, sys, time
drop = os.environ.get("DROP")
if drop:
    fd = os.open(drop, os.O_RDONLY)
    os.fdatasync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
out = open(sys.argv[1], "wb")
t0 = time.perf_counter()
p = subprocess.Popen(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL)
_, _, ru = os.wait4(p.pid, 0)
wall = (time.perf_counter() - t0) * 1000
print(f"{wall:.1f} {(ru.ru_utime + ru.ru_stime) * 1000:.1f}")
PY
timed() { $pin /usr/bin/python3 "$work/timed.py" "$work/out.txt" "$@"; }
# min/median/max of a column of numbers.
stats() { sort -n | awk '{v[NR]=$1} END {printf "%.1f %.1f %.1f", v[1], v[int((NR+1)/2)], v[NR]}'; }
med() { stats | cut -d' ' -f2; }

# LibreCAD's bare start: a drawing of one line, timed in every round
# beside each file (its median against the file's LibreCAD median).
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n' >"$work/bare.dxf"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg); $runs rounds per file${CORE:+ on core $CORE}; ms, min/median/max"
printf '%-24s %-18s %6s %5s | %-18s %6s %5s | %5s %5s %5s | %6s %6s %5s | %-18s %-18s %5s\n' file "ours wall" first cpu \
  "LibreCAD wall" first cpu wall cpu first "warm" "LC-bare" warm "ours cold" "LibreCAD cold" cold
for f in $files; do
  name=$(echo "$f" | sed "s|$shared/||")
  twin="$work/$(basename "${f%.dwg}").dxf"
  cp "${f%.dwg}.dxf" "$twin"
  : >"$work/ours"; : >"$work/old"; : >"$work/lc"; : >"$work/warm"; : >"$work/bare"
  : >"$work/ocold"; : >"$work/lcold"
  i=0
  while [ $i -lt "$runs" ]; do
    timed "$build/bench/open_bench" "$f" >>"$work/ours"
    [ -n "$earlier" ] && timed "$earlier/bench/open_bench" "$f" >>"$work/old"
    timed env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf "$twin" >>"$work/lc"
    # The same file opened twice in one process: the second open's wall ms.
    timed "$build/bench/open_bench" "$f" "$f" >/dev/null
    sed -n 2p "$work/out.txt" | sed 's/.*"wall_ms":\([0-9.]*\).*/\1/' >>"$work/warm"
    timed env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf "$work/bare.dxf" >>"$work/bare"
    # Each program reading its file with the file's pages out of the cache.
    DROP="$f" timed "$build/bench/open_bench" "$f" >>"$work/ocold"
    DROP="$twin" timed env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf "$twin" >>"$work/lcold"
    i=$((i + 1))
  done
  ow=$(cut -d' ' -f1 "$work/ours" | stats); oc=$(cut -d' ' -f2 "$work/ours" | med)
  lw=$(cut -d' ' -f1 "$work/lc" | stats); lc=$(cut -d' ' -f2 "$work/lc" | med)
  of=$(head -1 "$work/ours" | cut -d' ' -f1); lf=$(head -1 "$work/lc" | cut -d' ' -f1)
  wm=$(med <"$work/warm")
  bare=$(cut -d' ' -f1 "$work/bare" | med)
  lwm=$(echo "$lw" | cut -d' ' -f2)
  ocw=$(cut -d' ' -f1 "$work/ocold" | stats); lcw=$(cut -d' ' -f1 "$work/lcold" | stats)
  printf '%-24s %-18s %6s %5s | %-18s %6s %5s | %5s %5s %5s | %6s %6s %5s | %-18s %-18s %5s\n' "$name" "$ow" "$of" "$oc" "$lw" "$lf" "$lc" \
    "$(echo "$ow $lw" | awk '{printf "%.2f", $2 / $5}')" "$(echo "$oc $lc" | awk '{printf "%.2f", $1 / $2}')" \
    "$(echo "$of $lf" | awk '{printf "%.2f", $1 / $2}')" "$wm" "$(echo "$lwm $bare" | awk '{printf "%.1f", $1 - $2}')" \
    "$(echo "$wm $lwm $bare" | awk '{d = $2 - $3; if (d < 10) printf "-"; else printf "%.2f", $1 / d}')" \
    "$ocw" "$lcw" "$(echo "$ocw $lcw" | awk '{printf "%.2f", $2 / $5}')"
  if [ -n "$earlier" ]; then
    ew=$(cut -d' ' -f1 "$work/old" | stats); ec=$(cut -d' ' -f2 "$work/old" | med)
    ef=$(head -1 "$work/old" | cut -d' ' -f1)
    printf '%-24s %-18s %6s %5s | %-18s %6s %5s | %5s %5s %5s |\n' "  earlier build" "$ew" "$ef" "$ec" "" "" "" \
      "$(echo "$ew $lw" | awk '{printf "%.2f", $2 / $5}')" "$(echo "$ec $lc" | awk '{printf "%.2f", $1 / $2}')" \
      "$(echo "$ef $lf" | awk '{printf "%.2f", $1 / $2}')"
  fi
  rm -f "$twin" "${twin%.dxf}.pdf"
done
rm -f "$work/bare.pdf"
