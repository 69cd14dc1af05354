#!/usr/bin/env bash
# fresh.sh -- plays a newcomer: in a freshly bootstrapped minimal Debian, clones kiro, sets it up, builds and tests it
# Usage: tools/fresh.sh SUITE...   (bookworm for Debian 12, trixie for Debian 13, forky for testing)
#
# Each system holds only the base, git, ca-certificates and sudo, as a new machine would, so a
# package the set-up forgets fails here. In it, `./play.sh` must set up, build and start the game
# (on SDL's dummy drivers, as there is no display), then `./test.sh tests` must pass from the set-up
# it adds (KIRO_FRESH_STAGES names other stages of test.sh to run there instead, e.g.
# "tests sanitizers fuzz soak compat"). The committed HEAD is what gets cloned, into a folder
# whose path holds a space, `'`, `$`, `[1]` and `ñ` (KIRO_FRESH_CLONE names another).
#
# The bootstrapped bases and the downloaded packages are cached in KIRO_FRESH_CACHE
# (/var/cache/kiro-fresh by default); without a cache everything is fetched anew. The systems
# share one folder of packages: a package of the same name, version and architecture is the
# same file in whichever release it is found, so one fetched for a system serves the others.
# Each system lives in a mount and process namespace of its own: its mounts are never seen
# outside, and a trial that is killed takes its mounts and processes with it. What such a trial
# leaves in the cache is removed by the next one.
# Exits 77 without trying when it cannot run here: it needs root, debootstrap, unshare, setpriv
# and a real root directory (inside a chroot of its own kind it would bootstrap systems within
# systems). Sourced, it only defines its functions.
set -uo pipefail

SKIPPED=77
BASE_MAX_AGE_DAYS=30    # an older base is bootstrapped again, so the base system stays current
BASE_PACKAGES=git,ca-certificates,sudo
RELEASED_SUITES=' bookworm trixie '   # the others are testing's, whose Release files expire within days
PLAY_SECONDS=5          # how long the game must keep running once ./play.sh has started it
# Limits in minutes, several times what each step takes on two cores, so that no wait is endless.
BOOTSTRAP_MINUTES=30
PLAY_MINUTES=40         # ./play.sh's set-up and build
SET_UP_MINUTES=30       # the tests' set-up
STAGES_MINUTES=90       # test.sh's stages, each within its own limit as well
LOCK_MINUTES=120        # another trial on the same cache
KILL_SECONDS=30         # for a command that outlives its limit to end on TERM
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
STAGES=${KIRO_FRESH_STAGES:-tests}
OWN_SUITE=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")   # the machine's own release
CLONE=${KIRO_FRESH_CLONE:-"/root/a b'\$[1]ñ/kiro"}

# Each line says when, so that the log shows where a trial's time goes.
say() {
    echo "fresh: [$(date +%T)] $*"
}

skip() {
    echo "fresh: skipped: $*"
    exit "$SKIPPED"
}

# canonical PATH: PATH with its links, `.`, `..` and relative start resolved, as the kernel names
# mounts (a trailing newline in a name survives).
canonical() {
    local path
    path=$(realpath -m -- "$1" && echo .) || return 1
    printf '%s' "${path%$'\n.'}"
}

