# Sourced by the install tests: path_without DIR NAME fills the new folder DIR with links
# to every command on PATH but NAME, the first of each name as PATH finds it, so that
# PATH=DIR is this machine without NAME (a build root without tmux, say).
path_without() {
    mkdir "$1" || return 1
    old_ifs=$IFS
    IFS=:
    for dir in $PATH; do
        for file in "$dir"/*; do
            name=${file##*/}
            test -f "$file" && test -x "$file" && test "$name" != "$2" && test ! -e "$1/$name" &&
                ln -s "$file" "$1/$name"
        done
    done
    IFS=$old_ifs
}
