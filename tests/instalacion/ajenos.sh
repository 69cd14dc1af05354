#!/usr/bin/env bash
# ajenos.sh -- the install never replaces a file it did not put in place: another program's file where one of its files goes, or one of its own changed since, is named, and nothing is copied
. "$(dirname "$0")/comun.sh"

keep_manifest
odd=$WORK/"a b'\$[1]ñ"
install_into() {  # prefix; sets status
    status=0
    cmake --install "$build_dir" --prefix "$1" >"$WORK/install.log" 2>&1 || status=$?
}

# Another program's files where the launcher and the manual page go: both named, nothing copied.
theirs=$odd/theirs
mkdir -p "$theirs/bin" "$theirs/share/man/man6"
echo "another program" >"$theirs/bin/kiro"
echo "another manual" >"$theirs/share/man/man6/kiro.6.gz"
before=$(cd "$theirs" && find . | sort)
install_into "$theirs"
[ "$status" -ne 0 ] || fail "the install went ahead over another program's files"
for file in bin/kiro share/man/man6/kiro.6.gz; do
    expect_contains "the refused install's message" "$(flatten "$WORK/install.log")" \
        "$theirs/$file: a regular file on no record of an install from this build folder"
done
expect_contains "the refused install's message" "$(flatten "$WORK/install.log")" "nothing was installed"
expect_eq "what the refused install left" "$(cd "$theirs" && find . | sort)" "$before"
expect_eq "the other program's launcher" "$(cat "$theirs/bin/kiro")" "another program"

# A file of an install from this build folder, changed since: named and kept; once put back as
# the install left it, the install goes ahead.
ours=$odd/ours
install_into "$ours"
expect_eq "status of the first install" "$status" 0
desktop=$ours/share/applications/kiro.desktop
cp "$desktop" "$WORK/desktop"
echo "# the player's own line" >>"$desktop"
installed=$(checksums "$ours")
install_into "$ours"
[ "$status" -ne 0 ] || fail "the install went ahead over a file changed since the last"
expect_contains "the refused install's message" "$(flatten "$WORK/install.log")" \
    "$desktop: changed since an install from this build folder put it there"
expect_eq "the install after the refused one" "$(checksums "$ours")" "$installed"
cp "$WORK/desktop" "$desktop"
install_into "$ours"
expect_eq "status of the install with the file put back" "$status" 0
