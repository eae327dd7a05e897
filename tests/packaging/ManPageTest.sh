#!/usr/bin/env bash
# Installs the build into a fresh prefix and reads every installed program's
# man page against its --help: each option the help names is described, and
# every page carries the one version and date of the release.
# usage: ManPageTest.sh BUILD_DIR VERSION DATE PROGRAM...
set -euo pipefail
build=$1 version=$2 date=$3
shift 3
programs=("$@")

. "$(dirname "$0")/FreshPrefix.sh"

for program in "${programs[@]}"; do
  page=$prefix/share/man/man1/$program.1.gz
  [ -f "$page" ] || { fail "$program has no man page"; continue; }
  # The page's words without troff's escapes for dashes and fonts.
  text=$(zcat "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' -e 's/\\&//g')
  title=$(grep -m1 '^\.TH ' <<<"$text")
  [ "$title" = ".TH ${program^^} 1 $date \"kzpano $version\" \"User Commands\"" ] ||
    fail "$program: the title line is '$title'"
  for option in $(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --help |
    grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$text" || fail "$program(1) does not describe $option"
  done
done

[ "$failures" -eq 0 ]
