#!/usr/bin/env bash
# deb.sh -- the Debian package: control fields, computed dependencies, contents, hardening, a working launcher
. "$(dirname "$0")/../lanzador/comun.sh"

debs=("$package_dir"/kiro_*.deb)
expect_eq "packages made" "${#debs[@]}" 1
deb=${debs[0]}
[ -f "$deb" ] || fail "no package in $package_dir"

field() {
    dpkg-deb -f "$deb" "$1"
}
expect_eq "Package" "$(field Package)" kiro
expect_eq "Version" "$(field Version)" "$KIRO_VERSION"
expect_eq "Section" "$(field Section)" games
expect_eq "Architecture" "$(field Architecture)" "$(dpkg --print-architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'name <address>': $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long part"

# dpkg-shlibdeps names the libraries' packages; the font comes from its own package.
depends=$(field Depends)
for package in libc6 libsdl1.2debian libsdl-image1.2 libsdl-ttf2.0-0 libsdl-mixer1.2 fonts-dejavu-extra; do
    [[ ", $depends," =~ ,\ $package[\ ,] ]] || fail "Depends lacks $package: $depends"
done

# The install's tree under /usr, with the launcher in /usr/games, every file root's; letra.ttf is
# a relative link to the font of fonts-dejavu-extra, as Debian asks for a link within /usr.
font_link=../../fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
expected_tree games | sed 's/^755 /-rwxr-xr-x root\/root .\/usr\//; s/^644 /-rw-r--r-- root\/root .\/usr\//' |
    sed "s|^-rw-r--r-- \\(.*/letra.ttf\\)\$|lrwxrwxrwx \\1 -> $font_link|" | sort -k3 >"$WORK/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $3 = $4 = $5 = ""; print }' | tr -s ' ' | sort -k3 >"$WORK/contents"
diff -u "$WORK/expected" "$WORK/contents" || fail "the package's files differ from the expected ones"
folders=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
expect_eq "folders not root's with mode 755" "$folders" ""

# Debian's hardening: fortified calls, the stack protector, a read-only GOT bound at start, PIE.
unpacked=$WORK/unpacked
dpkg-deb -x "$deb" "$unpacked"
program=$unpacked/usr/libexec/kiro/kiro
[[ $(file -b "$program") == *", stripped"* ]] || fail "the packaged program is not stripped"
symbols=$(readelf --dyn-syms -W "$program")
grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols" || fail "the packaged program calls no fortified function"
grep -q ' __stack_chk_fail' <<<"$symbols" || fail "the packaged program has no stack protector"
readelf -d "$program" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "the packaged program is not bound now"
readelf -l "$program" | grep -q GNU_RELRO || fail "the packaged program has no RELRO"
readelf -h "$program" | grep -q 'DYN ' || fail "the packaged program is not position-independent"

# The changelog and the copyright, where Debian looks for them.
zcat "$unpacked/usr/share/doc/kiro/changelog.gz" | head -n 1 | grep -qF "kiro ($KIRO_VERSION)" ||
    fail "the package's changelog does not open with $KIRO_VERSION"
expect_contains "the copyright file" "$unpacked/usr/share/doc/kiro/copyright" "License: GPL-3.0-or-later"
expect_lacks "the copyright file, with no copy of the font in the package," "$unpacked/usr/share/doc/kiro/copyright" \
    "License: Bitstream-Vera"

# The packaged launcher, unpacked anywhere, finds the packaged game and files beside it: without
# the font's package letra.ttf leads nowhere and it refuses, with the font in place it starts.
run_launcher "$unpacked/usr/games/kiro" HOME="$WORK/home" XDG_DATA_HOME= SDL_VIDEODRIVER=nonexistent
expect_eq "status of the packaged game without its font" "$status" 3
expect_contains "the launcher's message without the font" "$WORK/err" letra.ttf
font_dir=$unpacked/usr/share/fonts/truetype/dejavu
mkdir -p "$font_dir"
ln -s "$build_dir/letra.ttf" "$font_dir/DejaVuSansCondensed-Bold.ttf"
run_launcher "$unpacked/usr/games/kiro" HOME="$WORK/home" XDG_DATA_HOME= SDL_VIDEODRIVER=nonexistent
expect_eq "status of the packaged game without video" "$status" 1
expect_links "$WORK/home/.local/share/kiro" "$unpacked/usr/$data_subdir"
