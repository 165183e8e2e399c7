#!/usr/bin/env bash
# Set-up of the benchmark of the further languages (bench/further_languages_bench.cpp),
# into ${XDG_CACHE_HOME:-~/.cache}/lingu/bench/further (running it again
# changes nothing):
#
#   aspell/   GNU Aspell's language files of Debian's aspell-LL packages and
#             their master dictionaries LL.rws, made with aspell from the
#             packages' own word lists (as the packages do when installed)
#
#   bench/setup-further-languages.sh [TAG...]   (default: cs-CZ ru-RU)
#
# The packages are fetched with apt-get download and never installed.
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/bench/further/aspell"
mkdir -p "$cache"
command -v aspell >/dev/null && command -v precat >/dev/null ||
  { echo "aspell (Debian aspell) is needed" >&2; exit 1; }
cp -n /usr/lib/aspell/*.cset /usr/lib/aspell/*.cmap /usr/lib/aspell/*.kbd "$cache/" 2>/dev/null || true

tags=("$@")
[ "${#tags[@]}" -eq 0 ] && tags=(cs-CZ ru-RU)
for tag in "${tags[@]}"; do
  case "$tag" in
    cs-CZ) pkg=aspell-cs lang=cs encoding=iso-8859-2 ;;
    ru-RU) pkg=aspell-ru lang=ru encoding=koi8-r ;;
    *) echo "setup-further-languages: no Aspell dictionary known for $tag" >&2; exit 2 ;;
  esac
  [ -s "$cache/$lang.rws" ] && continue
  work="$(mktemp -d)"
  chmod 755 "$work"
  (cd "$work" && apt-get download -qq -o APT::Sandbox::User="$(id -un)" "$pkg" >/dev/null)
  dpkg-deb -x "$work"/"$pkg"_*.deb "$work/x"
  cp "$work"/x/usr/lib/aspell/"$lang"* "$cache/"
  zcat "$work"/x/usr/share/aspell/"$lang".cwl.gz | precat | iconv -f "$encoding" -t utf-8 |
    LC_ALL=C aspell --lang="$lang" --data-dir="$cache" --dict-dir="$cache" --encoding=utf-8 \
      create master "$cache/$lang.rws.tmp"
  mv "$cache/$lang.rws.tmp" "$cache/$lang.rws"
  rm -rf "$work"
done
echo "further languages' benchmark ready: $cache"
