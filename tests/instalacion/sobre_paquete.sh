#!/usr/bin/env bash
# sobre_paquete.sh -- a source install into /usr over the project's own package is refused before it copies anything, naming the package's files, and the package stays whole; needs root, as it installs the package and then takes it away, leaving /usr as it found it
. "$(dirname "$0")/../lanzador/comun.sh"

[ "$(id -u)" -eq 0 ] || skip "the install over the package is not tried: it needs root, to install the package"
# One run at a time on this machine, whichever checkout it comes from.
exec 9>/run/lock/kiro-sobre-paquete.lock
flock -w 600 9 || fail "another run of this test held /run/lock/kiro-sobre-paquete.lock for 10 minutes"
if dpkg-query -W -f='${Status}' kiro 2>/dev/null | grep -q ' installed$'; then
    skip "the install over the package is not tried: package kiro is installed here already"
fi
keep_manifest
debs=("$package_dir"/kiro_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $package_dir"
mapfile -t package_paths < <(dpkg-deb -c "${debs[0]}" | awk '{ print $6 }' | sed 's/^\.//; s|/$||' | grep -v '^$')
usr_before=$(for path in "${package_paths[@]}" /usr/bin/kiro; do [ -e "$path" ] && echo "$path"; done; true)

apt() {
    apt-get -q -y -o DPkg::Lock::Timeout=600 "$@" >"$WORK/apt.log" 2>&1 || fail "apt-get $*: $(cat "$WORK/apt.log")"
}
# Whatever happens, the package goes, and then what an install that went ahead left (the package
# does not own it), before the builder's records come back.
AT_EXIT=("apt-get -q -y -o DPkg::Lock::Timeout=600 purge kiro >/dev/null 2>&1 || true"
         "cmake --build $(printf %q "$build_dir") --target uninstall >/dev/null 2>&1 || true"
         "${AT_EXIT[@]}")
apt install "${debs[0]}"
dpkg -V kiro >"$WORK/verify.log" || fail "the package as installed does not verify: $(cat "$WORK/verify.log")"

status=0
cmake --install "$build_dir" --prefix /usr >"$WORK/install.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the source install went ahead over the package"
for file in /usr/libexec/kiro/kiro /usr/share/games/kiro/nave.png /usr/share/doc/kiro/copyright; do
    expect_contains "the refused install's message" "$(flatten "$WORK/install.log")" "$file: a file of package kiro"
done
[ ! -e /usr/bin/kiro ] || fail "the refused install copied its launcher to /usr/bin/kiro"
dpkg -V kiro >"$WORK/verify.log" || true
expect_eq "what dpkg -V finds changed in the package after the refused install" "$(cat "$WORK/verify.log")" ""
run_launcher /usr/games/kiro -- --version
expect_eq "status of the package's kiro --version" "$status" 0

apt purge kiro
usr_after=$(for path in "${package_paths[@]}" /usr/bin/kiro; do [ -e "$path" ] && echo "$path"; done; true)
expect_eq "the package's paths there after it was taken away" "$usr_after" "$usr_before"
