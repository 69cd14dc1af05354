#!/usr/bin/env bash
# errores.sh -- the launcher's failures and the game's statuses passed through, without a display; what it makes, and where it makes nothing
. "$(dirname "$0")/comun.sh"

not_prepared=3
# No display is needed: SDL's dummy video runs the game headless, an unknown driver stops it at once.
headless=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
no_video=(SDL_VIDEODRIVER=nonexistent)
launcher=$prefix/bin/kiro

# A data home below a plain file cannot hold a folder, even for root.
touch "$WORK/plain_file"
run_launcher "$launcher" XDG_DATA_HOME="$WORK/plain_file/data" "${no_video[@]}"
expect_eq "status when the folder cannot be made" "$status" "$not_prepared"
expect_contains "the launcher's message" "$WORK/err" "cannot make the folder for your high scores"

run_launcher "$launcher" -u XDG_DATA_HOME -u HOME "${no_video[@]}"
expect_eq "status without XDG_DATA_HOME and HOME" "$status" "$not_prepared"
expect_contains "the launcher's message" "$WORK/err" "neither XDG_DATA_HOME nor HOME is set"

# An empty or relative XDG_DATA_HOME means ~/.local/share; SDL's start-up failure comes back as
# status 1, alone.
mkdir "$WORK/cwd"
for data_home in "" relative/data ./data; do
    rm -rf "$WORK/home"
    (cd "$WORK/cwd" && run_launcher "$launcher" XDG_DATA_HOME="$data_home" HOME="$WORK/home" "${no_video[@]}"
     expect_eq "status when SDL cannot start, XDG_DATA_HOME='$data_home'" "$status" 1)
    expect_links "$WORK/home/.local/share/kiro" "$prefix/$data_subdir"
    expect_eq "folders made in the working folder" "$(ls -A "$WORK/cwd")" ""
done
expect_lacks "the launcher's messages" "$WORK/err" "$retry_notice"

# A relative HOME names no home: the base directory rules ignore a relative path, so nothing is
# made under the working folder.
for relative_home in relative ./home; do
    (cd "$WORK/cwd" && run_launcher "$launcher" -u XDG_DATA_HOME HOME="$relative_home" "${no_video[@]}"
     expect_eq "status with HOME=$relative_home" "$status" "$not_prepared")
    expect_contains "the launcher's message" "$WORK/err" "neither XDG_DATA_HOME nor HOME is set to an absolute path"
    expect_eq "folders made in the working folder with HOME=$relative_home" "$(ls -A "$WORK/cwd")" ""
done

# Whatever the umask, every folder the launcher makes is the player's to write.
for mask in 0277 0222; do
    masked=$WORK/masked-$mask
    mkdir "$masked"
    (umask "$mask" && run_launcher "$launcher" XDG_DATA_HOME="$masked/data/share" "${no_video[@]}"
     expect_eq "status under umask $mask" "$status" 1)
    expect_eq "modes of the folders made under umask $mask" "$(find "$masked/data" -type d -printf '%m\n' | sort -u)" 700
    expect_links "$masked/data/share/kiro" "$prefix/$data_subdir"
done

# A complete player's folder the player cannot write is used as it is; the game then reports its
# own failures to save. Root writes anywhere, so the launcher runs as nobody for this, from a copy
# of the install that nobody can reach wherever the build lies (a clone in /root, say).
as_player=()
player_prefix=$prefix
if [ "$(id -u)" -eq 0 ]; then
    as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    player_prefix=$WORK/public
    cp -a "$prefix" "$player_prefix"
fi
run_as_player() {  # [VAR=value...]; sets status
    status=0
    "${as_player[@]}" env "$@" "$player_prefix/bin/kiro" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
}
# A system whose root folder other users cannot enter (a chroot unpacked into a private folder)
# runs no program as nobody: there the case cannot be tried, and says so.
if "${as_player[@]}" true 2>/dev/null; then
    read_only=$WORK/read_only
    mkdir -p "$read_only/kiro"
    chmod 755 "$WORK" "$read_only"
    for file in "${runtime_files[@]}"; do
        ln -s "$player_prefix/$data_subdir/$file" "$read_only/kiro/$file"
    done
    chmod 555 "$read_only/kiro"
    [ "$(id -u)" -ne 0 ] || chown nobody "$read_only/kiro"
    run_as_player XDG_DATA_HOME="$read_only" "${no_video[@]}"
    expect_eq "status in a complete read-only folder" "$status" 1
    rm "$read_only/kiro/nave.png" 2>/dev/null || { chmod u+w "$read_only/kiro" && rm "$read_only/kiro/nave.png"; }
    chmod 555 "$read_only/kiro"
    run_as_player XDG_DATA_HOME="$read_only" "${no_video[@]}"
    expect_eq "status in an incomplete read-only folder" "$status" "$not_prepared"
    expect_contains "the launcher's message" "$WORK/err" "cannot place the game's files in $read_only/kiro"
