#!/usr/bin/env bash
# desinstalar.sh -- the uninstall target: exactly the files the installs put in place and the folders they made, never what others put there or what a link leads to, never on a record cut short, never after a DESTDIR install
. "$(dirname "$0")/comun.sh"

keep_manifest
# Brackets, whole and lone, wildcards, quotes, a space and a non-ASCII letter: each is taken as
# written, never as a pattern or a list.
odd_folder="home [1]/pla[yer's \"*?ñ"
target=$WORK/$odd_folder/target
uninstall() {  # sets status
    status=0
    cmake --build "$build_dir" --target uninstall >"$WORK/uninstall.log" 2>&1 || status=$?
}
install_into() {  # prefix
    cmake --install "$build_dir" --strip --prefix "$1" >"$WORK/install.log" ||
        fail "cmake --install: $(cat "$WORK/install.log")"
}

# What was there before, a file of another program and an empty folder, stays.
mkdir -p "$target/bin" "$target/share/applications"
echo "another program" >"$target/bin/another"
before=$(cd "$target" && find . | sort)
install_into "$target"
install_into "$target"  # twice: the folders the first one made stay the install's own
uninstall
expect_eq "status of the uninstall" "$status" 0
expect_eq "what the uninstall left" "$(cd "$target" && find . | sort)" "$before"
uninstall
[ "$status" -ne 0 ] || fail "a second uninstall found something to remove"
expect_contains "the second uninstall's message" "$(flatten "$WORK/uninstall.log")" "nothing to uninstall"

# Another program's files put into folders the install made stay, with the folders that hold them;
# the install's own files and the folders it made that are left empty go.
fresh=$WORK/$odd_folder/fresh
install_into "$fresh"
mkdir "$fresh/share/otherapp"
echo "notes" >"$fresh/share/otherapp/notes.txt"
echo "theme" >"$fresh/share/icons/hicolor/index.theme"
uninstall
expect_eq "status of the uninstall beside another program's files" "$status" 0
expect_eq "what the uninstall left beside another program's files" "$(cd "$fresh" && find . | sort)" \
    "$(printf '%s\n' . ./share ./share/icons ./share/icons/hicolor ./share/icons/hicolor/index.theme \
        ./share/otherapp ./share/otherapp/notes.txt)"
expect_eq "the other program's notes" "$(cat "$fresh/share/otherapp/notes.txt")" notes

# A ";" or a "\" in the prefix cannot be recorded: the install says so before it copies anything,
# and the last install's record stays, down to the prefix that install made.
again=$WORK/$odd_folder/again
install_into "$again"
for character in ';' '\'; do
    refused=$WORK/"refused${character}prefix"
    status=0
    cmake --install "$build_dir" --prefix "$refused" >"$WORK/install.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "an install into a prefix with a '$character' went ahead"
    expect_contains "the refused install's message" "$(flatten "$WORK/install.log")" "holds a '$character'"
    [ ! -e "$refused" ] && [ ! -e "$WORK/refused" ] || fail "the install refused for a '$character' copied something"
done
# Nor does a prefix that CMake would change: it drops the spaces, tabs and carriage returns at the
# end of the prefix given, and single quotes around it.
for given in "$WORK/space " "$WORK/tab"$'\t' "'$WORK/quoted'"; do
    status=0
    cmake --install "$build_dir" --prefix "$given" >"$WORK/install.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "an install into '$given' went ahead"
    expect_contains "the refused install's message" "$(flatten "$WORK/install.log")" "not into the prefix as given"
done
[ ! -e "$WORK/space" ] && [ ! -e "$WORK/tab" ] && [ ! -e "$WORK/quoted" ] ||
    fail "an install into a prefix CMake changes copied something: $(ls "$WORK")"
uninstall
expect_eq "status of the uninstall after a refused install" "$status" 0
[ ! -e "$again" ] || fail "the uninstall after a refused install left the last install: $(find "$again")"

# Each prefix has its record: an install into a second one keeps the first one's, and the
# uninstall takes both away.
first=$WORK/$odd_folder/first
second=$WORK/$odd_folder/second
install_into "$first"
install_into "$second"
install_into "$first"
uninstall
expect_eq "status of the uninstall of two prefixes" "$status" 0
[ ! -e "$first" ] && [ ! -e "$second" ] ||
    fail "the uninstall of two prefixes left: $(find "$first" "$second" 2>/dev/null)"