# mounts_under DIR: the mount points at or below the canonical DIR in this mount namespace, latest
# first, each ended by a NUL. mountinfo writes a space, tab, newline and backslash as \ and three
# octal digits.
mounts_under() {
    local point
    while IFS= read -r point; do
        printf -v point '%b' "${point//\\/\\0}"
        if [ "$point" = "$1" ] || [[ $point == "$1"/* ]]; then
            printf '%s\0' "$point"
        fi
    done < <(awk '{ print $5 }' /proc/self/mountinfo | tac)
}

# remove_tree DIR: removes a folder the trial made, never through a mount in it (a system's /dev
# is the machine's own), and never leaving its file system should a mount be missed.
remove_tree() {
    local dir point
    dir=$(canonical "$1") || return 1
    [ -e "$dir" ] || [ -L "$dir" ] || return 0
    if [ -L "$dir" ]; then
        rm -f -- "$dir"
        return
    fi
    if IFS= read -r -d '' point < <(mounts_under "$dir"); then
        say "not removing $dir: $point is mounted in it" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$dir"
}

# kill_inside DIR: kills the processes whose root directory is the canonical DIR or lies in it.
kill_inside() {
    local proc root
    for proc in /proc/[0-9]*; do
        root=$(readlink "$proc/root" 2>/dev/null) || continue
        if [ "$root" = "$1" ] || [[ $root == "$1"/* ]]; then
            kill -KILL "${proc#/proc/}" 2>/dev/null
        fi
    done
}

# clean_leftovers: ends, unmounts and removes what earlier trials left in the cache, killed
# ones included: their processes, mounts, systems and bootstraps. Only the systems the trial makes
# are touched; anything else chrooted under the cache is someone else's.
clean_leftovers() {
    local dir point status=0
    for dir in "$CACHE"/root-* "$CACHE"/bootstrap-*; do
        [ -e "$dir" ] || [ -L "$dir" ] || continue
        # A link of that name is no system of the trial's: it alone goes, not what it leads to.
        if [ -L "$dir" ]; then
            rm -f -- "$dir" || status=1
            continue
        fi
        kill_inside "$dir"
        while IFS= read -r -d '' point; do
            umount -l -- "$point"
        done < <(mounts_under "$dir")
        remove_tree "$dir" || status=1
    done
    return $status
}

# The archive this machine uses, for the new systems too.
mirror() {
    local uri
    uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $3 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
    echo "${uri:-http://deb.debian.org/debian}"
}

# base SUITE: the cached tarball of a bootstrapped system, made when missing or old.
base() {
    local suite=$1 tarball=$CACHE/base-$1.tgz dir script
    if [ -f "$tarball" ] && [ -n "$(find "$tarball" -mtime -"$BASE_MAX_AGE_DAYS")" ]; then
        echo "$tarball"
        return 0
    fi
    # A suite newer than this debootstrap is made as unstable is.
    script=/usr/share/debootstrap/scripts/$suite
    [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
    dir=$(mktemp -d "$CACHE/bootstrap-$suite-XXXX") || return 1
    say "bootstrapping $suite from $(mirror) (cached in $tarball)" >&2
    # debootstrap cannot make a system in a path with a space: the trial's own mount namespace
    # shows the folder at a plain one.
    mount --bind "$dir" /mnt || return 1
    if ! timeout --kill-after="$KILL_SECONDS" "${BOOTSTRAP_MINUTES}m" \
            debootstrap --variant=minbase --include="$BASE_PACKAGES" "$suite" /mnt "$(mirror)" "$script" \
            >"$CACHE/debootstrap-$suite.log" 2>&1; then
        tail -n 5 "$CACHE/debootstrap-$suite.log" >&2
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
    tar -C "$dir" --one-file-system -czf "$tarball.new" . && mv "$tarball.new" "$tarball" && echo "$tarball"
}

ROOT=
# inside [--own-network] MINUTES COMMAND: runs COMMAND in the project's clone in the new system,
# with a newcomer's environment and the caller's CI setting, in a process namespace of its own,
# so that nothing it starts outlives it. A network of its own keeps the system's X servers apart
# from the machine's: abstract X sockets are shared within a network, chroot or not.
inside() {
    local spaces=(--pid --fork --kill-child --mount-proc="$ROOT/proc")
    if [ "$1" = --own-network ]; then
        spaces+=(--net)
        shift
    fi
    timeout --kill-after="$KILL_SECONDS" "$1m" unshare "${spaces[@]}" chroot "$ROOT" \
        /usr/bin/env -i -C "$CLONE" HOME=/root TERM=dumb ${CI:+CI=$CI} \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "$2" 9>&-
}

# ./play.sh with no display, on the dummy drivers: once it has set up and built the game, it
# starts the game, which waits on its title screen until it is ended; play.sh passes SIGTERM on.
# A game still running a few seconds later has opened its screen and loaded every picture, font
# and sound, or it would have ended (its lines stay in its output buffer until it ends).
PLAY_CHECK="SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./play.sh >play.out 2>&1 &
play=\$!
game_up() { for p in \$(cat /proc/\$play/task/*/children 2>/dev/null); do [ \"\$(readlink /proc/\$p/exe)\" = \"\$PWD/build/kiro\" ] && return; done; return 1; }
waited=0
until game_up; do
    kill -0 \$play 2>/dev/null && [ \$waited -lt $((PLAY_MINUTES * 60)) ] || exit 1
    sleep 1
    waited=\$((waited + 1))
done
sleep $PLAY_SECONDS
kill \$play"

# try SUITE: one newcomer's first day on SUITE. It runs in a mount namespace of its own.
try() {
    local suite=$1 tarball
    mkdir -p "$CACHE/packages" || return 1
    tarball=$(base "$suite") || { say "$suite: could not bootstrap"; return 1; }
    ROOT=$(mktemp -d "$CACHE/root-$suite-XXXX") || return 1
    tar -C "$ROOT" -xzf "$tarball" || return 1
    # Every user may enter the system, as in any root directory (the tarball keeps its folder's mode).
    chmod 755 "$ROOT"
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
    # A mirror that lags behind testing must not pass for a failure of ours.
    [[ $RELEASED_SUITES == *" $suite "* ]] ||
        echo 'Acquire::Check-Valid-Until "false";' >"$ROOT/etc/apt/apt.conf.d/99valid-until"
    # The system is thrown away after the trial: dpkg need not wait for each file to reach the
    # disk, which is most of an install's time on two cores.
    echo force-unsafe-io >"$ROOT/etc/dpkg/dpkg.cfg.d/99kiro-unsafe-io"
    git clone -q "$SOURCE" "$ROOT$CLONE" || { say "cannot clone $SOURCE"; return 1; }
    # The system's root is a mount, as on a real machine, so that its own namespaces can be private.
    mount --bind "$ROOT" "$ROOT" && mount --bind /dev "$ROOT/dev" && mount --bind /sys "$ROOT/sys" &&
        mount --bind "$CACHE/packages" "$ROOT/var/cache/apt/archives" || return 1

    say "$suite: ./play.sh"
    if ! inside "$PLAY_MINUTES" "$PLAY_CHECK"; then
        tail -n 20 "$ROOT$CLONE/play.out"
        say "$suite: ./play.sh did not set up, build and start the game"
        return 1
    fi

    say "$suite: ./test.sh $STAGES"
    # The set-up needs the network, the other SDL 1.2's packages included where there is one; the
    # tests do better without it.
    local compat=:
    [[ " $STAGES " != *" compat "* ]] ||
        compat='kiro_sdl_is_compat "$(kiro_system_sdl_version)" || bash tools/sdl-compat.sh >/dev/null'
    inside "$SET_UP_MINUTES" ". tools/setup.sh && kiro_install_test_set_up && $compat" ||
        { say "$suite: the test set-up failed"; return 1; }
    # The tests stage has run every test on the machine's own release already, and two cores
    # have little time to spare; there the newcomer's trial is the set-up and the game's start.
    if [ "$suite" = "$OWN_SUITE" ] && [ "$STAGES" = tests ]; then
        say "$suite: the tests stage has run ./test.sh tests on this machine's own release"
        return 0
    fi
    if ! inside --own-network "$STAGES_MINUTES" "./test.sh $STAGES"; then
        # What the failed journeys saw outlives the system.
        rm -rf --one-file-system -- "$SOURCE/build-fresh/$suite"
        mkdir -p "$SOURCE/build-fresh/$suite"
        cp -r "$ROOT$CLONE/build/tests/e2e/artifacts" "$SOURCE/build-fresh/$suite/" 2>/dev/null
        say "$suite: ./test.sh $STAGES failed; the journeys' screenshots are in build-fresh/$suite"
        return 1
    fi
}

CACHE=$(canonical "${KIRO_FRESH_CACHE:-/var/cache/kiro-fresh}")
! (return 0 2>/dev/null) || return 0

[ "$(id -u)" -eq 0 ] || skip "it needs root to bootstrap and enter the systems"
command -v debootstrap >/dev/null || skip "it needs debootstrap (apt-get install debootstrap)"
command -v unshare >/dev/null || skip "it needs unshare (util-linux)"
command -v setpriv >/dev/null || skip "it needs setpriv (util-linux, or setpriv on Debian 13)"
# In a chroot no mount is seen at the root directory.
awk '$5 == "/" { root = 1 } END { exit !root }' /proc/self/mountinfo ||
    skip "this is a chroot already; run it on the machine itself"
[ $# -gt 0 ] || { echo "usage: $0 SUITE..." >&2; exit 2; }
[ "$CACHE" != / ] || { echo "$0: the cache cannot be /" >&2; exit 2; }

mkdir -p -- "$CACHE" || exit 1
# One trial at a time for each cache: the systems share its packages, and apt's lock on them.
# The systems' own processes do not get the lock, so none left behind can hold it.
exec 9>"$CACHE/lock"
if ! flock -n 9; then
    say "waiting for another trial that uses $CACHE"
    flock -w $((LOCK_MINUTES * 60)) 9 || { say "the other trial did not end within $LOCK_MINUTES minutes"; exit 1; }
fi
clean_leftovers || exit 1

# Each trial dies with this script, even killed, and all its processes and mounts with it.
TRIAL=
stop_trial() {
    [ -z "$TRIAL" ] || { kill -KILL "$TRIAL"; wait "$TRIAL"; }
    clean_leftovers
    exit 1
}
trap stop_trial TERM INT HUP
failed=()
for suite in "$@"; do
    KIRO_FRESH_CACHE=$CACHE setpriv --pdeathsig KILL -- \
        unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
        bash -c '. "$0" && try "$1"' "${BASH_SOURCE[0]}" "$suite" &
    TRIAL=$!
    if wait "$TRIAL"; then say "$suite: passed"; else failed+=("$suite"); fi
    TRIAL=
    clean_leftovers || failed+=("$suite (its system could not be removed)")
done
if [ ${#failed[@]} -gt 0 ]; then
    say "failed on: ${failed[*]}"
    exit 1
fi
say "passed on: $*"
