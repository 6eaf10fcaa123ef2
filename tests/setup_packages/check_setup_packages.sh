#!/usr/bin/env bash
# check_setup_packages.sh CMAKECACHE [--omit PACKAGE]
#
# Every file that the configure found under /usr (a cache entry whose value is
# an existing file there) must come from a package that scripts/setup.sh
# installs, directly or through that package's dependencies, or from an
# Essential package that every Debian system has. Otherwise a machine that
# once installed the package by hand builds, and a new machine's configure
# fails. Names each file, its package and the cache entry.
#
# --omit PACKAGE drops one package from the set-up's list, to show that the
# check names what the build would then lack.
set -euo pipefail
cache=$1; shift
omit=
if [ "${1:-}" = --omit ]; then omit=$2; fi
here=$(cd "$(dirname "$0")" && pwd)
setup=$here/../../scripts/setup.sh

mapfile -t listed < <(bash "$setup" --list | grep -vx -- "$omit")

# The closure: the listed packages and everything they depend on, as
# installed here (names without their architecture).
closure=$(
  {
    printf '%s\n' "${listed[@]}"
    apt-cache depends --recurse --installed --no-recommends --no-suggests \
      --no-conflicts --no-breaks --no-replaces --no-enhances "${listed[@]}" 2>/dev/null |
      sed -n 's/^ *\(Pre\)\?Depends: <\?\([^ >]*\)>\?$/\2/p'
    dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'
  } | sed 's/:.*//' | sort -u)

# Cache entries whose value is a file under /usr, as ENTRY<TAB>FILE.
entries=$(sed -n 's/^\([A-Za-z0-9_.+-]*\):[A-Z]*=\(\/usr\/.*\)$/\1\t\2/p' "$cache" |
  while IFS=$'\t' read -r name value; do
    [ -f "$value" ] && printf '%s\t%s\n' "$name" "$value"
  done || true)
if [ -z "$entries" ]; then
  echo "no cache entry names a file under /usr in $cache: nothing was checked" >&2
  exit 1
fi

owner_of() {
  # dpkg knows a file by the path its package ships: on a merged-/usr system
  # /usr/bin/bash is /bin/bash there, and alternatives are links.
  local f=$1 candidates=("$1") real
  real=$(readlink -f "$f")
  candidates+=("$real" "${f#/usr}" "${real#/usr}")
  for c in "${candidates[@]}"; do
    local out
    out=$(dpkg -S "$c" 2>/dev/null | grep -v '^diversion' | head -n1) || true
    if [ -n "$out" ]; then printf '%s\n' "${out%%: /*}" | sed 's/, /\n/g; s/:[a-z0-9]*//g' | head -n1; return; fi
  done
}

status=0
checked=0
while IFS=$'\t' read -r name file; do
  checked=$((checked + 1))
  pkg=$(owner_of "$file")
  if [ -z "$pkg" ]; then
    echo "$name = $file belongs to no package (installed by hand?)"
    status=1
  elif ! grep -qx -- "$pkg" <<<"$closure"; then
    echo "$name = $file comes from package $pkg, which scripts/setup.sh does not install"
    status=1
  fi
done <<<"$entries"
[ $status = 0 ] && echo "all $checked files the configure found under /usr come from the set-up's packages"
exit $status
