#!/usr/bin/env bash
# paquete.sh -- the .deb built twice, from copies of the sources in different folders and under umasks 022 and 077, byte for byte the same
. "$(dirname "$0")/comun.sh"

# Package builds date their files at the last commit, as a builder from a clone would.
commit_time=$(git -C "$source_dir" log -1 --format=%ct) || fail "the sources are not a git checkout"

# The sources as they stand, tracked and new files alike; the copy takes its modes from the umask,
# as a clone does.
copy_sources() {  # destination
    mkdir -p "$1"
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' path; do
            [ -e "$path" ] && printf '%s\0' "$path"
        done | tar --null -T - -cf -) | tar -xf - --no-same-permissions -C "$1"
}

# The build folder lies beside the sources, so neither path can hide inside the other.
build_package() {  # source_folder build_folder umask
    (
        umask "$3"
        copy_sources "$1"
        cmake -S "$1" -B "$2" -DKIRO_DEB=ON -DKIRO_TESTS=OFF
        SOURCE_DATE_EPOCH=$commit_time cmake --build "$2" --target deb -j "$(nproc)"
    ) >"$work/build.log" 2>&1 || fail "building the package in $2: $(tail -n 30 "$work/build.log")"
}

first=$work/one/kiro
first_build=$work/one/build
second=$work/a/longer/way/to/another-kiro
second_build=$work/a/longer/way/to/out
build_package "$first" "$first_build" 022
build_package "$second" "$second_build" 077
debs=("$first_build"/kiro_*.deb)
expect_eq "packages made" "${#debs[@]}" 1
deb=${debs[0]}
[ -f "$deb" ] || fail "cpack made no kiro_*.deb"
other=$second_build/$(basename "$deb")
if ! cmp "$deb" "$other"; then
    dpkg-deb -c "$deb" >"$work/one.list"
    dpkg-deb -c "$other" >"$work/other.list"
    diff -u "$work/one.list" "$work/other.list" >&2 || true
    fail "two builds of the same sources made different packages"
fi

rm -rf "$package_dir"
mkdir -p "$package_dir"
cp "$deb" "$package_dir/"

# cpack alone under another umask refuses, rather than make a different package.
status=0
(cd "$second_build" && umask 077 && cpack) >"$work/cpack.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "cpack ran under umask 077"
expect_contains "cpack's message" "$(flatten "$work/cpack.log")" "--target deb"

# A package build installs under its staging folder; the uninstall refuses to apply that to /usr.
status=0
cmake --build "$first_build" --target uninstall >"$work/uninstall.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the uninstall ran after a package build"
expect_contains "the uninstall's message" "$(flatten "$work/uninstall.log")" "package build"
