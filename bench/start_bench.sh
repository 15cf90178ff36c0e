#!/bin/bash
# Start-up of the program beside its start with a large DXF as argument:
# the window shown and the first repaint of the import done. Old and new
# builds alternate run by run so both see the same minutes of the machine.
#   DISPLAY=:N bench/start_bench.sh RUNS BIN_FOLDER... 
# Each BIN_FOLDER is a built program folder (build/bin); it is copied to a
# scratch folder first (the program writes its settings and folders there).
# A run ends when the program's window is shown and its threads have used no
# CPU for 0.4 s; the figure is the time of the last CPU use after the start
# (wall) and the CPU time used until then, from /proc/PID/task/*/schedstat
# (without the kernel-memory thread, which is not start-up work).
# Prints per folder and case the median, minimum and maximum over the runs.
set -u
runs=${1:?runs}; shift
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "start_bench: DISPLAY is not set (start Xvfb)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-start-bench-XXXXXX") || exit 1
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_dxf_samples.py" "$work" >/dev/null || { echo "start_bench: ezdxf is needed (python3-ezdxf)"; exit 1; }
dxf="$work/mixed_100k.dxf"
folders=(); names=()
k=0
for f in "$@"; do
  cp -r "$f" "$work/bin$k" && folders+=("$work/bin$k") && names+=("$f")
  k=$((k + 1))
done

cpu_ns() {  # CPU nanoseconds of the threads of process $1
  # The thread that pages in the geometry kernel's memory a second after
  # the start is not part of the start-up; it is left out.
  local sum=0 t v name
  for t in /proc/"$1"/task/*; do
    read -r name < "$t/comm" 2>/dev/null
    [ "$name" = "qz-kernel-mem" ] && continue
    read -r v _ < "$t/schedstat" 2>/dev/null && sum=$((sum + v))
  done
  echo "$sum"
}

one_run() {  # folder, args... ; prints "wall_ms cpu_ms"
  local folder=$1; shift
  local t0 now last cpu prev shown=0
  t0=$(date +%s%N)
  (cd "$folder" && exec ./QZCAD8 "$@" >/dev/null 2>&1) &
  local pid=$!
  pids+=("$pid")
  last=$t0; prev=0
  while :; do
    now=$(date +%s%N)
    cpu=$(cpu_ns "$pid")
    if [ "$cpu" != "$prev" ]; then prev=$cpu; last=$now; fi
    if [ $shown -eq 0 ] && xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then shown=1; fi
    if [ $shown -eq 1 ] && [ $((now - last)) -gt 400000000 ]; then break; fi
    if [ $((now - t0)) -gt 60000000000 ]; then echo "timeout"; break; fi
    sleep 0.005
  done
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "$(((last - t0) / 1000000)) $((prev / 1000000))"
}

declare -A results
for ((r = 0; r < runs; r++)); do
  for i in "${!folders[@]}"; do
    results["$i plain"]+="$(one_run "${folders[$i]}") "
    results["$i dxf"]+="$(one_run "${folders[$i]}" "$dxf") "
  done
done

median() {  # numbers... -> median min max
  printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m, a[1], a[NR]}'
}
for i in "${!folders[@]}"; do
  for c in plain dxf; do
    set -- ${results["$i $c"]}
    walls=(); cpus=()
    while [ $# -ge 2 ]; do walls+=("$1"); cpus+=("$2"); shift 2; done
    read -r wm wlo whi <<<"$(median "${walls[@]}")"
    read -r cm clo chi <<<"$(median "${cpus[@]}")"
    printf '%-32s %-6s wall %6s ms (%s-%s)  cpu %6s ms (%s-%s)  n=%d\n' "${names[$i]}" "$c" \
      "$wm" "$wlo" "$whi" "$cm" "$clo" "$chi" "${#walls[@]}"
  done
done
