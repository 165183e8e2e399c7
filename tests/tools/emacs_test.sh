#!/usr/bin/env bash
# Emacs as lingu's user: flyspell and ispell over a text with ten planted
# errors, a URL, an e-mail address and accented words, and over a TeX file,
# with lingu as Emacs's ispell program; then a word saved to the personal
# word list is known after Emacs restarts. Skipped (77) without emacs.
#   emacs_test.sh LINGU DATA SOURCE_DIR
set -euo pipefail
lingu="$1" data="$2" source="$3"
command -v emacs >/dev/null || { echo "emacs is not installed"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Emacs runs lingu without --data: a wrapper gives it the test's data.
cat >"$work/lingu" <<WRAP
#!/bin/sh
LINGU_DATA='$data' LINGU_DICT_DIR='$work/dict' exec '$lingu' "\$@"
WRAP
chmod +x "$work/lingu"
export LINGU="$work/lingu" LINGU_PERSONAL="$work/personal.txt" HOME="$work"
run_emacs() {  # fixture step
  FIXTURE="$1" STEP="$2" OUT="$work/out" timeout 120 \
    emacs --batch -Q -l "$source/tests/tools/emacs/check.el" >"$work/emacs.log" 2>&1 ||
    { cat "$work/emacs.log" >&2; echo "emacs failed" >&2; exit 1; }
  cat "$work/out"
}
fail=0
expect() {  # file line
  grep -qxF -- "$2" "$1" || { echo "missing: $2"; fail=1; }
}

cp "$source/tests/tools/emacs/fixture.txt" "$source/tests/tools/emacs/fixture.tex" "$work/"
run_emacs "$work/fixture.txt" check >"$work/text.out"
cat "$work/text.out"
expect "$work/text.out" "utf-8: utf-8"
expect "$work/text.out" "flagged: severel erors comittee diskuss recieve untill wierd Definately seperate frobnicate"
expect "$work/text.out" "first: erors errors"
expect "$work/text.out" "first: comittee committee"
expect "$work/text.out" "first: recieve receive"
expect "$work/text.out" "first: seperate separate"

run_emacs "$work/fixture.tex" tex >"$work/tex.out"
cat "$work/tex.out"
expect "$work/tex.out" "flagged: Sentense mispelled"

run_emacs "$work/fixture.txt" "learn frobnicate" >"$work/learn.out"
expect "$work/learn.out" "learned"
# The word is in the personal dictionary that -p names (made by the first word).
[ "$(head -c 8 "$work/personal.txt" | tail -c 6)" = DKTQN2 ] &&
  [ -z "$(echo frobnicate | "$work/lingu" list -p "$work/personal.txt")" ] ||
  { echo "frobnicate not saved"; fail=1; }
run_emacs "$work/fixture.txt" "ask frobnicate" >"$work/ask.out"
cat "$work/ask.out"
expect "$work/ask.out" "answer: frobnicate correct"
exit $fail
