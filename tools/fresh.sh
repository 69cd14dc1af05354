#!/usr/bin/env bash
# fresh.sh -- plays a newcomer: in a freshly bootstrapped minimal Debian, clones kiro, sets it up, builds and tests it
# Usage: tools/fresh.sh SUITE...   (bookworm for Debian 12, trixie for Debian 13)
#
# Each system holds only the base, git, ca-certificates and sudo, as a new machine would, so a
# package the set-up forgets fails here. In it, `./play.sh` must set up, build and start the game
# (on SDL's dummy drivers, as there is no display), then `./test.sh tests` must pass from the set-up
# it adds (KIRO_FRESH_STAGES names other stages of test.sh to run there instead, e.g.
# "tests sanitizers fuzz soak compat"). The committed HEAD is what gets cloned.
#
# The bootstrapped bases and the downloaded packages are cached in KIRO_FRESH_CACHE
# (/var/cache/kiro-fresh by default); without a cache everything is fetched anew.
# Exits 77 without trying when it cannot run here: it needs root, debootstrap and a real root
# directory (inside a chroot of its own kind it would bootstrap systems within systems).
set -uo pipefail

SKIPPED=77
CACHE=${KIRO_FRESH_CACHE:-/var/cache/kiro-fresh}
BASE_MAX_AGE_DAYS=30    # an older base is bootstrapped again, so the base system stays current
BASE_PACKAGES=git,ca-certificates,sudo
PLAY_SECONDS=5          # how long the game must keep running once ./play.sh has started it
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
STAGES=${KIRO_FRESH_STAGES:-tests}

say() {
    echo "fresh: $*"
}

skip() {
    say "skipped: $*"
    exit "$SKIPPED"
}

[ "$(id -u)" -eq 0 ] || skip "it needs root to bootstrap and enter the systems"
command -v debootstrap >/dev/null || skip "it needs debootstrap (apt-get install debootstrap)"
command -v unshare >/dev/null || skip "it needs unshare (util-linux)"
# In a chroot no mount is seen at the root directory.
awk '$5 == "/" { root = 1 } END { exit !root }' /proc/self/mountinfo ||
    skip "this is a chroot already; run it on the machine itself"
