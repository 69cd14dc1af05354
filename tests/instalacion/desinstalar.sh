#!/usr/bin/env bash
# desinstalar.sh -- the uninstall target: exactly the last install's files and the folders it made, never what others put there, never after a DESTDIR install
. "$(dirname "$0")/comun.sh"

keep_manifest
# Brackets, whole and lone, wildcards, quotes, a space and a non-ASCII letter: each is taken as
# written, never as a pattern or a list.
odd_folder="home [1]/pla[yer's \"*?ñ"
target=$work/$odd_folder/target
uninstall() {  # sets status
    status=0
    cmake --build "$build_dir" --target uninstall >"$work/uninstall.log" 2>&1 || status=$?
}
install_into() {  # prefix
    cmake --install "$build_dir" --strip --prefix "$1" >"$work/install.log" ||
        fail "cmake --install: $(cat "$work/install.log")"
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
expect_contains "the second uninstall's message" "$(flatten "$work/uninstall.log")" "nothing to uninstall"

# Another program's files put into folders the install made stay, with the folders that hold them;
# the install's own files and the folders it made that are left empty go.
fresh=$work/$odd_folder/fresh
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

# A ";" in the prefix cannot be recorded: the install says so before it copies anything, and the
# last install's record stays, down to the prefix that install made.
again=$work/$odd_folder/again
install_into "$again"
status=0
cmake --install "$build_dir" --prefix "$work/semi;colon" >"$work/install.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "an install into a prefix with a ';' went ahead"
expect_contains "the refused install's message" "$(flatten "$work/install.log")" "holds a ';'"
[ ! -e "$work/semi;colon" ] && [ ! -e "$work/semi" ] || fail "the refused install copied something"
uninstall
expect_eq "status of the uninstall after a refused install" "$status" 0
[ ! -e "$again" ] || fail "the uninstall after a refused install left the last install: $(find "$again")"

# A file changed since the install is left in place and named, with the folders that hold it.
install_into "$target"
changed=$target/share/man/man6/kiro.6.gz
echo "changed" >"$changed"
uninstall
expect_eq "status of the uninstall with a changed file" "$status" 0
expect_contains "the uninstall's messages" "$work/uninstall.log" "changed since the install: $changed"
expect_eq "what is left beside the changed file" "$(cd "$target" && find . ! -type d | sort)" \
    "$(printf '%s\n' ./bin/another ./share/man/man6/kiro.6.gz)"
rm -r "$target/share/man"

# A staged install names paths it never wrote; after one, the uninstall refuses and the real
# install stays whole.
install_into "$target"
installed=$(checksums "$target")
DESTDIR=$work/stage cmake --install "$build_dir" --prefix "$target" >"$work/install.log" ||
    fail "cmake --install with DESTDIR: $(cat "$work/install.log")"
[ -x "$work/stage$target/bin/kiro" ] || fail "nothing was staged under DESTDIR"
expect_eq "folders staged without mode 755" "$(find "$work/stage$target" -type d ! -perm 755)" ""
uninstall
[ "$status" -ne 0 ] || fail "the uninstall ran after a DESTDIR install"
expect_contains "the uninstall's message" "$(flatten "$work/uninstall.log")" "staged under DESTDIR"
expect_eq "the real install after the refused uninstall" "$(checksums "$target")" "$installed"

# DESTDIR set for the uninstall itself is refused too.
install_into "$target"
status=0
DESTDIR=$work/stage cmake --build "$build_dir" --target uninstall >"$work/uninstall.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the uninstall ran with DESTDIR set"
expect_eq "the real install after the refused uninstall" "$(checksums "$target")" "$installed"
