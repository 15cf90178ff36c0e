#!/bin/sh
# DWG open: every .dwg of the shared test data read in one open_bench run
# (the slowest files, the total time, the peak memory, the files refused),
# then the example drawing as DWG opened into a drawing beside LibreCAD
# 2.2's `librecad dxf2pdf` opening example_2000.dxf (and the DXF twin of
# the DWG), in the same run. example_2000.dwg is not in the corpus:
# example_r13.dwg is the same drawing as DWG. Wall seconds and peak memory
# from GNU time; three runs each. With a second build folder (an earlier
# build of the same program, e.g. main's), its open_bench takes turns with
# this one in the side-by-side runs, so both see the same load.
#   bench/dwg_open_bench.sh [BUILD_DIR [EARLIER_BUILD_DIR]]   (default: build)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
earlier=${2:-}
shared=$root/../shared/testdata/dwg-dxf
work=${TMPDIR:-/tmp}/qz_dwg_open_bench
mkdir -p "$work"

find "$shared" -iname '*.dwg' | sort >"$work/files.txt"
echo "whole corpus: $(wc -l <"$work/files.txt") files, one run"
/usr/bin/time -f "%e %M" -o "$work/time.txt" "$build/bench/open_bench" $(cat "$work/files.txt") >"$work/corpus.json"
/usr/bin/python3 - "$work/corpus.json" "$work/time.txt" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith('{')]
wall, peak = open(sys.argv[2]).read().split()[-2:]
opened = [r for r in rows if 'error' not in r]
print(f"  opened {len(opened)}, refused {len(rows) - len(opened)}; sum of opens {sum(r['wall_ms'] for r in rows):.0f} ms;"
      f" process {wall} s, peak {int(peak) // 1024} MB")
slow = sorted(rows, key=lambda r: -r['wall_ms'])
print(f"  files over 1 s: {sum(1 for r in rows if r['wall_ms'] >= 1000)}; slowest:")
for r in slow[:5]:
    print(f"    {r['wall_ms']:8.1f} ms  {r['file'].split('dwg-dxf/')[-1]}")
for r in rows:
    if 'error' in r and 'Unsupported new DWG version' not in r['error']:
        print(f"  failed: {r['file']}: {r['error']}")
PY

measure() {  # label, command...
  label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt"
  rc=$?
  set -- $(tail -1 "$work/time.txt")
  printf '  %-40s %6s s %6s MB%s\n' "$label" "$1" "$(($2 / 1024))" "$( [ $rc -eq 0 ] || echo "  (exit $rc)")"
}
# LibreCAD writes its PDF beside the drawing: copies in the work folder.
cp "$shared/example_2000.dxf" "$shared/example_r13.dxf" "$work/" 2>/dev/null
echo "example drawing, side by side (load average $(cut -d' ' -f1-3 /proc/loadavg))"
for run in 1 2 3; do
  measure "QZCAD8 open example_r13.dwg" "$build/bench/open_bench" "$shared/example_r13.dwg"
  if [ -n "$earlier" ]; then
    measure "  earlier build, same file" "$earlier/bench/open_bench" "$shared/example_r13.dwg"
  fi
  if command -v librecad >/dev/null; then
    measure "LibreCAD dxf2pdf example_2000.dxf" env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf "$work/example_2000.dxf"
    measure "LibreCAD dxf2pdf example_r13.dxf" env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf "$work/example_r13.dxf"
  else
    echo "  LibreCAD dxf2pdf                         not installed (Debian package librecad)"
  fi
done
