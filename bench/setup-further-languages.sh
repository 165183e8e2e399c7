#!/usr/bin/env bash
# Set-up of the benchmark of the further languages (bench/further_languages_bench.cpp),
# into ${XDG_CACHE_HOME:-~/.cache}/lingu/bench/further (running it again
# changes nothing):
#
#   aspell/   GNU Aspell's language files of Debian's aspell-LL packages and
#             their master dictionaries, made with aspell from the packages'
#             own word lists (as the packages do when installed); for pt-BR a
#             master dictionary made from wbrazilian (the word list of lingu's
#             pt-BR data, tools/fetch-language-sources) with a language file
#             of our own (pt_BR.dat: Latin-1, no affixes), since Debian's
#             aspell-pt-br is not of independent origin
#   manpages-TAG.txt
#             Debian's manual pages in the language (manpages-LL), rendered
#             as UTF-8 text with groff, for the checking speed
#
#   bench/setup-further-languages.sh [TAG...]   (default: every language with
#                                                 a Debian Aspell dictionary)
#
# The packages are fetched with apt-get download and never installed.
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/lingu/bench/further/aspell"
mkdir -p "$cache"
command -v aspell >/dev/null && command -v precat >/dev/null ||
  { echo "aspell (Debian aspell) is needed" >&2; exit 1; }
cp -n /usr/lib/aspell/*.cset /usr/lib/aspell/*.cmap /usr/lib/aspell/*.kbd "$cache/" 2>/dev/null || true

tags=("$@")
[ "${#tags[@]}" -eq 0 ] && tags=(cs-CZ ru-RU it-IT ca-ES es-ES pt-PT pt-BR da-DK nl-NL sv-SE nb-NO el-GR)
root="$(cd "$(dirname "$0")/.." && pwd)"
pages_of() {  # TAG: the Debian package of the language's manual pages, if any
  case "$1" in
    cs-CZ) echo manpages-cs ;; ru-RU) echo manpages-ru ;; it-IT) echo manpages-it ;;
    es-ES) echo manpages-es ;; pt-BR) echo manpages-pt-br ;; da-DK) echo manpages-da ;;
    nl-NL) echo manpages-nl ;; sv-SE) echo manpages-sv ;; nb-NO) echo manpages-nb ;;
    el-GR) echo manpages-el ;;
  esac
}
for tag in "${tags[@]}"; do
  # The manual pages as text: every page of the package, rendered by groff
  # (input read as UTF-8, as Debian ships them), bytes that are no UTF-8
  # dropped. Languages without such a package fall back to list words.
  pkg="$(pages_of "$tag")"
  text="$(dirname "$cache")/manpages-$tag.txt"
  if [ -n "$pkg" ] && [ ! -s "$text" ]; then
    command -v groff >/dev/null || { echo "groff is needed" >&2; exit 1; }
    work="$(mktemp -d)"
    chmod 755 "$work"
    (cd "$work" && apt-get download -qq -o APT::Sandbox::User="$(id -un)" "$pkg" >/dev/null)
    dpkg-deb -x "$work"/"$pkg"_*.deb "$work/x"
    find "$work/x/usr/share/man" -name '*.gz' | sort | while read -r page; do
      zcat "$page" | groff -k -Kutf-8 -man -Tutf8 -rHY=0 -P-c 2>/dev/null | col -bx 2>/dev/null || true
    done | iconv -c -f utf-8 -t utf-8 >"$text.tmp.$$"
    mv "$text.tmp.$$" "$text"
    rm -rf "$work"
  fi
  if [ "$tag" = pt-BR ]; then
    # Brazilian Portuguese: wbrazilian's words in a language file of our own.
    if [ ! -s "$cache/pt_BR.multi" ]; then
      list="$("$root/tools/fetch-language-sources" pt-BR --no-hyphenation)/words.txt"
      printf 'name pt_BR\ncharset iso-8859-1\nspecial - -*-\n' >"$cache/pt_BR.dat"
      LC_ALL=C aspell --lang=pt_BR --data-dir="$cache" --dict-dir="$cache" --encoding=utf-8 \
        create master "$cache/pt_BR-wbrazilian.rws.tmp" <"$list"
      mv "$cache/pt_BR-wbrazilian.rws.tmp" "$cache/pt_BR-wbrazilian.rws"
      echo "add pt_BR-wbrazilian.rws" >"$cache/pt_BR.multi.tmp"
      mv "$cache/pt_BR.multi.tmp" "$cache/pt_BR.multi"
    fi
    continue
  fi
  case "$tag" in
    cs-CZ) pkg=aspell-cs multi=cs ;;
    ru-RU) pkg=aspell-ru multi=ru ;;
    it-IT) pkg=aspell-it multi=it ;;
    ca-ES) pkg=aspell-ca multi=ca-general ;;
    es-ES) pkg=aspell-es multi=es ;;
    pt-PT) pkg=aspell-pt-pt multi=pt_PT ;;
    da-DK) pkg=aspell-da multi=da ;;
    nl-NL) pkg=aspell-nl multi=nl ;;
    sv-SE) pkg=aspell-sv multi=sv ;;
    nb-NO) pkg=aspell-no multi=nb ;;
    el-GR) pkg=aspell-el multi=el ;;
    *) echo "setup-further-languages: no Aspell dictionary known for $tag" >&2; exit 2 ;;
  esac
  [ -s "$cache/$multi.multi" ] && continue
  work="$(mktemp -d)"
  chmod 755 "$work"
  (cd "$work" && apt-get download -qq -o APT::Sandbox::User="$(id -un)" "$pkg" >/dev/null)
  dpkg-deb -x "$work"/"$pkg"_*.deb "$work/x"
  find "$work/x/usr/lib/aspell" -maxdepth 1 -type f \( -name '*.dat' -o -name '*.multi' \) \
    -exec cp {} "$cache/" \;
  # Each word list becomes the master dictionary its .multi file names, in
  # the language of its .dat file and from that file's character set.
  for list in "$work"/x/usr/share/aspell/*.cwl.gz; do
    name="$(basename "$list" .cwl.gz)"
    lang="${name%%-*}"
    charset="$(sed -n 's/^charset[[:space:]]*//p' "$cache/$lang.dat")"
    zcat "$list" | precat | iconv -f "$charset" -t utf-8 |
      LC_ALL=C aspell --lang="$lang" --data-dir="$cache" --dict-dir="$cache" --encoding=utf-8 \
        create master "$cache/$name.rws.tmp"
    mv "$cache/$name.rws.tmp" "$cache/$name.rws"
  done
  rm -rf "$work"
done
echo "further languages' benchmark ready: $cache"
