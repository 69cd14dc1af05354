#!/usr/bin/env bash
# compose.sh -- libX11's Compose table cached in the player's folder: made by the launcher for a player who is not root, written at the first start and read at the next; the player's own setting, and whatever else bears the name, left alone
. "$(dirname "$0")/comun.sh"

cache=.compose-cache
# libX11 keeps no cache for root, so root plays the part as nobody, from a copy of the install
# that nobody can reach wherever the build lies.
as_player=()
player_prefix=$prefix
if [ "$(id -u)" -eq 0 ]; then
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    player_prefix=$WORK/public
    chmod 755 "$WORK"
    cp -a "$prefix" "$player_prefix"
fi
if ! "${as_player[@]}" true 2>/dev/null; then
    echo "skipped: no program runs as nobody on this system"
    exit 0
fi
start_x

# play HOME [VAR=value...]: the installed kiro as the player, to its title screen and out.
play() {
    local home=$1
    shift
    setsid env --default-signal=INT,QUIT "${as_player[@]}" env -u XDG_DATA_HOME -u XCOMPOSECACHE HOME="$home" \
        SDL_AUDIODRIVER=dummy "$@" "$player_prefix/bin/kiro" >"$WORK/out" 2>"$WORK/err" </dev/null &
    launcher_pid=$!
    at_exit "kill -KILL -- -$launcher_pid 2>/dev/null || true"
    wait_title_screen
    game_env=$(tr '\0' '\n' <"/proc/$(pgrep -P "$launcher_pid" -f "/libexec/kiro/kiro$")/environ")
    escape_title
    expect_status "status after Esc on the title screen" 0
}
# new_home NAME: an empty home of the player's.
new_home() {
    home=$WORK/$1
    mkdir -p "$home"
    [ ${#as_player[@]} -eq 0 ] || chown nobody:nogroup "$home"
}

new_home first
player_dir=$home/.local/share/kiro
play "$home"
expect_eq "the game's cache setting" "$(grep '^XCOMPOSECACHE=' <<<"$game_env")" "XCOMPOSECACHE=$cache"
expect_eq "the cache folder" "$(stat -c '%F %U %a' "$player_dir/$cache")" "directory $(${as_player[@]} id -un) 700"
written=$(find "$player_dir/$cache" -type f -printf '%i %s %m %Y\n')
[ "$(wc -l <<<"$written")" -eq 1 ] && [[ $written == *' 600 '* ]] ||
    fail "libX11 wrote no cache of its own in the folder: $(ls -la "$player_dir/$cache")"
# The next start reads it: the file is neither written anew nor replaced.
play "$home"
expect_eq "the cache after a second start" "$(find "$player_dir/$cache" -type f -printf '%i %s %m %Y\n')" "$written"

# A folder the launcher left with other modes is its own again; a file of the player's under the
# name, or a cache the player chose, is left as it is and no folder is made.
chmod 755 "$player_dir/$cache"
play "$home"
expect_eq "the cache folder's mode after a start" "$(stat -c %a "$player_dir/$cache")" 700
new_home file
mkdir -p "$home/.local/share/kiro"
echo "the player's" >"$home/.local/share/kiro/$cache"
[ ${#as_player[@]} -eq 0 ] || chown -R nobody:nogroup "$home"
play "$home"
expect_eq "the cache setting beside a file of that name" "$(grep -c '^XCOMPOSECACHE=' <<<"$game_env")" 0
expect_eq "the file of that name" "$(cat "$home/.local/share/kiro/$cache")" "the player's"
new_home own
play "$home" XCOMPOSECACHE="$home"
expect_eq "the player's cache setting" "$(grep '^XCOMPOSECACHE=' <<<"$game_env")" "XCOMPOSECACHE=$home"
[ ! -e "$home/.local/share/kiro/$cache" ] || fail "a cache folder was made beside the player's setting"
# Root gets no cache from libX11, so nothing is made for it.
if [ "$(id -u)" -eq 0 ]; then
    as_player=() player_prefix=$prefix
    new_home root
    play "$home"
    expect_eq "root's cache setting" "$(grep -c '^XCOMPOSECACHE=' <<<"$game_env")" 0
    [ ! -e "$home/.local/share/kiro/$cache" ] || fail "a cache folder was made for root"
fi
