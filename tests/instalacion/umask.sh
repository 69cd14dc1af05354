#!/usr/bin/env bash
# umask.sh -- an install under umask 077 still gives every user the game: folders 0755, files 0644 or 0755
. "$(dirname "$0")/comun.sh"

keep_manifest
strict=$work/strict
(umask 077 && cmake --install "$build_dir" --strip --prefix "$strict") >"$work/install.log" ||
    fail "cmake --install under umask 077: $(cat "$work/install.log")"
expected_tree bin | sort -k2 >"$work/expected"
(cd "$strict" && find . ! -type d -printf '%m %P\n') | sort -k2 >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "the tree installed under umask 077 has other files or modes"
expect_eq "folders without mode 755" "$(find "$strict" -type d ! -perm 755)" ""
