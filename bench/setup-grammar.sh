#!/usr/bin/env bash
# Set-up of the grammar benchmark (bench/grammar_bench.cpp): Debian Policy
# 4.6.2.0 as plain text (policy.txt from the debian-policy package), fetched
# once with apt-get download into ${XDG_CACHE_HOME:-$HOME/.cache}/lingu/ and
# extracted beside it; running it again changes nothing. Prints the text's
# path.
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/lingu"
text="$cache/debian-policy-4.6.2.0/policy.txt"
if [ ! -s "$text" ]; then
  mkdir -p "$cache"
  work="$(mktemp -d "$cache/.policy.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get download -qq debian-policy=4.6.2.0 >/dev/null)
  dpkg-deb --fsys-tarfile "$work"/debian-policy_*.deb |
    tar -x -C "$work" --wildcards './usr/share/doc/debian-policy/policy.txt*'
  found="$(find "$work/usr/share/doc/debian-policy" -name 'policy.txt*' | head -1)"
  [ -n "$found" ] || { echo "setup-grammar: policy.txt not in the package" >&2; exit 1; }
  mkdir -p "$work/out"
  case "$found" in
    *.gz) gzip -dc "$found" >"$work/out/policy.txt" ;;
    *) cp "$found" "$work/out/policy.txt" ;;
  esac
  rm -rf "$cache/debian-policy-4.6.2.0"
  mv "$work/out" "$cache/debian-policy-4.6.2.0"
fi
echo "$text"
