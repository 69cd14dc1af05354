#!/usr/bin/env bash
# deb.sh -- the Debian package from CPack: control fields, computed dependencies, contents, a working launcher
. "$(dirname "$0")/comun.sh"

keep_manifest
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/pack" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/pack/kiro_*.deb)
expect_eq "packages made" "${#debs[@]}" 1
deb=${debs[0]}
[ -f "$deb" ] || fail "cpack made no kiro_*.deb: $(cat "$work/cpack.log")"

field() {
    dpkg-deb -f "$deb" "$1"
}
expect_eq "Package" "$(field Package)" kiro
expect_eq "Version" "$(field Version)" "$KIRO_VERSION"
expect_eq "Section" "$(field Section)" games
expect_eq "Architecture" "$(field Architecture)" "$(dpkg --print-architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'name <address>': $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long part"

# dpkg-shlibdeps names the libraries' packages; the font is inside, so no font package is needed.
depends=$(field Depends)
for package in libc6 libsdl1.2debian libsdl-image1.2 libsdl-ttf2.0-0 libsdl-mixer1.2; do
    [[ ", $depends," =~ ,\ $package[\ ,] ]] || fail "Depends lacks $package: $depends"
done
[[ $depends != *fonts-* ]] || fail "Depends names a font package: $depends"

expected=$work/expected
{
    echo "-rwxr-xr-x root/root ./usr/bin/kiro"
    echo "-rwxr-xr-x root/root ./usr/libexec/kiro/kiro"
    for file in "${runtime_files[@]}"; do
        echo "-rw-r--r-- root/root ./usr/share/kiro/$file"
    done
    echo "-rw-r--r-- root/root ./usr/share/applications/kiro.desktop"
    echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/kiro.png"
    echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/kiro.png"
    echo "-rw-r--r-- root/root ./usr/share/metainfo/org.example.kiro.metainfo.xml"
    echo "-rw-r--r-- root/root ./usr/share/man/man6/kiro.6.gz"
} | sort -k3 >"$expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3 >"$work/contents"
diff -u "$expected" "$work/contents" || fail "the package's files differ from the expected ones"
folders=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
expect_eq "folders not root's with mode 755" "$folders" ""

# The packaged launcher, unpacked anywhere, finds the packaged game and files beside it.
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
[[ $(file -b "$unpacked/usr/libexec/kiro/kiro") == *", stripped"* ]] || fail "the packaged program is not stripped"
status=0
env HOME="$work/home" XDG_DATA_HOME= SDL_VIDEODRIVER=nonexistent "$unpacked/usr/bin/kiro" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
expect_eq "status of the packaged game without video" "$status" 1
expect_links "$work/home/.local/share/kiro" "$unpacked/usr/share/kiro"