# A file changed since the install is left in place and named, with the folders that hold it.
install_into "$target"
changed=$target/share/man/man6/kiro.6.gz
echo "changed" >"$changed"
uninstall
expect_eq "status of the uninstall with a changed file" "$status" 0
expect_contains "the uninstall's messages" "$WORK/uninstall.log" "changed since the install: $changed"
expect_eq "what is left beside the changed file" "$(cd "$target" && find . ! -type d | sort)" \
    "$(printf '%s\n' ./bin/another ./share/man/man6/kiro.6.gz)"
rm -r "$target/share/man"

# A staged install names paths it never wrote; after one, the uninstall refuses and the real
# install stays whole.
install_into "$target"
installed=$(checksums "$target")
DESTDIR=$WORK/stage cmake --install "$build_dir" --prefix "$target" >"$WORK/install.log" ||
    fail "cmake --install with DESTDIR: $(cat "$WORK/install.log")"
[ -x "$WORK/stage$target/bin/kiro" ] || fail "nothing was staged under DESTDIR"
expect_eq "folders staged without mode 755" "$(find "$WORK/stage$target" -type d ! -perm 755)" ""
uninstall
[ "$status" -ne 0 ] || fail "the uninstall ran after a DESTDIR install"
expect_contains "the uninstall's message" "$(flatten "$WORK/uninstall.log")" "staged under DESTDIR"
expect_eq "the real install after the refused uninstall" "$(checksums "$target")" "$installed"

# DESTDIR set for the uninstall itself is refused too.
install_into "$target"
status=0
DESTDIR=$WORK/stage cmake --build "$build_dir" --target uninstall >"$WORK/uninstall.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the uninstall ran with DESTDIR set"
expect_eq "the real install after the refused uninstall" "$(checksums "$target")" "$installed"

rm -rf "$target"

