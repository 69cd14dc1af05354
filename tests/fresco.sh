#!/usr/bin/env bash
# fresco.sh -- the newcomer's trial never deletes through a mount or a link left in its cache, however the cache's path is written, and ends only the processes of its own systems
# Usage: fresco.sh TOOLS/FRESH.SH
#
# A fake system in the cache has a canary mounted at its /dev, as a killed trial would leave the
# machine's /dev; removing the system must keep the canary whole. Its mounts stay in a mount
# namespace of its own. Exits 77 where it cannot mount: it needs root and unshare.
set -euo pipefail
SKIPPED=77
fresh=$(realpath -- "$1")
FILE=vivo   # what the canary holds

[ "$(id -u)" -eq 0 ] || { echo "skipped: it needs root to mount a canary"; exit "$SKIPPED"; }
unshare --mount --propagation private true 2>/dev/null ||
    { echo "skipped: it needs unshare to mount in a namespace of its own"; exit "$SKIPPED"; }
[ -n "${FRESCO_APART:-}" ] || FRESCO_APART=1 exec unshare --mount --propagation private bash "$0" "$@"

work=$(mktemp -d)
mounted=()
cleanup() {
    local point
    for point in "${mounted[@]}"; do umount -l -- "$point" 2>/dev/null || true; done
    rm -rf --one-file-system -- "$work"
}
trap cleanup EXIT
odd=$work/"a b'\$[1]ñ"
mkdir -- "$odd"
ln -s -- "$odd" "$work/link"
cd -- "$work"

failures=0
count_failure() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# canary_in SYSTEM TYPE: mounts a canary holding FILE at SYSTEM/dev: a bind mount of a folder on
# the same file system, or a tmpfs, a file system of its own as the machine's /dev is.
canary_in() {
    local system=$1 canary
    mkdir -p -- "$system/dev"
    if [ "$2" = bind ]; then
        canary=$(mktemp -d "$work/canary-XXXX")
        echo alive >"$canary/$FILE"
        mount --bind -- "$canary" "$system/dev"
    else
        mount -t tmpfs canary "$system/dev"
        echo alive >"$system/dev/$FILE"
    fi
    mounted+=("$(realpath -- "$system/dev")")
}

# chrooted DIR: starts a process whose root directory is DIR, as a system's own would have, and
# sets chrooted_pid once it is there.
chrooted() {
    local tries=0
    perl -e 'chroot $ARGV[0] or die "chroot: $!\n"; sleep 600' "$1" >/dev/null 2>&1 &
    chrooted_pid=$!
    until [ "$(readlink "/proc/$chrooted_pid/root")" = "$(realpath -- "$1")" ]; do
        kill -0 "$chrooted_pid" 2>/dev/null && [ $((tries += 1)) -lt 600 ] || return 1
        sleep 0.01
    done
}

# The cache as a user may write it: a path with a space and quotes, a relative one, one through a
# link. Beside the system lie someone else's chroot, which the clean-up must leave running, and
# a link named as a system, which goes without what it leads to.
for cache in "$odd/cache one" "./a b'\$[1]ñ/../a b'\$[1]ñ/cache two" "link/cache three"; do
    before=$failures
    system=$cache/root-forky-AbC1
    canary_in "$system" bind
    mkdir -p -- "$cache/packages" "$cache/elsewhere" "$work/kept"
    : >"$cache/base-forky.tgz"
    echo alive >"$work/kept/$FILE"
    ln -s -- "$work/kept" "$cache/root-linked-GhI3"
    (
        KIRO_FRESH_CACHE=$cache
        . "$fresh"
        chrooted "$system" && inside=$chrooted_pid || echo "cannot chroot into $system"
        chrooted "$cache/elsewhere" && elsewhere=$chrooted_pid || echo "cannot chroot into $cache/elsewhere"
        ! remove_tree "$system" 2>/dev/null || echo "removed $system with a mount in it"
        [ -f "$system/dev/$FILE" ] || echo "the canary is gone after removing the system"
        clean_leftovers || echo "the leftovers were not cleaned"
        [ ! -e "$system" ] || echo "the system is still there after cleaning"
        [ -f "$cache/base-forky.tgz" ] && [ -d "$cache/packages" ] || echo "the cache lost its base or packages"
        status=0
        wait "$inside" || status=$?
        [ "$status" -eq 137 ] || echo "the process in the system ended with status $status, not killed"
        kill -0 "$elsewhere" 2>/dev/null || echo "the process chrooted elsewhere in the cache was killed"
        { kill -KILL "$elsewhere" && wait "$elsewhere"; } 2>/dev/null || :
        [ ! -e "$cache/root-linked-GhI3" ] && [ ! -L "$cache/root-linked-GhI3" ] || echo "the link named as a system is still there"
        [ -f "$work/kept/$FILE" ] || echo "what the link named as a system leads to lost its file"
        [ -d "$cache/elsewhere" ] || echo "the other chroot's folder is gone"
    ) >"$work/said" || echo "status $?" >>"$work/said"
    [ ! -s "$work/said" ] || count_failure "cache '$cache': $(paste -sd ';' "$work/said")"
    for canary in "$work"/canary-*; do
        [ -f "$canary/$FILE" ] || count_failure "cache '$cache': the canary $canary lost its file"
        rm -rf --one-file-system -- "$canary"
    done
    [ "$failures" -ne "$before" ] || echo "cache '$cache': the canary survived"
done

# Should the mount check miss a mount, the removal still stops at the file system's edge.
system=$odd/cache/root-trixie-dEf2
canary_in "$system" tmpfs
(
    . "$fresh"
    mounts_under() { :; }
    ! remove_tree "$system" 2>/dev/null || echo "removed $system across a file system"
) >"$work/said" || echo "status $?" >>"$work/said"
[ ! -s "$work/said" ] || count_failure "a missed mount: $(paste -sd ';' "$work/said")"
if [ -f "$system/dev/$FILE" ]; then
    echo "a missed mount: the canary survived"
else
    count_failure "a missed mount: the canary lost its file"
fi

[ "$failures" -eq 0 ]
