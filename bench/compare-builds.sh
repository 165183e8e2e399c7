#!/usr/bin/env bash
# Compares one benchmark program of two builds, run alternately so that a
# change in the machine's speed hits both alike:
#
#   bench/compare-builds.sh BEFORE AFTER [FILTER] [ROUNDS]
#
# BEFORE and AFTER are the same benchmark built from two commits (copy the
# first one away before building the second). Prints, for every benchmark
# the filter selects, the median CPU time of each over ROUNDS rounds
# (default 5) and the speed ratio before/after (1.00 unchanged, below 1 the
# second build is slower).
set -euo pipefail
[ $# -ge 2 ] || { sed -n '2,12p' "$0"; exit 2; }
before="$1"; after="$2"; filter="${3:-.}"; rounds="${4:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for ((r = 0; r < rounds; ++r)); do
  for side in before after; do
    program="$before"; [ "$side" = after ] && program="$after"
    # The console table: name, time, unit, CPU time, unit, iterations ...
    "$program" --benchmark_filter="$filter" --benchmark_format=console --benchmark_color=false \
        2>/dev/null |
      awk -v side="$side" '$1 ~ /^BM_/ && NF >= 6 && $6 ~ /^[0-9]+$/ { print side, $1, $4, $5 }' \
      >> "$work/times"
  done
done
awk '
  { key = $2; unit[key] = $4; t[$1, key, ++n[$1, key]] = $3; if (!(key in seen)) { seen[key] = 1; order[++keys] = key } }
  function median(side, key,    i, j, m, v, tmp) {
    m = n[side, key]
    for (i = 1; i <= m; ++i) v[i] = t[side, key, i]
    for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (v[j] < v[i]) { tmp = v[i]; v[i] = v[j]; v[j] = tmp }
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  END {
    printf "%-44s %14s %14s %7s\n", "benchmark (median CPU time)", "before", "after", "ratio"
    for (k = 1; k <= keys; ++k) {
      key = order[k]; b = median("before", key); a = median("after", key)
      printf "%-44s %11.3f %-2s %11.3f %-2s %7.3f\n", key, b, unit[key], a, unit[key], (a > 0 ? b / a : 0)
    }
  }' "$work/times"
