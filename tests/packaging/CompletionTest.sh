#!/usr/bin/env bash
# Installs the build into a fresh prefix and tries the bash completion of every
# installed program as bash runs it: sourced on its own in a clean shell, it
# offers the options the program's --help lists, their fixed values, and the
# files of the types the program reads.
# usage: CompletionTest.sh BUILD_DIR PROGRAM...
set -euo pipefail
build=$1
shift
programs=("$@")

. "$(dirname "$0")/FreshPrefix.sh"
completions=$prefix/share/bash-completion/completions
folder=$prefix/files
mkdir "$folder" "$folder/sub"
touch "$folder/a.kzd" "$folder/B.KZD" "$folder/notes.txt" "$folder/photo.jpg" "$folder/dem.tif"

# The words bash would offer for LINE typed into a clean shell, in $folder, one per line, sorted.
complete_line() {
  local program=$1 line=$2
  (cd "$folder" && env -i PATH="$PATH" HOME="$folder" bash --norc --noprofile -c '
    source "$1" || exit 1
    function=$(complete -p "$2" 2>/dev/null | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    [ -n "$function" ] || { echo "no completion for $2" >&2; exit 1; }
    COMP_LINE=$3 COMP_POINT=${#3}
    read -ra COMP_WORDS <<<"$3"; COMP_CWORD=${#COMP_WORDS[@]}
    "$function" "$2"
    printf "%s\n" "${COMPREPLY[@]}" | sort -u' _ "$completions/$program" "$program" "$line")
}

words() { tr ' ' '\n' <<<"$*" | sort -u | sed '/^$/d'; }

for program in "${programs[@]}"; do
  if [ ! -f "$completions/$program" ]; then
    fail "$program has no completion in share/bash-completion/completions"
    continue
  fi
  # Every option the program's help names, and no other.
  listed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --help |
    grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
  offered=$(complete_line "$program" "$program --") || fail "$program: the completion failed"
  [ "$offered" = "$listed" ] || fail "$program: completes
$offered
but its --help lists
$listed"
  # A data file where one is read: only .kzd files, in either case, and folders.
  case $program in
    kzpano-convert) first='B.KZD a.kzd sub' ;;  # every map type, among them the data files
    kzpano-overlay) first='dem.tif photo.jpg sub' ;;  # PHOTO first, a TIFF among the photos
    *) first='B.KZD a.kzd sub' ;;
  esac
  offered=$(complete_line "$program" "$program ")
  [ "$offered" = "$(words "$first")" ] || fail "$program: the first argument completes as '$(echo $offered)'"
done

# Fixed values, after a blank and after an equals sign, and the arguments after an option's values.
while IFS='|' read -r program line expected; do
  [[ " ${programs[*]} " == *" $program "* ]] || { fail "$program is not installed"; continue; }
  offered=$(complete_line "$program" "$line")
  [ "$offered" = "$(words "$expected")" ] || fail "'$line' completes as '$(echo $offered)', not '$expected'"
done <<'CASES'
kzpano-table|kzpano-table --zoom |10 8 6 5
kzpano-table|kzpano-table --zoom=|10 8 6 5
kzpano-table|kzpano-table --zoom=1|10
kzpano-table|kzpano-table --viewpoint 35 139 |
kzpano-table|kzpano-table --viewpoint 35 139 599 |B.KZD a.kzd sub
kzpano-table|kzpano-table --terrain |dem.tif sub
kzpano-table|kzpano-table --terrain=d|dem.tif
kzpano-table|kzpano-table --datum=|tokyo
kzpano-export|kzpano-export --format s|stellarium svg
kzpano-export|kzpano-export --labels |all none targets
kzpano-export|kzpano-export --fill=|dip zero
kzpano-lint|kzpano-lint --format |json text
kzpano-align|kzpano-align --body=m|moon
kzpano-align|kzpano-align --event |both rise set
kzpano-align|kzpano-align --from 2026-12-16 --to |
kzpano-align|kzpano-align --from 2026-12-16 --to 2026-12-27 |B.KZD a.kzd sub
kzpano-convert|kzpano-convert --to |csv geojson gpx kml kzd
kzpano-convert|kzpano-convert --sort |azimuth distance
kzpano-overlay|kzpano-overlay photo.jpg |B.KZD a.kzd sub
kzpano-overlay|kzpano-overlay --match 6:700,400 photo.jpg |B.KZD a.kzd sub
kzpano-overlay|kzpano-overlay --match=6:700,400 --output |photo.jpg sub
CASES

[ "$failures" -eq 0 ]
