#!/bin/bash
# Layers point down. The libraries of document/, compendium/, spectrum/,
# species/, widgets/, database/ and exchange/ never include or link anything
# of app/, the document shows no dialog (it returns what went wrong to the
# window), and the Core-only libraries (the point numerics, the tag filter, the
# file writer, the database compiler and the readers of other programs'
# spectra) never come to need Gui, Widgets or Charts, by a link or by an
# include. Prints one line per breach and fails; prints nothing when all is
# well.
set -euo pipefail
cd "$(dirname "$0")/.."

lower_folders="document compendium spectrum species widgets database exchange"
# The layer that returns its results to the window instead of showing them.
silent_folders="document"
dialog_headers="QMessageBox QFileDialog QProgressDialog QInputDialog QErrorMessage"
core_only="quorvel_spectrum_core quorvel_richtext quorvel_fileio quorvel_database_core
    quorvel_commandline_text quorvel_exchange_core quorvel_exchange_commandline"
gui_modules="QtGui QtWidgets QtCharts QtOpenGL QtOpenGLWidgets QtSvg QtSvgWidgets QtPrintSupport"
gui_link_pattern='^Qt6::(Gui|Widgets|Charts|OpenGL|OpenGLWidgets|Svg|SvgWidgets|PrintSupport)$'
qt_include=/usr/include/x86_64-linux-gnu/qt6

breaches=0
breach() {
    echo "check-layers: $*" >&2
    breaches=$((breaches + 1))
}

[ -d "$qt_include/QtCore" ] || {
    echo "check-layers: no Qt headers in $qt_include (run 'make deps' first)" >&2
    exit 2
}

