#!/usr/bin/env bash
# Set-up of the French and German benchmark (bench/language_bench.cpp), into
# ${XDG_CACHE_HOME:-~/.cache}/lingu/bench/language (running it again changes
# nothing):
#
#   manpages-fr.txt, manpages-de.txt   Debian's manpages-fr and manpages-de
#                                      rendered as text with groff
#   aspell/                            GNU Aspell's language files of Debian's
#                                      aspell-fr and aspell-de-1901, and
#                                      master dictionaries fr.rws and de.rws
#                                      made from the same word lists as the
#                                      lexicons (tools/fetch-language-sources)
#
# The packages are fetched with apt-get download and never installed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/bench/language"
mkdir -p "$cache/aspell"
command -v aspell >/dev/null && command -v groff >/dev/null ||
  { echo "aspell and groff are needed" >&2; exit 1; }

unpack() {  # package directory
  local work
  work="$(mktemp -d)"
  chmod 755 "$work"
  (cd "$work" && apt-get download -qq -o APT::Sandbox::User="$(id -un)" "$1" >/dev/null)
  dpkg-deb -x "$work"/"$1"_*.deb "$2"
  rm -rf "$work"
}

for lang in fr de; do
  text="$cache/manpages-$lang.txt"
  if [ ! -s "$text" ]; then
    pages="$(mktemp -d)"
    unpack "manpages-$lang" "$pages"
    find "$pages/usr/share/man/$lang" -name '*.gz' | sort | while read -r page; do
      zcat "$page" | groff -k -man -Tutf8 -rHY=0 -P-c 2>/dev/null | col -bx 2>/dev/null || true
    done >"$text.tmp.$$"
    mv "$text.tmp.$$" "$text"
    rm -rf "$pages"
  fi
done

if [ ! -s "$cache/aspell/fr.dat" ] || [ ! -s "$cache/aspell/de-1901.dat" ]; then
  cp -n /usr/lib/aspell/*.cset /usr/lib/aspell/*.cmap /usr/lib/aspell/*.kbd "$cache/aspell/" 2>/dev/null || true
  for p in aspell-fr aspell-de-1901; do
    files="$(mktemp -d)"
    unpack "$p" "$files"
    cp -n "$files"/usr/lib/aspell/* "$cache/aspell/"
    rm -rf "$files"
  done
fi
for pair in "fr fr fr-FR" "de de-1901 de-DE"; do
  set -- $pair
  list="$("$root/tools/fetch-language-sources" "$3" --no-hyphenation)/words.txt"
  if [ ! -s "$cache/aspell/$1.rws" ]; then
    LC_ALL=C aspell --lang="$2" --data-dir="$cache/aspell" --encoding=utf-8 \
      create master "$cache/aspell/$1.rws.tmp" <"$list" 2>/dev/null
    mv "$cache/aspell/$1.rws.tmp" "$cache/aspell/$1.rws"
  fi
done
echo "language benchmark ready: $cache"
