#!/usr/bin/env bash
# arbol.sh -- the installed tree: every file in its place with its mode, nothing more, copies of the build
. "$(dirname "$0")/comun.sh"

expected=$work/expected
{
    echo "755 bin/kiro"
    echo "755 libexec/kiro/kiro"
    for file in "${runtime_files[@]}"; do
        echo "644 share/kiro/$file"
    done
    echo "644 share/applications/kiro.desktop"
    echo "644 share/icons/hicolor/64x64/apps/kiro.png"
    echo "644 share/icons/hicolor/128x128/apps/kiro.png"
    echo "644 share/metainfo/org.example.kiro.metainfo.xml"
    echo "644 share/man/man6/kiro.6.gz"
} | sort -k2 >"$expected"
(cd "$prefix" && find . ! -type d -printf '%m %P\n') | sort -k2 >"$work/installed"
diff -u "$expected" "$work/installed" || fail "the installed tree differs from the expected one"

folders_not_755=$(find "$prefix" -type d ! -perm 755)
expect_eq "folders without mode 755" "$folders_not_755" ""

cmp "$build_dir/kiro" "$prefix/libexec/kiro/kiro" || fail "the installed program is not the built one"
for file in "${runtime_files[@]}"; do
    cmp "$build_dir/$file" "$prefix/share/kiro/$file" || fail "share/kiro/$file is not the built one"
done
for size in 64 128; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kiro.png
    cmp "$build_dir/kiro-$size.png" "$icon" || fail "the ${size}px icon is not the built one"
    expect_eq "size of the ${size}px icon" "$(identify -format '%wx%h' "$icon")" "${size}x${size}"
done

# The launcher is POSIX sh and finds the game from where it lies, naming neither build nor prefix.
launcher=$prefix/bin/kiro
expect_eq "launcher's interpreter" "$(head -n 1 "$launcher")" "#!/bin/sh"
dash -n "$launcher" || fail "the launcher is not valid POSIX sh"
expect_lacks "the launcher" "$launcher" "$prefix"
expect_lacks "the launcher" "$launcher" "$build_dir"

gzip -t "$prefix/share/man/man6/kiro.6.gz" || fail "the manual page is not a valid gzip file"
