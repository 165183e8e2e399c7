#!/usr/bin/env bash
# tools/build-language-data builds a language again only when an input
# changed or a file it wrote is gone, also when the patterns could not be
# written as a hyphenation file (Norwegian's): run with a stand-in builder
# that records its calls, on the Italian sources in the cache (skipped, 77,
# when they are not there: the further languages' data build fetches them).
#
#   language_data_stamp_test.sh SOURCE-DIR
set -uo pipefail
root="$1"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/sources/it-IT"
if [ ! -s "$cache/words.txt" ] || [ ! -s "$cache/hyph.pat.txt" ]; then
  echo "skipped: no Italian sources in $cache"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The stand-in writes the file named after --out or --output; its
# hyphenation fails as the real one does when the patterns do not fit, if
# $work/fail-hyphenation exists, and is killed as by the system when memory
# runs short, if $work/kill-hyphenation exists.
cat >"$work/builder" <<STUB
#!/usr/bin/env bash
echo "\$1" >>"$work/calls"
if [ "\$1" = hyphenation ] && [ -e "$work/kill-hyphenation" ]; then
  kill -KILL \$\$
fi
if [ "\$1" = hyphenation ] && [ -e "$work/fail-hyphenation" ]; then
  echo "lingu-build hyphenation: error: the pattern data exceed 131071 codes" >&2
  exit 1
fi
while [ \$# -gt 0 ]; do
  case "\$1" in --out|--output) echo data >"\$2"; shift ;; esac
  shift
done
STUB
chmod +x "$work/builder"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
build() {  # OUT [TAG]: runs the build, prints the builder's calls
  rm -f "$work/calls"
  "$root/tools/build-language-data" "${2:-it-IT}" "$work/builder" "$1" >/dev/null 2>"$work/log" ||
    { cat "$work/log"; fail "the build into $1 failed"; }
  [ -f "$work/calls" ] && tr '\n' ' ' <"$work/calls"
}

calls="$(build "$work/out")"
[ "$calls" = "lexicon rules hyphenation " ] || fail "first build called: $calls"
[ -s "$work/out/39-spell.dat" ] && [ -s "$work/out/39-hyph.dat" ] || fail "files not written"
calls="$(build "$work/out")"
[ -z "$calls" ] || fail "an unchanged build called: $calls"
rm "$work/out/39-hyph.dat"
calls="$(build "$work/out")"
[ "$calls" = "lexicon rules hyphenation " ] || fail "a lost hyphenation file was not rebuilt: $calls"

# Patterns that do not fit: tried twice, the spelling file stands alone,
# and the next build has nothing to do.
touch "$work/fail-hyphenation"
calls="$(build "$work/alone")"
[ "$calls" = "lexicon rules hyphenation hyphenation " ] || fail "build without hyphenation called: $calls"
grep -q "no hyphenation file for it-IT" "$work/log" || fail "no message: $(cat "$work/log")"
[ -s "$work/alone/39-spell.dat" ] && [ ! -e "$work/alone/39-hyph.dat" ] || fail "wrong files written"
calls="$(build "$work/alone")"
[ -z "$calls" ] || fail "a build whose patterns did not fit is repeated: $calls"
rm "$work/alone/39-spell.dat"
calls="$(build "$work/alone")"
[ -n "$calls" ] || fail "a lost spelling file was not rebuilt"

# A killed hyphenation builder fails the build, leaves no files and no
# stamp, and the next build builds everything again.
touch "$work/kill-hyphenation"
rm -f "$work/fail-hyphenation" "$work/calls"
if "$root/tools/build-language-data" it-IT "$work/builder" "$work/killed" >/dev/null 2>"$work/log"; then
  fail "a build whose hyphenation was killed succeeded"
fi
grep -q "stopped by signal 9" "$work/log" || fail "no message for the killed builder: $(cat "$work/log")"
[ ! -e "$work/killed/.inputs-it-IT" ] && [ ! -e "$work/killed/39-spell.dat" ] ||
  fail "a killed build left a stamp or files"
rm "$work/kill-hyphenation"
calls="$(build "$work/killed")"
[ "$calls" = "lexicon rules hyphenation " ] || fail "the build after a killed one called: $calls"
[ -s "$work/killed/39-hyph.dat" ] || fail "the build after a killed one wrote no hyphenation file"

# Bokmaal and nynorsk share one spelling file: either tag builds it and
# both hyphenation files once, and the other tag then has nothing to do.
norwegian="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/sources"
if [ -s "$norwegian/nb-NO/hyph.pat.txt" ] && [ -s "$norwegian/nn-NO/hyph.pat.txt" ]; then
  rm -f "$work/fail-hyphenation"
  calls="$(build "$work/no" nn-NO)"
  [ "$calls" = "lexicon rules hyphenation hyphenation " ] || fail "nn-NO build called: $calls"
  for f in 47-spell.dat 47-hyph.dat 47n-hyph.dat; do [ -s "$work/no/$f" ] || fail "nn-NO wrote no $f"; done
  calls="$(build "$work/no" nb-NO)"
  [ -z "$calls" ] || fail "nb-NO after nn-NO built again: $calls"
else
  echo "Norwegian sources not in the cache: their case skipped"
fi

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "language data stamps: all right"