else
    echo "skipped: the read-only folder cases, as nobody cannot run programs on this system"
fi

# Root with another user's HOME (sudo -E, su -m) makes nothing in that home: a folder of root's
# there would lock its owner out of their own game.
if [ "$(id -u)" -eq 0 ]; then
    their_home=$WORK/their-home
    mkdir -p "$their_home/.local"
    chown -R nobody "$their_home"
    their_tree() {
        find "$their_home" -printf '%p %u %m\n' | sort
    }
    their_before=$(their_tree)
    run_launcher "$launcher" -u XDG_DATA_HOME HOME="$their_home" "${no_video[@]}"
    expect_eq "status as root with another user's HOME" "$status" "$not_prepared"
    expect_eq "messages as root with another user's HOME" "$(wc -l <"$WORK/err")" 1
    expect_contains "the launcher's message" "$WORK/err" "$their_home/.local belongs to another user"
    expect_eq "another user's home after root's start" "$(their_tree)" "$their_before"
else
    echo "skipped: root with another user's HOME, as only root can give one away"
fi

# A folder others may write in, or one another user made or leads to, could hold a link the
# game's save would follow: the launcher refuses it, and says why.
others_write="can be written by other users"
not_yours="belongs to another user"
refused=$WORK/refused
refusals=("group-writable 775 $others_write" "other-writable 757 $others_write")
mkdir -p "$refused/own"
if [ "$(id -u)" -eq 0 ]; then
    # In a shared folder (1777), as XDG_DATA_HOME may point to: another user's kiro folder, and
    # a link of another user's leading to the player's own folder.
    refusals+=("another-user 700 $not_yours" "planted-link 700 $not_yours")
    mkdir -m 1777 "$refused/shared"
    mkdir "$refused/shared/kiro"
    chown nobody "$refused/shared/kiro"
else
    echo "skipped: the folders of another user, as only root can give one away"
fi
for refusal in "${refusals[@]}"; do
    read -r case mode message <<<"$refusal"
    data_home=$refused/own
    rm -rf "$data_home/kiro"
    mkdir -m "$mode" "$data_home/kiro"
    case $case in
        another-user) data_home=$refused/shared ;;
        planted-link)
            rm -rf "$refused/link"
            mkdir -m 1777 "$refused/link"
            ln -s "$refused/own/kiro" "$refused/link/kiro"
            chown -h nobody "$refused/link/kiro"
            data_home=$refused/link
            ;;
    esac
    run_launcher "$launcher" XDG_DATA_HOME="$data_home" "${no_video[@]}"
    expect_eq "status with the $case folder" "$status" "$not_prepared"
    expect_contains "the launcher's message for the $case folder" "$WORK/err" "$message"
    expect_eq "messages for the $case folder" "$(wc -l <"$WORK/err")" 1
    expect_eq "files put in the $case folder" "$(ls -A "$data_home/kiro")" ""
done
# The same folder, once its write permission is the player's alone, is used.
chmod 700 "$refused/own/kiro"
run_launcher "$launcher" XDG_DATA_HOME="$refused/own" "${no_video[@]}"
expect_eq "status in the player's own folder" "$status" 1
expect_links "$refused/own/kiro" "$prefix/$data_subdir"

# A data home whose kiro folder is the installed one: the launcher will not mix the two.
run_launcher "$launcher" XDG_DATA_HOME="$prefix/share/games" "${no_video[@]}"
expect_eq "status when the game folder is the installed one" "$status" "$not_prepared"
expect_contains "the launcher's message" "$WORK/err" "is the installed game's own folder"

# An installed file missing: the launcher says which, before the game fails on it.
broken=$WORK/broken
cp -a "$prefix" "$broken"
for file in nave.png ainit.wav; do
    cp -a "$prefix/$data_subdir/$file" "$WORK/kept"
    rm "$broken/$data_subdir/$file"
    run_launcher "$broken/bin/kiro" XDG_DATA_HOME="$WORK/data" "${headless[@]}"
    expect_eq "status when $file is missing" "$status" "$not_prepared"
    expect_contains "the launcher's message" "$WORK/err" "$broken/$data_subdir/$file is missing"
    mv "$WORK/kept" "$broken/$data_subdir/$file"
done

# A picture that is there but cannot be read as one: the game's status 2 comes through.
echo "not a picture" >"$broken/$data_subdir/nave.png"
run_launcher "$broken/bin/kiro" XDG_DATA_HOME="$WORK/data" "${headless[@]}"
expect_eq "status when a picture is damaged" "$status" 2
expect_contains "the game's output shown by the launcher" "$WORK/out" "nave.png"

rm -r "$broken/libexec"
run_launcher "$broken/bin/kiro" XDG_DATA_HOME="$WORK/data" "${headless[@]}"
expect_eq "status when the program is missing" "$status" "$not_prepared"
expect_contains "the launcher's message" "$WORK/err" "the installed game is missing"