# An administrator's link, from a folder the install made to another copy of the same files (a
# package's): nothing is removed through it, though the files there are byte for byte the
# install's; the rest of the install goes, and the link stays with the folders that hold it.
for linked in share/games/kiro share/icons; do
    linked_prefix=$WORK/$odd_folder/linked
    other=$WORK/$odd_folder/"other copy"/$linked
    install_into "$linked_prefix"
    mkdir -p "$(dirname "$other")"
    cp -a "$linked_prefix/$linked" "$other"
    other_files=$(checksums "$other")
    rm -r "$linked_prefix/${linked:?}"
    ln -s "$other" "$linked_prefix/$linked"
    uninstall
    expect_eq "status of the uninstall through a link at $linked" "$status" 0
    expect_eq "the other copy after the uninstall through a link at $linked" "$(checksums "$other")" "$other_files"
    expect_contains "the uninstall's messages" "$WORK/uninstall.log" "Left in place, now a link: $linked_prefix/$linked"
    expected=.
    part=
    for component in ${linked//\// }; do
        part=$part/$component
        expected+=$'\n'.$part
    done
    expect_eq "what the uninstall through a link at $linked left" "$(cd "$linked_prefix" && find . | sort)" "$expected"
    rm -r "$linked_prefix" "$WORK/$odd_folder/other copy"
done

# A recorded file that has become a folder or a pipe is named and left, and the rest is done.
odd_kinds=$WORK/$odd_folder/kinds
install_into "$odd_kinds"
metainfo=$odd_kinds/share/metainfo/org.example.kiro.metainfo.xml
desktop=$odd_kinds/share/applications/kiro.desktop
rm "$metainfo" "$desktop"
mkdir "$metainfo"
mkfifo "$desktop"
uninstall
expect_eq "status of the uninstall with a folder and a pipe in place of files" "$status" 0
expect_contains "the uninstall's messages" "$WORK/uninstall.log" "Left in place, now a folder: $metainfo"
expect_contains "the uninstall's messages" "$WORK/uninstall.log" "Left in place, now not a plain file but a fifo: $desktop"
expect_eq "what is left beside the folder and the pipe" "$(cd "$odd_kinds" && find . | sort)" \
    "$(printf '%s\n' . ./share ./share/applications ./share/applications/kiro.desktop ./share/metainfo \
        ./share/metainfo/org.example.kiro.metainfo.xml)"
# Their record stays while they are left, and goes once they are.
rm -r "$odd_kinds"
uninstall
expect_eq "status of the uninstall once the folder and the pipe are gone" "$status" 0
expect_contains "the uninstall's messages" "$WORK/uninstall.log" "Already gone: $desktop"

# A record cut short by a full disk, or changed in an editor, is refused whole: nothing of the
# install is removed, and once the record is whole again the uninstall takes it all away.
whole=$WORK/$odd_folder/whole
install_into "$whole"
records=("$build_dir"/install_records/*.record)
expect_eq "records of one install" "${#records[@]}" 1
record=${records[0]}
expect_eq "mode of the record" "$(stat -c %a "$record")" 644
installed=$(checksums "$whole")
cp "$record" "$WORK/record.whole"
lines=$(wc -l <"$record")
for cut in "head -c $(( $(stat -c %s "$record") / 2 ))" "head -n $((lines - 1))" "sed 3d"; do
    $cut "$WORK/record.whole" >"$record"
    uninstall
    [ "$status" -ne 0 ] || fail "the uninstall acted on a record cut by '$cut'"
    expect_contains "the uninstall's message on a record cut by '$cut'" "$(flatten "$WORK/uninstall.log")" \
        "$record cannot be used"
    expect_eq "the install after the uninstall refused a record cut by '$cut'" "$(checksums "$whole")" "$installed"
done
cp "$WORK/record.whole" "$record"
uninstall
expect_eq "status of the uninstall with the record whole again" "$status" 0
[ ! -e "$whole" ] || fail "the uninstall with the record whole again left: $(find "$whole")"

# An install that fails part-way, here at a file where its documents' folder should be, leaves a
# record of all it copied, with the folders it made open to every user under umask 077; the
# uninstall takes it away, down to the file in its way.
failed=$WORK/$odd_folder/failed
mkdir -p "$failed/share"
echo "in the way" >"$failed/share/doc"
status=0
(umask 077 && cmake --install "$build_dir" --prefix "$failed") >"$WORK/install.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the install through a file went ahead"
[ -x "$failed/bin/kiro" ] || fail "the failed install copied nothing before it stopped"
expect_eq "folders the failed install made without mode 755" \
    "$(find "$failed" -mindepth 2 -type d ! -perm 755)" ""
uninstall
expect_eq "status of the uninstall after a failed install" "$status" 0
expect_eq "what the uninstall after a failed install left" "$(cd "$failed" && find . | sort)" \
    "$(printf '%s\n' . ./share ./share/doc)"

# Run by a user who may not read or remove some of the files, the uninstall names them, does the
# rest and keeps the record; run again by their owner, it takes the rest away.
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$build_dir/CMakeCache.txt"; then
    chmod 755 "$WORK"
    owned=$WORK/$odd_folder/owned
    install_into "$owned"
    chown -R nobody "$owned"
    unreadable=$owned/share/man/man6/kiro.6.gz
    chmod 000 "$unreadable"
    chown root "$owned/share/doc/kiro"
    status=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        cmake -DKIRO_BUILD_DIR="$build_dir" -P "$source_dir/cmake/scripts/uninstall.cmake" >"$WORK/uninstall.log" 2>&1 ||
        status=$?
    [ "$status" -ne 0 ] || fail "the uninstall that could not remove every file ended with status 0"
    expect_contains "the uninstall's messages" "$WORK/uninstall.log" \
        "Left in place, it cannot be read (Permission denied): $unreadable"
    expect_contains "the uninstall's messages" "$WORK/uninstall.log" \
        "Could not remove (Permission denied): $owned/share/doc/kiro/copyright"
    expect_eq "what the uninstall by another user left" "$(cd "$owned" && find . ! -type d | sort)" \
        "$(printf '%s\n' ./share/doc/kiro/changelog.gz ./share/doc/kiro/copyright ./share/man/man6/kiro.6.gz)"
    uninstall
    expect_eq "status of the uninstall by the files' owner" "$status" 0
    [ ! -e "$owned" ] || fail "the uninstall by the files' owner left: $(find "$owned")"
else
    echo "the uninstall by a user who cannot read every file is not tried: it needs root, and a build folder nobody can read"
fi
