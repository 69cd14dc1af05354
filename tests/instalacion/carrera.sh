#!/usr/bin/env bash
# carrera.sh -- root uninstalls a prefix in another user's home while that user flips its share/ for a link to their own tree, whose folders lead to root's copies of the same files: round after round, nothing outside the install is touched; needs root
. "$(dirname "$0")/comun.sh"

if [ "$(id -u)" -ne 0 ] || ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$KIRO_FLIPPER"; then
    skip "the race against root's uninstall is not tried: it needs root, and a build folder nobody can read"
fi
keep_manifest
rounds=20
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
}
chmod 755 "$WORK"
odd=$WORK/"a b'\$[1]ñ"
home=$odd/home
prefix=$home/.local
theirs=$odd/theirs
roots=$odd/roots
mkdir -p "$prefix" "$theirs"
chmod 755 "$odd"
chown nobody "$home" "$prefix" "$theirs"

# Root's copies of what the install puts under share/, in a folder of root's alone; the other
# user's tree leads to each of its folders.
cmake --install "$build_dir" --prefix "$odd/copy" >"$WORK/install.log" || fail "cmake --install: $(cat "$WORK/install.log")"
cp -a "$odd/copy" "$roots"
cmake --build "$build_dir" --target uninstall >"$WORK/uninstall.log" 2>&1 || fail "uninstall: $(cat "$WORK/uninstall.log")"
for folder in "$roots"/share/*; do
    as_nobody ln -s "$folder" "$theirs/${folder##*/}"
done
as_nobody ln -s "$theirs" "$prefix/flip"
roots_files=$(checksums "$roots")
theirs_tree=$(cd "$theirs" && find . -printf '%p %l\n' | sort)

uninstall() {  # log
    cmake --build "$build_dir" --target uninstall >"$1" 2>&1
}
met_link=0
for ((round = 1; round <= rounds; round++)); do
    cmake --install "$build_dir" --prefix "$prefix" >"$WORK/install.log" ||
        fail "round $round, cmake --install: $(cat "$WORK/install.log")"
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$KIRO_FLIPPER" "$prefix/share" "$prefix/flip" &
    flipper=$!
    at_exit "kill $flipper 2>/dev/null || true"
    uninstall "$WORK/uninstall.log" || true
    kill "$flipper"
    wait "$flipper" || true
    grep -q "through a link\|now a link" "$WORK/uninstall.log" && met_link=$((met_link + 1))
    if [ -L "$prefix/share" ]; then
        mv -T "$prefix/share" "$prefix/flipped"
        mv -T "$prefix/flip" "$prefix/share"
        mv -T "$prefix/flipped" "$prefix/flip"
    fi
    expect_eq "round $round, root's copies" "$(checksums "$roots")" "$roots_files"
    expect_eq "round $round, the other user's tree" "$(cd "$theirs" && find . -printf '%p %l\n' | sort)" "$theirs_tree"
    # What was left behind the link goes once the link is out of the way.
    if [ -e "$prefix/share" ] || [ -e "$prefix/bin" ]; then
        uninstall "$WORK/uninstall.log" || fail "round $round, the uninstall after the flips: $(cat "$WORK/uninstall.log")"
    fi
    expect_eq "round $round, what the uninstalls left in the prefix" "$(ls -A "$prefix")" flip
done
echo "the uninstall met the other user's link in $met_link rounds of $rounds"
((met_link > 0)) || fail "the other user's link was never on the way: the race was not run"
