#!/bin/bash
# DXF to PDF beside LibreCAD 2.2's `librecad dxf2pdf`, whole processes, on
# the 100,000-LINE and the 100,000-entity mixed files of
# make_dxf_samples.py: drawings whose PDF page holds the whole drawing
# (example_2000.dxf lies off its sheet and gives a blank page, so it is not
# timed). Each PDF's ink (the share of its page clearly darker than white,
# read back by poppler's pdftoppm at 600 pixels across) is printed beside
# its times, ours and LibreCAD's; a blank page is marked BLANK. LibreCAD 2.2
# does not finish the mixed file (it takes over a minute even for 10,000
# mixed entities): its run is bounded at 60 s, and a file it does not finish
# in time is timed for the builds alone. The builds given (their
# bench/pdf_bench) and LibreCAD take turns run by run on one core, so all
# see the same minutes of the machine; prints per file and program the
# median, minimum and maximum wall and CPU time (user + system, the process
# and its children) over the runs and the medians' ratios to LibreCAD's,
# with the load average before and after (on a loaded machine the CPU times
# are the steadier comparison). Then four real drawings of the shared test
# data, cases added untuned.
#   bench/pdf_peer_bench.sh RUNS CORE BUILD_DIR...
set -u
runs=${1:?runs}; core=${2:?core}; shift 2
here=$(cd "$(dirname "$0")" && pwd)
command -v librecad >/dev/null || { echo "pdf_peer_bench: LibreCAD is not installed (Debian package librecad)"; exit 1; }
command -v pdftoppm >/dev/null || { echo "pdf_peer_bench: pdftoppm is needed to check the PDFs' ink (poppler-utils)"; exit 1; }
# Everything goes to a scratch folder removed at the end: LibreCAD 2.2
# writes the PDF beside its input, so it converts a copy.
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-pdf-peer-bench-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_dxf_samples.py" "$work" >/dev/null || { echo "pdf_peer_bench: ezdxf is needed (python3-ezdxf)"; exit 1; }
builds=("$@")

run_ms() {  # command... -> "wall_ms cpu_ms" of the process and its children ("fail fail", or "over over" past 60 s)
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys, time
t0 = time.perf_counter()
try:
    r = subprocess.run(["taskset", "-c", sys.argv[1]] + sys.argv[2:], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
except subprocess.TimeoutExpired:
    print("over over")
    sys.exit()
wall = (time.perf_counter() - t0) * 1000
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("fail fail" if r.returncode else "%.1f %.1f" % (wall, (u.ru_utime + u.ru_stime) * 1000))
PY
}
ink() {  # PDF -> "12.3 %" of its page inked, "BLANK" for none, "unreadable"
  pdftoppm -gray -singlefile -scale-to 600 "$1" 2>/dev/null | /usr/bin/python3 -c '
import sys
d = sys.stdin.buffer.read()
parts = d.split(maxsplit=4)
if len(parts) < 5 or parts[0] != b"P5" or parts[3] != b"255":
    print("unreadable"); sys.exit()
w, h = int(parts[1]), int(parts[2])
px = parts[4][:w * h]
n = sum(1 for b in px if b < 224)
print("%.1f %%" % (100.0 * n / (w * h)) if n else "BLANK")'
}
stats() {  # numbers... -> median min max
  printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m, a[1], a[NR]}'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); core $core; $runs runs"
# Beside the made files, real drawings of the shared test data no one
# tuned the export for (kept as they are when the code changes).
shared=$(cd "$here/.." && pwd)/../shared/testdata/dwg-dxf
untuned=("$shared/sample_2000.dxf" "$shared/2000/TS1.dxf" "$shared/2004/Surface.dxf" "$shared/2010/Leader.dxf")
for f in "$work/lines_100k.dxf" "$work/mixed_100k.dxf" "${untuned[@]}"; do
  [ -f "$f" ] || { echo "$(basename "$f"): missing, skipped"; continue; }
  mkdir -p "$work/lc" && cp "$f" "$work/lc/in.dxf"
  declare -A wall=() cpu=()
  for ((r = 0; r < runs; r++)); do
    for i in "${!builds[@]}"; do
      read -r w c <<<"$(run_ms "$core" env QZ_PDF_BENCH_NO_INK_CHECK=1 "${builds[$i]}/bench/pdf_bench" "$f" "$work/qz$i.pdf")"
      wall[$i]+="$w "; cpu[$i]+="$c "
    done
    # LibreCAD 2.2 takes minutes over arcs and texts in numbers (over a
    # minute for 10,000 mixed entities), or ends in failure: once past the
    # bound or failed it is not run again for that file.
    case "${wall[lc]:-}" in over* | fail*) continue ;; esac
    read -r w c <<<"$(run_ms "$core" env QT_QPA_PLATFORM=offscreen librecad dxf2pdf -a "$work/lc/in.dxf")"
    wall[lc]+="$w "; cpu[lc]+="$c "
  done
  case "${wall[lc]}" in over* | fail*)
    echo "$(basename "$f") ($(du -k "$f" | cut -f1) kB): median (min-max) over $runs runs"
    if [ "${wall[lc]}" = "over " ]; then
      echo "  LibreCAD dxf2pdf             did not finish within 60 s (run once)"
    else
      echo "  LibreCAD dxf2pdf             failed (exit status not 0; run once)"
    fi
    for i in "${!builds[@]}"; do
      read -r w wlo whi <<<"$(stats ${wall[$i]})"
      read -r c clo chi <<<"$(stats ${cpu[$i]})"
      printf '  %-28s wall %8s ms (%s-%s)  cpu %8s ms (%s-%s)  PDF %s kB  ink %s\n' "${builds[$i]}" "$w" "$wlo" \
        "$whi" "$c" "$clo" "$chi" "$(( $(stat -c %s "$work/qz$i.pdf") / 1024 ))" "$(ink "$work/qz$i.pdf")"
    done
    rm -rf "$work/lc"
    unset wall cpu
    continue
    ;;
  esac
  read -r lw lwlo lwhi <<<"$(stats ${wall[lc]})"
  read -r lc lclo lchi <<<"$(stats ${cpu[lc]})"
  echo "$(basename "$f") ($(du -k "$f" | cut -f1) kB): median (min-max) over $runs runs"
  printf '  %-28s wall %8s ms (%s-%s)  cpu %8s ms (%s-%s)  ink %s\n' "LibreCAD dxf2pdf" "$lw" "$lwlo" "$lwhi" "$lc" "$lclo" \
    "$lchi" "$(ink "$work/lc/in.pdf")"
  for i in "${!builds[@]}"; do
    read -r w wlo whi <<<"$(stats ${wall[$i]})"
    read -r c clo chi <<<"$(stats ${cpu[$i]})"
    printf '  %-28s wall %8s ms (%s-%s)  cpu %8s ms (%s-%s)  %.2f / %.2f x LibreCAD  PDF %s kB  ink %s\n' \
      "${builds[$i]}" "$w" "$wlo" "$whi" "$c" "$clo" "$chi" "$(echo "$w / $lw" | bc -l)" "$(echo "$c / $lc" | bc -l)" \
      "$(( $(stat -c %s "$work/qz$i.pdf") / 1024 ))" "$(ink "$work/qz$i.pdf")"
  done
  rm -rf "$work/lc"
  unset wall cpu
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
