#!/bin/sh
# DXF open and DXF-to-PDF beside LibreCAD 2.2's `librecad dxf2pdf`, in one run
# on the same files: example_2000.dxf of the shared test data and the large
# files of make_dxf_samples.py. Prints one line per file and program: wall
# seconds and peak memory (GNU time). LibreCAD gets 120 s per file.
#   bench/dxf_peer_bench.sh [BUILD_DIR]      (default: build)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
shared=$root/../shared/testdata/dwg-dxf
# Everything goes to a scratch folder removed at the end: LibreCAD 2.2's -o
# takes no value and writes the PDF beside its input, so it converts a copy.
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-dxf-peer-bench-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_dxf_samples.py" "$work" || { echo "dxf_peer_bench: ezdxf is needed (python3-ezdxf)"; exit 1; }

files="$shared/example_2000.dxf $work/lines_100k.dxf $work/mixed_100k.dxf $work/lines_1m.dxf"
measure() {  # label, command...
  label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt"
  rc=$?
  set -- $(tail -1 "$work/time.txt")
  printf '  %-26s %8s s %8s MB%s\n' "$label" "$1" "$(($2 / 1024))" "$( [ $rc -eq 0 ] || echo "  (exit $rc)")"
}
for f in $files; do
  [ -f "$f" ] || { echo "$(basename "$f"): missing, skipped"; continue; }
  echo "$(basename "$f") ($(du -m "$f" | cut -f1) MB)"
  measure "QZCAD8 open" "$build/bench/open_bench" "$f"
  measure "QZCAD8 open + PDF" "$build/bench/pdf_bench" "$f" "$work/qz.pdf"
  if command -v librecad >/dev/null; then
    mkdir -p "$work/lc" && cp "$f" "$work/lc/in.dxf"
    measure "LibreCAD dxf2pdf" env QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf -a "$work/lc/in.dxf"
    rm -rf "$work/lc"
  else
    echo "  LibreCAD dxf2pdf           not installed (Debian package librecad)"
  fi
done
