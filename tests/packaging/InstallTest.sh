#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks it as a desktop and a
# package manager see it: the validators, the man pages, the icons, the data
# file type, and the programs running from their installed place.
# usage: InstallTest.sh BUILD_DIR APP_ID PROGRAM...
set -euo pipefail
build=$1 id=$2
shift 2
programs=("$@")

. "$(dirname "$0")/FreshPrefix.sh"
share=$prefix/share

for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin/"
  page=$share/man/man1/$program.1.gz
  if [ -f "$page" ]; then
    # As lintian renders them: any groff warning is a fault of the page.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man page of $program: $warnings"
  else
    fail "$program has no man page"
  fi
done

desktop=$share/applications/$id.desktop
# Hints pass (the three categories are wanted); warnings and errors do not.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
if grep -qE ': (warning|error):' <<<"$report"; then fail "desktop-file-validate: $report"; fi
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_program" ] || fail "the desktop entry starts $exec_program, which is not installed"

report=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $report"
report=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $report"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 48 256; do
  png=$share/icons/hicolor/${size}x$size/apps/$id.png
  read -r width height < <(od -An -j16 -N8 --endian=big -tu4 "$png")
  [ "$width $height" = "$size $size" ] || fail "icon $png is ${width}x$height"
done
[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

# The file type as the desktop's own database reads it, in either case.
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database refused the file type"
files=$(mktemp -d)
trap 'rm -rf "$prefix" "$files"' EXIT
for name in panorama.kzd PANORAMA.KZD; do
  cp "$share/kzpano/samples/takao-fuji.kzd" "$files/$name"
  type=$(XDG_DATA_HOME=$share XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$files/$name" |
    sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-kzpano-data ] || fail "$name is recognised as '$type'"
done

# The installed command draws the installed sample.
table=$("$prefix/bin/kzpano-table" "$share/kzpano/samples/takao-fuji.kzd" 2>/dev/null) ||
  fail "the installed kzpano-table refused the installed sample"
case $table in
  number,kind,name,*target*obstacle*) ;;
  *) fail "the installed kzpano-table printed no table" ;;
esac

# kzpano loads its module of GDAL and Exiv2 at run time from below the prefix.
[ -n "$(find "$prefix/lib"* -name 'kzpano-field.*' -print -quit 2>/dev/null)" ] || fail "the module of GDAL and Exiv2 is not installed"

[ -f "$share/doc/kzpano/copyright" ] || fail "no copyright file"

[ "$failures" -eq 0 ]