# One line per fact of the CMakeLists: "target<TAB>defined<TAB>folder",
# "target<TAB>source<TAB>folder/file" and "target<TAB>link<TAB>item".
cmake_facts() {
    find . -name CMakeLists.txt -not -path './build*' -not -path './.git/*' | sort |
        while read -r file; do
            awk -v dir="$(dirname "${file#./}")" '
                function emit(target, kind, item) { print target "\t" kind "\t" item }
                function call(cmd, args, n,    i, mode, item) {
                    if (cmd == "quorvel_add_library" || cmd == "qt_add_library" || cmd == "add_library") {
                        emit(args[1], "defined", dir)
                        mode = "source"
                    } else if (cmd == "target_sources") {
                        mode = "source"
                    } else if (cmd == "target_link_libraries") {
                        mode = "link"
                    } else {
                        return
                    }
                    for (i = 2; i <= n; i++) {
                        item = args[i]
                        if (item == "SOURCES") { mode = "source"; continue }
                        if (item == "LIBRARIES") { mode = "link"; continue }
                        if (item ~ /^(STATIC|SHARED|OBJECT|INTERFACE|PUBLIC|PRIVATE)$/ || item ~ /^\$/)
                            continue
                        emit(args[1], mode, mode == "source" ? dir "/" item : item)
                    }
                }
                {
                    sub(/#.*/, "")
                    gsub(/"/, "")
                    gsub(/\(/, " ( ")
                    gsub(/\)/, " ) ")
                    count = split($0, tokens, /[ \t]+/)
                    for (t = 1; t <= count; t++) {
                        token = tokens[t]
                        if (token == "")
                            continue
                        if (depth == 0) {
                            if (token == "(") { depth = 1; n = 0 } else { last = token }
                        } else if (token == "(") {
                            depth++
                        } else if (token == ")") {
                            if (--depth == 0)
                                call(last, args, n)
                        } else {
                            args[++n] = token
                        }
                    }
                }' "$file"
        done
}
facts=$(cmake_facts)

fact() { # fact TARGET KIND: the items of that kind
    awk -F'\t' -v target="$1" -v kind="$2" '$1 == target && $2 == kind { print $3 }' <<<"$facts"
}
defined_in() { fact "$1" defined; }
owner_of() { # the library listing this source file
    awk -F'\t' -v file="$1" '$2 == "source" && $3 == file { print $1; exit }' <<<"$facts"
}

# Everything a target links, directly or through project libraries, as
# "item<TAB>the project library it comes through" ("-" when direct).
link_closure() {
    local queue=("$1") seen=" $1 " current item
    while [ ${#queue[@]} -gt 0 ]; do
        current=${queue[0]}
        queue=("${queue[@]:1}")
        for item in $(fact "$current" link); do
            case "$seen" in *" $item "*) continue ;; esac
            seen="$seen$item "
            printf '%s\t%s\n' "$item" "$([ "$current" = "$1" ] && echo - || echo "$current")"
            if [ -n "$(defined_in "$item")" ]; then
                queue+=("$item")
            fi
        done
    done
}
through() { [ "$1" = - ] || echo " (through $1)"; }

gui_header_module() { # the GUI module a header named in #include <...> belongs to
    local header=$1 module
    for module in $gui_modules; do
        if [ "${header%%/*}" = "$module" ] || [ -e "$qt_include/$module/$header" ]; then
            echo "$module"
            return
        fi
    done
}

# 1. Nothing below app/ includes a header of app/, in code or in a form.
for folder in $lower_folders; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        breach "$hit: a header of app/ included below app/"
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./)*app/|<header[^>]*>(\.\./)*app/' "$folder" || true)
    while IFS= read -r hit; do
        breach "$hit: quorvel_app named in a CMakeLists below app/"
    done < <(grep -rnw --include=CMakeLists.txt quorvel_app "$folder" || true)
done

# 1b. The document's layer includes no dialog of the toolkit.
for folder in $silent_folders; do
    [ -d "$folder" ] || continue
    for header in $dialog_headers; do
        while IFS= read -r hit; do
            breach "$hit: $folder/ shows no dialog, but includes <$header>"
        done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<([A-Za-z]+/)?$header(\.h)?>" "$folder" || true)
    done
done

# 2. Nothing below app/ links a library of app/, directly or not.
while read -r target; do
    case " $lower_folders " in *" $(defined_in "$target") "*) ;; *) continue ;; esac
    while IFS=$'\t' read -r item via; do
        if [ "$(defined_in "$item")" = app ]; then
            breach "$target ($(defined_in "$target")/) links $item of app/$(through "$via")"
        fi
    done < <(link_closure "$target")
done < <(awk -F'\t' '$2 == "defined" { print $1 }' <<<"$facts")

# 3. The Core-only libraries link no GUI module and include no header of one,
#    nor a header of a project library that needs one.
includes() { # "line<TAB>delimiter<TAB>name" for each #include of a file
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$1" |
        sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1\t\2\t\3/'
}
gui_link_of() { # the first GUI module a target links, with what it comes through
    local item via
    while IFS=$'\t' read -r item via; do
        if [[ $item =~ $gui_link_pattern ]]; then
            echo "$item$(through "$via")"
            return
        fi
    done < <(link_closure "$1")
}

for target in $core_only; do
    [ -n "$(defined_in "$target")" ] || continue
    gui=$(gui_link_of "$target")
    if [ -n "$gui" ]; then
        breach "$target must stay Core-only, but links $gui"
    fi

    # Its own sources, and the project headers they include that no library lists.
    files=$(fact "$target" source)
    checked=" "
    while [ -n "$files" ]; do
        next=""
        for file in $files; do
            case "$checked" in *" $file "*) continue ;; esac
            checked="$checked$file "
            [ -f "$file" ] || continue
            while IFS=$'\t' read -r line delimiter name; do
                if [ "$delimiter" = "<" ]; then
                    module=$(gui_header_module "$name")
                    if [ -n "$module" ]; then
                        breach "$file:$line: $target must stay Core-only, but includes <$name> of $module"
                    fi
                    continue
                fi
                [ -f "$name" ] || continue
                owner=$(owner_of "$name")
                if [ -z "$owner" ]; then
                    next="$next $name"
                elif [ "$owner" != "$target" ]; then
                    gui=$(gui_link_of "$owner")
                    if [ -n "$gui" ]; then
                        breach "$file:$line: $target must stay Core-only, but includes \"$name\" of $owner, which links $gui"
                    fi
                fi
            done < <(includes "$file")
        done
        files=$next
    done
done

[ "$breaches" -eq 0 ] || {
    echo "check-layers: $breaches breach(es) of the layers; see the lines above" >&2
    exit 1
}
