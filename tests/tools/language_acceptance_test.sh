#!/usr/bin/env bash
# Acceptance of one language's data: every word the builder kept verifies,
# and a table of cases (tests/tools/data/languages/TAG.cases) answers as it
# says. Skipped (77) when the language's data or its word list is not there
# (cmake --build <build> --target lingu_language_data builds them).
#
#   language_acceptance_test.sh LINGU DATA-DIR CASES-DIR TAG
#
# A case line is "WORD<TAB>ok", "WORD<TAB>wrong" or "WORD<TAB>wrong<TAB>PROPOSAL"
# (the proposal must be among lingu's) or "WORD<TAB>first<TAB>PROPOSAL" (the
# word is wrong and PROPOSAL is lingu's first) or "WORD<TAB>hyphenate<TAB>BREAKS" (as
# TeX's patterns break the word: co-sti-tu-zio-ne) or "TEXT<TAB>grammar<TAB>LINE"
# (lingu grammar prints LINE for TEXT); "#" starts a comment. An expectation
# written "ok@64" (wrong@64 ...) is checked with lingu --dialect 64.
set -uo pipefail
lingu="$1" data="$2" cases="$3/$4.cases" tag="$4"
sources="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/sources/$tag"
# Words in capitals are checked too (lingu flags them only with
# IsSpellUpperCase), with settings of the test's own.
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}"
settings="$(mktemp -d)"
trap 'rm -rf "$settings"' EXIT
export HOME="$settings" XDG_CONFIG_HOME="$settings/.config"
mkdir -p "$XDG_CONFIG_HOME/lingu"
"$lingu" options IsSpellUpperCase=true >/dev/null
case "$tag" in
  it-IT) file=39-spell.dat ;; ca-ES) file=34c-spell.dat ;; da-DK) file=45-spell.dat ;;
  nl-NL) file=31-spell.dat ;; sv-SE) file=46-spell.dat ;; nb-NO|nn-NO) file=47-spell.dat ;;
  es-ES) file=34-spell.dat ;; pt-PT) file=03-spell.dat ;; pt-BR) file=55-spell.dat ;;
  el-GR) file=30-spell.dat ;; cs-CZ) file=42-spell.dat ;; ru-RU) file=07-spell.dat ;;
  *) echo "no data file known for $tag" >&2; exit 1 ;;
esac
if [ ! -s "$data/$file" ] || [ ! -s "$sources/words.txt" ]; then
  echo "skipped: no $tag data in $data (build target lingu_language_data)"
  exit 77
fi
failures=0
# Words in capitals are checked too (lingu's default, as Aspell's, passes
# them), in options of this run's own.
config="$(mktemp)"
trap 'rm -f "$config"' EXIT
export LINGU_CONFIG="$config"
"$lingu" options IsSpellUpperCase=true >/dev/null || { echo "FAIL: lingu options"; exit 1; }

# Every word of the list the builder kept verifies (a Norwegian list in its
# own dialect). Words the builder drops (outside the host set, too long,
# without a letter) and list entries the word finder splits (digits, a
# space, a period, a slash or a hyphen before an apostrophe inside, a
# hyphen or an apostrophe at an end)
# are left out.
list="$sources/words.txt"
host_set=cp1252
[ "$tag" = el-GR ] && host_set=iso-8859-7
[ "$tag" = cs-CZ ] && host_set=iso-8859-2
[ "$tag" = ru-RU ] && host_set=iso-8859-5
[ "$tag" = nn-NO ] && list="$sources/words2.txt"
# Russian words are checked twice: in the base spelling (dialect 128) a word
# written with one ё is typed with е; with ё (dialect 64) every word as
# listed, but for a word written with е that the list also has with ё.
passes=(128)
[ "$tag" = ru-RU ] && passes=(128 64)
for dialect in "${passes[@]}"; do
asked=()
[ "$dialect" != 128 ] && asked=(--dialect "$dialect")
wrong="$(python3 -c '
import sys
words = []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    w = line.rstrip("\r\n")
    if not w or len(w.encode("utf-8")) > 63 or any(c in w for c in " ./0123456789"):
        continue
    if w[0] in "-\x27" or w[-1] in "-\x27" or "-\x27" in w:
        continue
    try:
        w.encode(sys.argv[2])
    except UnicodeEncodeError:
        continue
    words.append(w)
def one_yo(w):
    low = w.lower()
    return low.count("\u0451") == 1 and len(w) - low.index("\u0451") <= 31
def folded(w):
    return w.replace("\u0451", "\u0435").replace("\u0401", "\u0415")
if sys.argv[3] == "128":
    words = [folded(w) if one_yo(w) else w for w in words]
elif sys.argv[3] == "64":
    with_yo = {folded(w) for w in words if one_yo(w)}
    words = [w for w in words if one_yo(w) or w not in with_yo]
print("\n".join(words))
' "$list" "$host_set" "$([ "$tag" = ru-RU ] && echo "$dialect")" |
  "$lingu" list --lang "$tag" "${asked[@]}" --data "$data" | head -20)"
if [ -n "$wrong" ]; then
  echo "FAIL: list words rejected in $tag (dialect $dialect):"; echo "$wrong"
  failures=$((failures + 1))
fi
done

while IFS=$'\t' read -r word expect proposal; do
  [ -z "$word" ] || [ "${word:0:1}" = "#" ] && continue
  dialect=()
  case "$expect" in *@*) dialect=(--dialect "${expect#*@}"); expect="${expect%@*}" ;; esac
  answer="$("$lingu" check --lang "$tag" "${dialect[@]}" --data "$data" -- "$word" 2>&1)"
  status=$?
  case "$expect" in
    ok) [ "$status" = 0 ] || { echo "FAIL: $word should verify in $tag: $answer"; failures=$((failures + 1)); } ;;
    wrong)
      if [ "$status" != 1 ]; then
        echo "FAIL: $word should be wrong in $tag (status $status): $answer"; failures=$((failures + 1))
      elif [ -n "${proposal:-}" ] && ! grep -q -- "[:,] $proposal\(,\|\$\)" <<<"$answer"; then
        echo "FAIL: $word should propose $proposal in $tag: $answer"; failures=$((failures + 1))
      fi ;;
    first)
      if [ "$status" != 1 ] || [ "${answer#*: }" = "$answer" ] || [ "$(sed 's/^[^:]*: //; s/, .*//' <<<"$answer")" != "$proposal" ]; then
        echo "FAIL: $word should be wrong in $tag with $proposal first: $answer"; failures=$((failures + 1))
      fi ;;
    hyphenate)
      answer="$("$lingu" hyphenate --lang "$tag" --data "$data" -- "$word" 2>&1)"
      [ "$answer" = "$proposal" ] ||
        { echo "FAIL: $word should hyphenate as $proposal in $tag: $answer"; failures=$((failures + 1)); } ;;
    grammar)
      answer="$("$lingu" grammar --lang "$tag" --data "$data" <<<"$word" 2>&1)"
      grep -qxF -- "$proposal" <<<"$answer" ||
        { echo "FAIL: lingu grammar should print $proposal for $word in $tag: $answer"; failures=$((failures + 1)); } ;;
    *) echo "FAIL: bad case line for $word"; failures=$((failures + 1)) ;;
  esac
done <"$cases"
[ "$failures" = 0 ] && echo "$tag: all cases pass"
[ "$failures" = 0 ]
