#!/bin/bash
# What the DXF-to-PDF process spends before and around its own work, for
# one build's bench/pdf_bench:
#   bench/pdf_start_anatomy.sh BUILD_DIR [RUNS [CORE]]
# - the wall time of the process that only starts and ends (pdf_bench with
#   a wrong argument count: libraries loaded and relocated, static
#   initialisers, exit) beside the whole conversion of example_2000.dxf,
#   medians over RUNS runs (default 15) taking turns on core CORE (3);
# - the libraries loaded, the dynamic loader's own statistics;
# - how many symbols the program takes from each library it names, and the
#   Qt symbols bound while example_2000 is converted;
# - when the link left BUILD_DIR/bench/pdf_bench.why (lld's --why-extract),
#   the members of our static libraries that import Qt GUI symbols and the
#   chain of references by which each is pulled from pdf_bench's main file:
#   the edges a converter free of the GUI library has to cut.
set -u
build=${1:?build folder}; runs=${2:-15}; core=${3:-3}
prog=$build/bench/pdf_bench
here=$(cd "$(dirname "$0")" && pwd)
dxf=$(dirname "$here")/../shared/testdata/dwg-dxf/example_2000.dxf
[ -x "$prog" ] || { echo "pdf_start_anatomy: no $prog (build the pdf_bench target)"; exit 1; }
[ -f "$dxf" ] || { echo "pdf_start_anatomy: $dxf is missing"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-pdf-anatomy-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); core $core; $runs runs"
/usr/bin/python3 - "$prog" "$dxf" "$work/out.pdf" "$runs" "$core" <<'PY'
import statistics, subprocess, sys, time
prog, dxf, out, runs, core = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
start, whole = [], []
for _ in range(runs):
    for args, times in (([prog, "-"], start), ([prog, dxf, out], whole)):
        t0 = time.perf_counter()
        subprocess.run(["taskset", "-c", core] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - t0) * 1000)
s, w = statistics.median(start), statistics.median(whole)
print("start and end only  %7.1f ms (%.1f-%.1f)" % (s, min(start), max(start)))
print("example_2000 to PDF %7.1f ms (%.1f-%.1f); start and end %.0f %%" % (w, min(whole), max(whole), 100 * s / w))
PY

echo "libraries loaded: $(ldd "$prog" | grep -c '=>') ($(readelf -d "$prog" | grep -c NEEDED) named by the program)"
LD_DEBUG=statistics "$prog" - 2>&1 >/dev/null | sed -n 's/^ *[0-9]*:[[:space:]]*//p' |
  grep -E 'total startup time|time needed for relocation|time needed to load|final number of relocations' | sed 's/^/  /'

# Imports per library, in the order the loader searches them.
objdump -T "$prog" | awk '$0 ~ /\*UND\*/ {print $NF}' | sed 's/@.*//' | sort -u >"$work/imports"
echo "symbols the program imports, by the library that defines them:"
ldd "$prog" | awk '/=>/ && $3 ~ /^\// {print $1, $3}' | while read -r name path; do
  nm -D --defined-only "$path" 2>/dev/null | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$work/defs"
  comm -12 "$work/imports" "$work/defs" >"$work/from"
  n=$(wc -l <"$work/from")
  [ "$n" -gt 0 ] && printf '  %-28s %5d\n' "$name" "$n"
  case $name in libQt6Gui*) cp "$work/from" "$work/gui" ;; esac
  comm -23 "$work/imports" "$work/from" >"$work/imports.next"
  mv "$work/imports.next" "$work/imports"
done

# With lazy binding a function is bound when first called: what the
# conversion of example_2000 binds in Qt is what it uses of Qt at run time
# (data, vtables among them, is bound at start).
echo "Qt symbols bound while example_2000 is converted:"
LD_DEBUG=bindings LD_DEBUG_OUTPUT="$work/bindings" "$prog" "$dxf" "$work/out.pdf" >/dev/null 2>&1
cat "$work"/bindings.* 2>/dev/null | grep "binding file $prog " | grep -E "to [^ ]*libQt6" |
  sed -n "s/.*symbol \`\([^']*\)'.*/\1/p" | sort -u | c++filt | sed 's/^/  /'

why=$build/bench/pdf_bench.why
[ -f "$work/gui" ] || { echo "no Qt GUI symbols imported"; exit 0; }
[ -f "$why" ] || { echo "($why is absent: linked without lld's --why-extract, no chains)"; exit 0; }
echo "members importing Qt GUI symbols, each with the chain that pulls it in:"
/usr/bin/python3 - "$why" "$build" "$work" <<'PY'
import os, subprocess, sys
why, build, work = sys.argv[1], sys.argv[2], sys.argv[3]
gui = set(open(os.path.join(work, "gui")).read().split())
pulled = {}
for line in open(why).read().splitlines()[1:]:
    ref, ext, sym = line.split("\t")
    pulled.setdefault(ext, (ref, sym))
archives = {}
for root, _, files in os.walk(build):
    for f in files:
        if f.endswith(".a"):
            archives.setdefault(f, os.path.join(root, f))
def member_of(entry):
    archive, member = entry[:-1].split("(", 1)
    return archives.get(os.path.basename(archive)), member
for entry in sorted(pulled):
    if "(" not in entry:
        continue
    archive, member = member_of(entry)
    if not archive:
        continue
    dest = os.path.join(work, "member.o")
    with open(dest, "wb") as f:
        subprocess.run(["ar", "p", archive, member], stdout=f, check=True)
    undef = subprocess.run(["nm", "-u", dest], capture_output=True, text=True).stdout.split()
    used = sorted(s for s in undef if s in gui)
    if not used:
        continue
    print("  %s: %d GUI symbols" % (member, len(used)))
    at, seen = entry, set()
    while at in pulled and at not in seen:
        seen.add(at)
        ref, sym = pulled[at]
        name = subprocess.run(["c++filt", sym], capture_output=True, text=True).stdout.strip()
        print("    <- %s (%s)" % (ref.rsplit("/", 1)[-1], name[:100]))
        at = ref
PY
