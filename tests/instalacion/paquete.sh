#!/usr/bin/env bash
# paquete.sh -- the .deb built twice, from copies of the sources in a plain folder and in another project's work tree whose path holds a space, a quote, a dollar, brackets and a non-ASCII letter, under umasks 022 and 077: byte for byte the same, and dated as kiro's own git or NEWS says
. "$(dirname "$0")/comun.sh"

# The sources as they stand, tracked and new files alike, without git's own folder; the copy takes
# its modes from the umask, as a clone does.
git -C "$source_dir" rev-parse --git-dir >/dev/null || fail "the sources are not a git checkout to copy them from"
copy_sources() {  # destination
    mkdir -p "$1"
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do
            [ -e "$path" ] && printf '%s\0' "$path"
        done | tar --null -T - -cf -) | tar -xf - --no-same-permissions -C "$1"
}

# The build folder lies beside the sources, so neither path can hide inside the other. Nothing
# tells the build its date, so it must find one itself.
build_package() {  # source_folder build_folder umask
    (
        umask "$3"
        copy_sources "$1"
        cmake -S "$1" -B "$2" -DKIRO_DEB=ON -DKIRO_TESTS=OFF
        env -u SOURCE_DATE_EPOCH cmake --build "$2" --target deb -j "$(nproc)"
    ) >"$WORK/build.log" 2>&1 || fail "building the package in $2: $(tail -n 30 "$WORK/build.log")"
}
rebuild_package() {  # build_folder [VAR=value...]
    local folder=$1
    shift
    env -u SOURCE_DATE_EPOCH "$@" cmake --build "$folder" --target deb >"$WORK/build.log" 2>&1 ||
        fail "building the package again in $folder: $(tail -n 30 "$WORK/build.log")"
}

# Every member of a package dated at one day, midnight UTC.
expect_dated() {  # what deb YYYY-MM-DD
    local dates
    dates=$(TZ=UTC0 dpkg-deb -c "$2" | awk '{ print $4, $5 }' | sort -u)
    expect_eq "dates of $1's files" "$dates" "$3 00:00"
}
news_date=$(sed -n '1s/^kiro [^ ]* (\([0-9-]*\))$/\1/p' "$source_dir/NEWS")
[ -n "$news_date" ] || fail "NEWS does not open with 'kiro VERSION (YYYY-MM-DD)'"
dated_from_news="The package is dated $news_date, from NEWS, as git cannot date it:"

first=$WORK/one/kiro
first_build=$WORK/one/build
odd=$WORK/"a b'\$[1]ñ"
second=$odd/kiro
second_build=$odd/build
build_package "$first" "$first_build" 022
expect_contains "the first build's log" "$(flatten "$WORK/build.log")" "$dated_from_news fatal: not a git repository"
# The second copy lies inside another project's work tree, whose last commit is not kiro's.
mkdir -p "$odd"
git -C "$odd" init -q
echo "another project" >"$odd/README"
git -C "$odd" add README
GIT_COMMITTER_DATE="1000000000 +0000" GIT_AUTHOR_DATE="1000000000 +0000" \
    git -C "$odd" -c user.name=other -c user.email=other@example.org commit -q -m "Another project"
build_package "$second" "$second_build" 077
expect_contains "the second build's log" "$(flatten "$WORK/build.log")" \
    "$dated_from_news the sources have no git checkout of their own"
debs=("$first_build"/kiro_*.deb)
expect_eq "packages made" "${#debs[@]}" 1
deb=${debs[0]}
[ -f "$deb" ] || fail "cpack made no kiro_*.deb"
other=$second_build/$(basename "$deb")
if ! cmp "$deb" "$other"; then
    dpkg-deb -c "$deb" >"$WORK/one.list"
    dpkg-deb -c "$other" >"$WORK/other.list"
    diff -u "$WORK/one.list" "$WORK/other.list" >&2 || true
    fail "two builds of the same sources made different packages"
fi
expect_dated "the package built without git" "$deb" "$news_date"

rm -rf "$package_dir"
mkdir -p "$package_dir"
cp "$deb" "$package_dir/"

# cpack alone under another umask refuses, rather than make a different package; so does cpack
# alone in a folder whose path it would read as a pattern.
status=0
(cd "$first_build" && umask 077 && cpack) >"$WORK/cpack.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "cpack ran under umask 077"
expect_contains "cpack's message" "$(flatten "$WORK/cpack.log")" "--target deb"
status=0
(cd "$second_build" && umask 022 && cpack) >"$WORK/cpack.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "cpack ran in $second_build"
expect_contains "cpack's message" "$(flatten "$WORK/cpack.log")" "would read as a pattern"

# A package build installs under its staging folder; the uninstall refuses to apply that to /usr.
status=0
cmake --build "$first_build" --target uninstall >"$WORK/uninstall.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the uninstall ran after a package build"
expect_contains "the uninstall's message" "$(flatten "$WORK/uninstall.log")" "package build"

# In a checkout the package is dated at the last commit, here a day after NEWS's date. Git refuses
# a checkout another user owns, as when root builds a player's clone: then NEWS's date stands in,
# and git's reason is shown. No configuration of the machine's may vouch for that checkout here.
commit_time=$(( $(date -u -d "$news_date" +%s) + 86400 ))
commit_date=$(date -u -d "@$commit_time" +%F)
git -C "$first" init -q
git -C "$first" add -A
GIT_COMMITTER_DATE="$commit_time +0000" GIT_AUTHOR_DATE="$commit_time +0000" \
    git -C "$first" -c user.name=kiro -c user.email=kiro@example.org commit -q -m "The sources as they stand"
rebuild_package "$first_build"
expect_lacks "the log of the build from a checkout" "$WORK/build.log" "from NEWS"
expect_dated "the package built from a checkout" "$deb" "$commit_date"
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$first"
    rebuild_package "$first_build" GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
    expect_contains "the log of the build from another user's checkout" "$(flatten "$WORK/build.log")" \
        "$dated_from_news fatal: detected dubious ownership"
    cmp "$deb" "$package_dir/$(basename "$deb")" ||
        fail "the package from another user's checkout differs from the one built without git"
fi
