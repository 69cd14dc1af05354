#!/usr/bin/env bash
# arbol.sh -- the installed tree: every file in its place with its mode, nothing more, copies of the build
. "$(dirname "$0")/comun.sh"

expected_tree bin | sort -k2 >"$WORK/expected"
(cd "$prefix" && find . ! -type d -printf '%m %P\n') | sort -k2 >"$WORK/installed"
diff -u "$WORK/expected" "$WORK/installed" || fail "the installed tree differs from the expected one"

folders_not_755=$(find "$prefix" -type d ! -perm 755)
expect_eq "folders without mode 755" "$folders_not_755" ""

# The installed program is the built one, stripped as the install was asked to.
[[ $(file -b "$prefix/libexec/kiro/kiro") == *", stripped"* ]] || fail "the installed program is not stripped"
for file in "${runtime_files[@]}"; do
    cmp "$build_dir/$file" "$prefix/$data_subdir/$file" || fail "$data_subdir/$file is not the built one"
done
for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kiro.png
    cmp "$build_dir/kiro-$size.png" "$icon" || fail "the ${size}px icon is not the built one"
    expect_eq "size of the ${size}px icon" "$(identify -format '%wx%h' "$icon")" "${size}x${size}"
done
# A source install carries its own copy of the font, which its copyright covers.
expect_contains "the copyright file" "$prefix/share/doc/kiro/copyright" "License: Bitstream-Vera"
zcat "$prefix/share/doc/kiro/changelog.gz" | head -n 1 | grep -qF "kiro ($KIRO_VERSION)" ||
    fail "the changelog's first entry is not for $KIRO_VERSION"

# The launcher is a program of its own, linked to no SDL, that finds the game from where it
# lies, naming neither build nor prefix.
launcher=$prefix/bin/kiro
file -b "$launcher" | grep -q '^ELF .* executable' || fail "the launcher is not a program: $(file -b "$launcher")"
! ldd "$launcher" | grep -qi sdl || fail "the launcher links SDL: $(ldd "$launcher")"
expect_lacks "the launcher" "$launcher" "$prefix"
expect_lacks "the launcher" "$launcher" "$build_dir"

gzip -t "$prefix/share/man/man6/kiro.6.gz" || fail "the manual page is not a valid gzip file"
