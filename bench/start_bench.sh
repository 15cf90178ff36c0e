#!/bin/bash
# Start-up of the program beside its start with a large DXF as argument:
# the window shown and the first repaint of the import done. Old and new
# builds (and LibreCAD, the peer) alternate run by run so all see the same
# minutes of the machine.
#   DISPLAY=:N [START_CASES=plain] bench/start_bench.sh RUNS BIN_FOLDER|librecad...
# Each BIN_FOLDER is a built program folder (build/bin); it is copied to a
# scratch folder first (the program writes its settings and folders there).
# `librecad` runs the installed LibreCAD with the same arguments.
# The window waited for is each program's main window, known by its title:
# LibreCAD shows a splash screen ("LibreCAD") before its main window
# ("LibreCAD - [document]"), and only the latter counts as shown.
# A run ends when the program's main window is shown and its threads have used no
# CPU for 0.4 s, and at least 2 s after the start; the figures are the time the window was first
# seen (shown), the time of the last CPU use after the start (ready) and
# the CPU time used until then, from /proc/PID/task/*/schedstat (without
# a thread named qz-kernel-mem, which earlier builds start a second in to
# page in the geometry kernel's memory), and the idle
# memory at the end: resident (VmRSS) and proportional (Pss, shared pages
# split among their users) set sizes.
# Prints per folder and case the median, minimum and maximum over the runs.
set -u
runs=${1:?runs}; shift
cases=${START_CASES:-plain dxf}
here=$(cd "$(dirname "$0")" && pwd)
[ -n "${DISPLAY:-}" ] || { echo "start_bench: DISPLAY is not set (start Xvfb)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-start-bench-XXXXXX") || exit 1
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
/usr/bin/python3 "$here/make_dxf_samples.py" "$work" >/dev/null || { echo "start_bench: ezdxf is needed (python3-ezdxf)"; exit 1; }
dxf="$work/mixed_100k.dxf"
# LibreCAD runs with a home of its own holding the settings of a user who
# has started it before: a first start (no settings) waits in a welcome
# dialog and never shows the main window by itself.
mkdir -p "$work/lc-home/.config/LibreCAD"
printf '[Appearance]\nLanguage=en\nLanguageCmd=en\n\n[Defaults]\nUnit=Millimeter\n\n[Startup]\nFirstLoad=0\n' \
  >"$work/lc-home/.config/LibreCAD/LibreCAD.conf"
folders=(); names=()
k=0
for f in "$@"; do
  if [ "$f" = librecad ]; then
    folders+=(librecad) && names+=("LibreCAD")
  else
    cp -r "$f" "$work/bin$k" && folders+=("$work/bin$k") && names+=("$f")
  fi
  k=$((k + 1))
done

cpu_ns() {  # CPU nanoseconds of the threads of process $1
  # The thread that pages in the geometry kernel's memory a second after
  # the start is not part of the start-up; it is left out.
  local sum=0 t v name=""
  for t in /proc/"$1"/task/*; do
    read -r name < "$t/comm" 2>/dev/null
    [ "$name" = "qz-kernel-mem" ] && continue
    read -r v _ < "$t/schedstat" 2>/dev/null && sum=$((sum + v))
  done
  echo "$sum"
}

one_run() {  # folder, args... ; prints "shown_ms ready_ms cpu_ms rss_kb pss_kb"
  local folder=$1; shift
  local t0 now last cpu prev shown=0 shownAt=0 title
  t0=$(date +%s%N)
  if [ "$folder" = librecad ]; then
    title='^LibreCAD - '
    (HOME="$work/lc-home" XDG_CONFIG_HOME="$work/lc-home/.config" exec librecad "$@" >/dev/null 2>&1) &
  else
    title='^ＱＺＣＡＤ'
    (cd "$folder" && exec ./QZCAD8 "$@" >/dev/null 2>&1) &
  fi
  local pid=$!
  pids+=("$pid")
  last=$t0; prev=0
  while :; do
    now=$(date +%s%N)
    [ -d /proc/"$pid" ] || { echo "ended early" >&2; break; }
    cpu=$(cpu_ns "$pid")
    if [ "$cpu" != "$prev" ]; then prev=$cpu; last=$now; fi
    if [ $shown -eq 0 ] && xdotool search --all --onlyvisible --pid "$pid" --name "$title" >/dev/null 2>&1; then shown=1; shownAt=$now; fi
    if [ $shown -eq 1 ] && [ $((now - last)) -gt 400000000 ] && [ $((now - t0)) -gt 2000000000 ]; then break; fi
    if [ $((now - t0)) -gt 60000000000 ]; then echo "timeout"; break; fi
    sleep 0.005
  done
  local rss pss
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status 2>/dev/null)
  pss=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null)
  kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "$(((shownAt - t0) / 1000000)) $(((last - t0) / 1000000)) $((prev / 1000000)) ${rss:-0} ${pss:-0}"
}

declare -A results
for ((r = 0; r < runs; r++)); do
  for i in "${!folders[@]}"; do
    for c in $cases; do
      if [ "$c" = plain ]; then results["$i plain"]+="$(one_run "${folders[$i]}") "
      else results["$i dxf"]+="$(one_run "${folders[$i]}" "$dxf") "; fi
    done
  done
done

median() {  # numbers... -> median min max
  printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m, a[1], a[NR]}'
}
for i in "${!folders[@]}"; do
  for c in $cases; do
    set -- ${results["$i $c"]}
    shows=(); walls=(); cpus=(); rsss=(); psss=()
    while [ $# -ge 5 ]; do shows+=("$1"); walls+=("$2"); cpus+=("$3"); rsss+=("$(awk -v k="$4" 'BEGIN {printf "%.1f", k / 1024}')"); psss+=("$(awk -v k="$5" 'BEGIN {printf "%.1f", k / 1024}')"); shift 5; done
    read -r sm slo shi <<<"$(median "${shows[@]}")"
    read -r wm wlo whi <<<"$(median "${walls[@]}")"
    read -r cm clo chi <<<"$(median "${cpus[@]}")"
    read -r rm rlo rhi <<<"$(median "${rsss[@]}")"
    read -r pm plo phi <<<"$(median "${psss[@]}")"
    printf '%-24s %-5s shown %5s ms (%s-%s)  ready %5s ms (%s-%s)  cpu %5s ms (%s-%s)  rss %4s MB (%s-%s)  pss %4s MB (%s-%s)  n=%d\n' \
      "${names[$i]}" "$c" "$sm" "$slo" "$shi" "$wm" "$wlo" "$whi" "$cm" "$clo" "$chi" "$rm" "$rlo" "$rhi" "$pm" "$plo" "$phi" "${#walls[@]}"
  done
done
