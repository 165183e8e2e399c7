#!/usr/bin/env bash
# lingu-function-order.sh BUILD_DIR TEXT [OUT]: writes the order of lingu's
# functions in its program file (see function_order.cmake) from callgrind
# runs of BUILD_DIR's lingu over TEXT (a document, e.g. a manual page
# rendered to text) with BUILD_DIR's data (or the data folder in
# LINGU_ORDER_DATA). First the functions that a check
# of one word and `lingu list` over TEXT run, the most instructions first;
# then those that only pipe mode (with proposals), check and hyphenate over
# the start of TEXT run, in the same way. OUT defaults to the list beside
# this script; relink lingu afterwards.
set -euo pipefail
build=${1:?build directory}; text=${2:?text}
out=${3:-$(dirname "$0")/lingu-function-order.txt}
lingu="$build/tools/lingu"; data=${LINGU_ORDER_DATA:-$build/data}
command -v valgrind > /dev/null || { echo "valgrind is needed" >&2; exit 2; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export LINGU_CONFIG="$work/registry" LINGU_DICT_DIR="$work/dict"; mkdir -p "$work/dict"

profile() {  # profile NAME INPUT ARGS...: a callgrind run of lingu
  local name=$1 input=$2; shift 2
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$name.out" \
    "$lingu" "$@" --data "$data" < "$input" > /dev/null 2>&1 || true  # wrong words: status 1
  [ -s "$work/$name.out" ] || { echo "lingu $* could not be profiled" >&2; exit 1; }
}

# The self cost of each function of the lingu program in callgrind files,
# one "COST NAME" a line. A cost line after calls= is the callee's.
self_costs() {
  awk -v program="$(readlink -f "$lingu")" '
    function named(spec, table,   id, rest) {
      id = spec; sub(/\).*/, "", id); sub(/^\(/, "", id)
      rest = spec; if (sub(/^\([0-9]+\) /, "", rest)) table[id] = rest
      return id
    }
    /^ob=/ { id = named(substr($0, 4), objects); inProgram = (objects[id] == program); next }
    /^cob=/ { named(substr($0, 5), objects); next }
    /^fn=/ { fn = names[named(substr($0, 4), names)]; next }
    /^cfn=/ { named(substr($0, 5), names); next }
    /^calls=/ { skip = 1; next }
    /^[0-9+*-]/ { if (skip) { skip = 0; next } if (inProgram && fn != "") cost[fn] += $2; next }
    END { for (f in cost) if (f !~ /^0x|^\(/) print cost[f], f }  # unnamed code, (below main)
  ' "$@" | awk '{ sum[$2] += $1 } END { for (f in sum) print sum[f], f }' | sort -k1,1nr -k2,2
}

head -c 40000 "$text" > "$work/start.txt"
printf 'word\n' > "$work/word.txt"
profile word "$work/word.txt" list
profile list "$text" list
profile pipe "$work/start.txt" -a
profile check "$work/start.txt" check
profile hyphenate "$work/start.txt" hyphenate
self_costs "$work/word.out" "$work/list.out" | awk '{ print $2 }' > "$work/first"
self_costs "$work/pipe.out" "$work/check.out" "$work/hyphenate.out" | awk '{ print $2 }' |
  grep -vxF -f "$work/first" > "$work/then" || true
cat "$work/first" "$work/then" > "$out"
echo "$(wc -l < "$out") functions written to $out"
