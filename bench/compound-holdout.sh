#!/usr/bin/env bash
# How many German compounds the compound analysis finds that the lexicon was
# not given: a seeded 5 % of the list's compounds (words made of two listed
# words, the second one of at least four letters, with or without a linking
# s, es, n or en) are left out of a German lexicon built like
# tools/build-language-data's, and the share of them that verify is printed,
# beside the share of the held-out words' misspellings (a letter dropped in
# the last part) that verify too.
#
#   bench/compound-holdout.sh [BUILD-DIR]     (default build/release)
#
# Needs the German sources in the cache (tools/fetch-language-sources de-DE).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
sources="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/sources/de-DE"
[ -s "$sources/words.txt" ] || { echo "no German list in $sources" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$sources/words.txt" "$work" <<'EOF'
import random, sys
words = [w.rstrip("\n") for w in open(sys.argv[1], encoding="utf-8")]
listed = set(words)
lower = {w.lower() for w in words}
def compound(w):
    for i in range(3, len(w) - 3):
        first, rest = w[:i], w[i:]
        for link in ("", "s", "es", "n", "en"):
            if not rest.startswith(link):
                continue
            last = rest[len(link):]
            if len(last) < 4:
                continue
            if first.lower() in lower and (last.capitalize() in listed or last in listed):
                return True
    return False
compounds = [w for w in words if w[:1].isupper() and compound(w)]
random.seed(15)
held = set(random.sample(compounds, max(1, len(compounds) // 20)))
with open(sys.argv[2] + "/list.txt", "w", encoding="utf-8") as f:
    for w in words:
        if w not in held:
            f.write(w + "\n")
with open(sys.argv[2] + "/held.txt", "w", encoding="utf-8") as f:
    for w in sorted(held):
        f.write(w + "\n")
# A letter dropped in the last four letters: not a word of the list.
with open(sys.argv[2] + "/wrong.txt", "w", encoding="utf-8") as f:
    for w in sorted(held):
        k = len(w) - 1 - random.randrange(4)
        v = w[:k] + w[k + 1:]
        if v not in listed:
            f.write(v + "\n")
print(f"{len(compounds)} compounds among {len(words)} words; {len(held)} held out", file=sys.stderr)
EOF

builder="$build/tools/lingu-build"
"$builder" lexicon --quiet --language 6 --block-size 256 --list "$work/list.txt" \
  --supported-options 224 --compounds "$root/data/compounds/de.compounds" \
  --corrections "$root/data/corrections" --out "$work/lexicon.dat"
"$builder" rules --quiet --lexicon "$work/lexicon.dat" --source "$root/data/rules/german.rules" \
  --out "$work/49-ospell.dat"
share() {  # file: the share of its words lingu accepts
  local total wrong
  total="$(wc -l <"$1")"
  wrong="$("$build/tools/lingu" list --lang de-DE --data "$work" "$1" | sort -u | wc -l)"
  python3 -c "print(f'{100 * ($total - $wrong) / max($total, 1):.1f} % of $total')"
}
echo "held-out compounds that verify: $(share "$work/held.txt")"
echo "their misspellings that verify:  $(share "$work/wrong.txt")"
