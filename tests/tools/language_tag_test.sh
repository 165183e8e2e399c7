#!/usr/bin/env bash
# The full tags that tools/build-data and ./run build for a language name:
# a table of names as users type them, and every name lingu dicts lists
# resolves to a tag lingu dicts lists too (so that the data a name builds is
# the data lingu opens for it).
#
#   language_tag_test.sh LINGU LANGUAGE-TAG-SCRIPT
set -uo pipefail
lingu="$1" resolve="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

while read -r name want; do
  got="$("$resolve" "$name")" || fail "$name not resolved"
  [ "$got" = "$want" ] || fail "$name gave '$got', not $want"
done <<'CASES'
cs cs-CZ
CS cs-CZ
czech cs-CZ
ru ru-RU
Russian ru-RU
ru_RU ru-RU
el el-GR
pt pt-PT
pt_BR pt-BR
brazilian pt-BR
no nb-NO
nb_no nb-NO
nynorsk nn-NO
es es-ES
de-ch de-CH
en en-US
british en-GB
CASES

# Names nobody knows stay as given and fail.
for name in xx af-ZA "cs CZ" ""; do
  got="$("$resolve" "$name")" && fail "'$name' resolved to $got"
  [ "$got" = "$name" ] || fail "'$name' printed as '$got'"
done

dicts="$("$lingu" dicts)" || fail "lingu dicts"
[ -n "$dicts" ] || fail "lingu dicts lists nothing"
for name in $dicts; do
  tag="$("$resolve" "$name")" || { fail "lingu dicts lists $name, which does not resolve"; continue; }
  grep -qx "${tag/-/_}" <<<"$dicts" || fail "$name resolves to $tag, which lingu dicts does not list"
done
# Every language whose data tools/build-data --all builds is listed.
for tag in en-US en-GB fr-FR de-DE de-CH hu-HU pl-PL fi-FI it-IT ca-ES es-ES pt-PT pt-BR el-GR cs-CZ \
           ru-RU da-DK nl-NL sv-SE nb-NO nn-NO; do
  grep -qx "${tag/-/_}" <<<"$dicts" || fail "lingu dicts does not list $tag"
done

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "language names: all resolved"
