#!/usr/bin/env bash
# umask.sh -- an install under umask 077 still gives every user the game: folders 0755, files 0644 or 0755
. "$(dirname "$0")/comun.sh"

keep_manifest
strict=$WORK/strict
(umask 077 && cmake --install "$build_dir" --strip --prefix "$strict") >"$WORK/install.log" ||
    fail "cmake --install under umask 077: $(cat "$WORK/install.log")"
expected_tree bin | sort -k2 >"$WORK/expected"
(cd "$strict" && find . ! -type d -printf '%m %P\n') | sort -k2 >"$WORK/installed"
diff -u "$WORK/expected" "$WORK/installed" || fail "the tree installed under umask 077 has other files or modes"
expect_eq "folders without mode 755" "$(find "$strict" -type d ! -perm 755)" ""

# A staged install sets the modes of the folders it made alone: the private folders it finds on
# the way keep 0700, with DESTDIR=/ as with a staging folder of its own. Every folder made private
# here lies in the scratch folder.
staged_install() {  # destdir prefix private_folder...
    local destdir=$1 prefix=$2 folder
    shift 2
    for folder in "$@"; do
        mkdir -m 700 "$folder"
    done
    (umask 077 && DESTDIR=$destdir cmake --install "$build_dir" --prefix "$prefix") >"$WORK/install.log" ||
        fail "cmake --install with DESTDIR=$destdir: $(cat "$WORK/install.log")"
    for folder in "$@"; do
        expect_eq "mode of $folder after the install" "$(stat -c %a "$folder")" 700
    done
    expect_eq "folders the install made without mode 755" "$(find "$destdir$prefix" -type d ! -perm 755)" ""
}
staged_install / "$WORK/x/private/.local" "$WORK/x" "$WORK/x/private"
stage=$WORK/stage
staged_install "$stage" /srv/x/private/games "$stage" "$stage/srv" "$stage/srv/x" "$stage/srv/x/private"

# The record is CMake code that a later uninstall runs, often as root: under any umask it and its
# folder can be written by their owner alone.
for mask in 000 077; do
    (umask "$mask" && cmake --install "$build_dir" --prefix "$WORK/record $mask") >"$WORK/install.log" ||
        fail "cmake --install under umask $mask: $(cat "$WORK/install.log")"
    expect_eq "modes of the records folder and its records under umask $mask" \
        "$(find "$build_dir/install_records" -printf '%m %y\n' | sort -u)" "$(printf '%s\n' '644 f' '755 d')"
done