[ $# -gt 0 ] || { echo "usage: $0 SUITE..." >&2; exit 2; }

# The archive this machine uses, for the new systems too.
mirror() {
    local uri
    uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $3 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
    echo "${uri:-http://deb.debian.org/debian}"
}

# remove_tree DIR: removes a system's folder, never through a mount still in it (its /dev is the
# machine's own).
remove_tree() {
    grep -q " $1/" /proc/mounts || rm -rf "$1"
}

# base SUITE: the cached tarball of a bootstrapped system, made when missing or old.
base() {
    local suite=$1 tarball=$CACHE/base-$1.tgz dir
    if [ -f "$tarball" ] && [ -n "$(find "$tarball" -mtime -"$BASE_MAX_AGE_DAYS")" ]; then
        echo "$tarball"
        return 0
    fi
    dir=$(mktemp -d "$CACHE/bootstrap-$suite-XXXX") || return 1
    say "bootstrapping $suite from $(mirror) (cached in $tarball)" >&2
    if ! debootstrap --variant=minbase --include="$BASE_PACKAGES" "$suite" "$dir" "$(mirror)" \
            >"$CACHE/debootstrap-$suite.log" 2>&1; then
        tail -n 5 "$CACHE/debootstrap-$suite.log" >&2
        remove_tree "$dir"
        return 1
    fi
    rm -f "$dir"/etc/apt/sources.list "$dir"/etc/apt/sources.list.d/*
    cat >"$dir/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $(mirror)
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    tar -C "$dir" -czf "$tarball.new" . && mv "$tarball.new" "$tarball"
    local status=$?
    remove_tree "$dir"
    [ $status -eq 0 ] && echo "$tarball"
}

ROOT=
unmount_root() {
    [ -n "$ROOT" ] || return 0
    local m
    for m in var/cache/apt/archives sys dev/shm dev/pts dev proc; do
        mountpoint -q "$ROOT/$m" && umount -l "$ROOT/$m"
    done
    remove_tree "$ROOT"
    ROOT=
}
trap unmount_root EXIT
# Ended by a signal (the stage's time limit, say), it still unmounts and removes the system.
trap 'exit 1' TERM INT HUP

# inside [--own-network] COMMAND: runs COMMAND in the project's clone in the new system, with a
# newcomer's environment and the caller's CI setting. A network of its own keeps the system's X
# servers apart from the machine's: abstract X sockets are shared within a network, chroot or not.
inside() {
    local wrap=()
    if [ "$1" = --own-network ]; then
        wrap=(unshare --net)
        shift
    fi
    "${wrap[@]}" chroot "$ROOT" /usr/bin/env -i HOME=/root TERM=dumb ${CI:+CI=$CI} \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/kiro || exit 1
$1" 9>&-
}

# ./play.sh with no display, on the dummy drivers: once it has set up and built the game, it
# starts the game, which waits on its title screen until it is ended; play.sh passes SIGTERM on.
# A game still running a few seconds later has opened its screen and loaded every picture, font
# and sound, or it would have ended (its lines stay in its output buffer until it ends).
PLAY_CHECK="SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./play.sh >play.out 2>&1 &
play=\$!
game_up() { for p in \$(cat /proc/\$play/task/*/children 2>/dev/null); do [ \"\$(readlink /proc/\$p/exe)\" = \"\$PWD/build/kiro\" ] && return; done; return 1; }
until game_up; do kill -0 \$play 2>/dev/null || exit 1; sleep 1; done
sleep $PLAY_SECONDS
kill \$play"

# try SUITE: one newcomer's first day on SUITE.
try() {
    local suite=$1 tarball
    mkdir -p "$CACHE/packages-$suite" || return 1
    tarball=$(base "$suite") || { say "$suite: could not bootstrap"; return 1; }
    ROOT=$(mktemp -d "$CACHE/root-$suite-XXXX") || return 1
    tar -C "$ROOT" -xzf "$tarball" || return 1
    # Every user may enter the system, as in any root directory (the tarball keeps its folder's mode).
    chmod 755 "$ROOT"
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
    git clone -q "$SOURCE" "$ROOT/root/kiro" || { say "cannot clone $SOURCE"; return 1; }
    mount --bind /proc "$ROOT/proc" && mount --bind /dev "$ROOT/dev" && mount --bind /sys "$ROOT/sys" &&
        mount --bind "$CACHE/packages-$suite" "$ROOT/var/cache/apt/archives" || return 1

    say "$suite: ./play.sh"
    if ! inside "$PLAY_CHECK"; then
        tail -n 20 "$ROOT/root/kiro/play.out"
        say "$suite: ./play.sh did not set up, build and start the game"
        return 1
    fi

    say "$suite: ./test.sh $STAGES"
    # The set-up needs the network, the other SDL 1.2's packages included where there is one; the
    # tests do better without it.
    local compat=:
    [[ " $STAGES " != *" compat "* ]] ||
        compat='kiro_sdl_is_compat "$(kiro_system_sdl_version)" || bash tools/sdl-compat.sh >/dev/null'
    inside ". tools/setup.sh && kiro_install_test_set_up && $compat" ||
        { say "$suite: the test set-up failed"; return 1; }
    if ! inside --own-network "./test.sh $STAGES"; then
        # What the failed journeys saw outlives the system.
        rm -rf "$SOURCE/build-fresh/$suite"
        mkdir -p "$SOURCE/build-fresh/$suite"
        cp -r "$ROOT/root/kiro/build/tests/e2e/artifacts" "$SOURCE/build-fresh/$suite/" 2>/dev/null
        say "$suite: ./test.sh $STAGES failed; the journeys' screenshots are in build-fresh/$suite"
        return 1
    fi
}

mkdir -p "$CACHE" || exit 1
# One trial at a time for each cache: the systems share its packages, and apt's lock on them.
# The systems' own processes do not get the lock, so none left behind can hold it.
exec 9>"$CACHE/lock"
flock -n 9 || { say "waiting for another trial that uses $CACHE"; flock 9; }
failed=()
for suite in "$@"; do
    try "$suite" || failed+=("$suite")
    unmount_root
done
if [ ${#failed[@]} -gt 0 ]; then
    say "failed on: ${failed[*]}"
    exit 1
fi
say "passed on: $*"
