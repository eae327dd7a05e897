# bash completion for kzpano and its commands. One script for all of them,
# installed under each program's name so that bash-completion finds it by
# either; plain bash, so that it also works when sourced on its own.
# SPDX-License-Identifier: MIT

# The options every command that draws takes, and the terrain's.
_kzpano_draw_options='--viewpoint --tree-height --refraction --zoom'
_kzpano_terrain_options='--terrain --datum --eye-height --max-distance --crest-drop'

# Folders, and the files under the word being typed whose names end in one of
# the extensions given (any case); every file without an extension given.
_kzpano_files()
{
    local cur=$1 file lower extension
    shift
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$cur"))
    for file in $(compgen -f -- "$cur"); do
        [[ -d $file ]] && continue
        if (($# == 0)); then
            COMPREPLY+=("$file")
            continue
        fi
        lower=${file,,}
        for extension in "$@"; do
            if [[ $lower == *."$extension" ]]; then
                COMPREPLY+=("$file")
                break
            fi
        done
    done
}

_kzpano_words()
{
    local IFS=$' \t\n'
    COMPREPLY+=($(compgen -W "$1" -- "$2"))
}

# Completes the value of `option` when it takes one: true when it does.
_kzpano_value()
{
    local option=$1 cur=$2
    case $option in
    --zoom) _kzpano_words '10 8 6 5' "$cur" ;;
    --datum) _kzpano_words 'tokyo' "$cur" ;;
    --terrain) _kzpano_files "$cur" tif tiff hgt vrt xml zip asc ;;
    --format)
        case ${_kzpano_program##*/} in
        kzpano-lint) _kzpano_words 'text json' "$cur" ;;
        *) _kzpano_words 'horizon-csv stellarium svg ridges-csv' "$cur" ;;
        esac
        ;;
    --fill) _kzpano_words 'zero dip' "$cur" ;;
    --labels) _kzpano_words 'targets all none' "$cur" ;;
    --body) _kzpano_words 'sun moon both' "$cur" ;;
    --event) _kzpano_words 'rise set both' "$cur" ;;
    --to) [[ ${_kzpano_program##*/} == kzpano-convert ]] && _kzpano_words 'kzd geojson kml gpx csv' "$cur" ;;
    --sort) _kzpano_words 'azimuth distance' "$cur" ;;
    --output)
        case ${_kzpano_program##*/} in
        kzpano-overlay) _kzpano_files "$cur" png jpg jpeg ;;
        *) _kzpano_files "$cur" ;;
        esac
        ;;
    --points) _kzpano_files "$cur" csv ;;
    --camera) _kzpano_files "$cur" json ;;
    --timezone)
        local IFS=$'\n' zones=/usr/share/zoneinfo
        [[ -d $zones ]] && COMPREPLY+=($(cd "$zones" && compgen -f -- "$cur"))
        ;;
    # Numbers, names and dates: nothing to offer, but the word is a value.
    --viewpoint | --site | --tree-height | --refraction | --margin | --eye-height | --max-distance | \
        --crest-drop | --step | --target | --year | --from | --tz | --pressure | --temperature | \
        --at | --match | --layer | --lat-column | --lon-column | --name-column | --elevation-column | \
        --viewpoint-name | --within | --first) ;;
    *) return 1 ;;
    esac
    return 0
}

# How many values an option takes after it, when more than one.
_kzpano_value_count()
{
    case $1 in
    --viewpoint | --site) echo 3 ;;
    *) echo 1 ;;
    esac
}

# The completion of one program: its options, `positional` the completion of
# its other arguments (a function given the word and how many came before it).
# The line is split at blanks only: bash's own words part --name=value and
# N:X,Y, and its replacement starts after the last = or : of the word.
_kzpano_complete()
{
    local options=$1 positional=$2
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<<"$line"
    [[ -z $line || $line == *[[:space:]] ]] && words+=('')
    local cword=$((${#words[@]} - 1))
    local cur=${words[cword]}
    _kzpano_program=${words[0]}
    COMPREPLY=()
    _kzpano_complete_word
    # What bash replaces is the word after its last = or :.
    local prefix=${cur%"${cur##*[=:]}"}
    [[ -n $prefix ]] && COMPREPLY=("${COMPREPLY[@]#"$prefix"}")
    return 0
}

_kzpano_complete_word()
{
    # --name=value: the value after the equals sign.
    if [[ $cur == --*=* ]]; then
        local name=${cur%%=*}
        _kzpano_value "$name" "${cur#*=}" && COMPREPLY=("${COMPREPLY[@]/#/$name=}")
        return
    fi

    # Inside an option's values, and how many plain arguments came before this word.
    local i=1 count=0 ended=
    while ((i < cword)); do
        local word=${words[i]}
        if [[ -z $ended && $word == -- ]]; then
            ended=1
        elif [[ -z $ended && $word == -?* && $word != *=* ]] && _kzpano_takes_value "$word"; then
            local values
            values=$(_kzpano_value_count "$word")
            if ((cword <= i + values)); then
                ((cword == i + 1)) && _kzpano_value "$word" "$cur"
                return
            fi
            ((i += values))
        elif [[ -n $ended || $word != -?* ]]; then
            count=$((count + 1))
        fi
        ((i++))
    done

    if [[ -z $ended && $cur == -* ]]; then
        _kzpano_words "$options --help --version" "$cur"
        return
    fi
    "$positional" "$cur" "$count"
}

_kzpano_takes_value()
{
    _kzpano_value "$1" '' >/dev/null 2>&1
    local taken=$?
    COMPREPLY=()
    return $taken
}

_kzpano_data_file() { _kzpano_files "$1" kzd; }

_kzpano()
{
    _kzpano_complete '-h' _kzpano_data_file
}

_kzpano_table()
{
    _kzpano_complete "$_kzpano_draw_options --visibility --margin $_kzpano_terrain_options" _kzpano_data_file
}

_kzpano_export()
{
    _kzpano_complete "--format --output $_kzpano_draw_options --step --fill --timezone --labels --visibility \
--margin $_kzpano_terrain_options" _kzpano_data_file
}

_kzpano_lint()
{
    _kzpano_complete "--format --viewpoint --tree-height --refraction $_kzpano_terrain_options" _kzpano_data_file
}

_kzpano_align()
{
    _kzpano_complete "--target --year --from --to --body --event --tz --pressure --temperature --at --site \
$_kzpano_draw_options $_kzpano_terrain_options" _kzpano_data_file
}

_kzpano_convert_input()
{
    _kzpano_files "$1" kzd gpx kml kmz geojson json csv osm pbf
}

_kzpano_convert()
{
    _kzpano_complete "--to --output --layer --tracks --lat-column --lon-column --name-column --elevation-column \
--viewpoint --site --viewpoint-name --within --sort --first --join --terrain --tree-height --refraction --datum \
--visibility --margin" _kzpano_convert_input
}

# PHOTO, then FILE.
_kzpano_overlay_input()
{
    if (($2 == 0)); then
        _kzpano_files "$1" jpg jpeg png tif tiff
    else
        _kzpano_files "$1" kzd
    fi
}

_kzpano_overlay()
{
    _kzpano_complete "--match --output --points --camera --distortion --use-exif-position $_kzpano_draw_options \
$_kzpano_terrain_options" _kzpano_overlay_input
}

complete -F _kzpano kzpano
complete -F _kzpano_table kzpano-table
complete -F _kzpano_export kzpano-export
complete -F _kzpano_lint kzpano-lint
complete -F _kzpano_align kzpano-align
complete -F _kzpano_convert kzpano-convert
complete -F _kzpano_overlay kzpano-overlay
