#!/bin/sh
# Two builds of script_engine_bench taking turns shape by shape (the first
# build, then the second, for each shape of the table and then for the
# append's growth), each run pinned to one core: every row of both builds
# comes from the same minutes. Each run times its shape 7 times beside
# /usr/bin/python3 (medians, min-max, the ratio).
#
#   bench/script_shapes_turns.sh OLD_BUILD_DIR NEW_BUILD_DIR [CORE [SHAPE...]]
#
# SHAPE: a part of a shape's name (as QZ_SCRIPT_SHAPES takes it); without
# any, every shape of the table and the append's growth.
set -eu
old="$1/bench/script_engine_bench"
new="$2/bench/script_engine_bench"
core="${3:-2}"
shift $(( $# < 3 ? $# : 3 ))
for b in "$old" "$new"; do
  [ -x "$b" ] || { echo "no $b" >&2; exit 1; }
done
if [ $# -eq 0 ]; then
  set -- "s + 'x'" "(variable)" "(char)" "IntToStr" "Copy" "mod 1000003" "while:" "repeat:" \
         "x * 0.5" "a[i mod" "F(i)" "r.Count" "2D:" "flat:" "text:" "recursion:" "for: begin" \
         "case:" "if: and" "if: not" "call: proc" "chars:" "sort:" "real function" "records:" "function: Gcd" \
         "sieve:" "untuned:" "append growth"
fi
uptime
for shape in "$@"; do
  for b in "$old" "$new"; do
    if [ "$b" = "$old" ]; then tag=old; else tag=new; fi
    QZ_SCRIPT_SHAPES="$shape" taskset -c "$core" "$b" --benchmark_filter=NONE 2>&1 |
      grep -E "^(untuned|for|while|repeat|2D|flat|text|recursion|case|if|call|chars|sort|real|records|function|sieve|append growth|goal: append)" | sed "s/^/$tag  /"
  done
done
uptime
