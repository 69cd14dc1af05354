#!/usr/bin/env bash
# desinstalar.sh -- an install into a DESTDIR staging, undone from install_manifest.txt, leaves no file
. "$(dirname "$0")/comun.sh"

stage=$work/stage
manifest=$build_dir/install_manifest.txt
keep_manifest
DESTDIR=$stage cmake --install "$build_dir" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
installed_count=$(find "$stage" ! -type d | wc -l)
[ "$installed_count" -gt 0 ] || fail "nothing was installed into $stage"

# The manifest names the installed paths without DESTDIR, and its last line has no newline.
listed=0
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    [ -e "$stage$path" ] || [ -L "$stage$path" ] || fail "the manifest names $path, which was not installed"
    rm -- "$stage$path"
    listed=$((listed + 1))
done <"$manifest"
expect_eq "files left after removing the manifest's" "$(find "$stage" ! -type d)" ""
expect_eq "files listed in the manifest" "$listed" "$installed_count"
