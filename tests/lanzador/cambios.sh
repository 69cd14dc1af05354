#!/usr/bin/env bash
# cambios.sh -- another user swapping the player's folder, a parent or a link at each step of the launcher's set-up touches none of their files and never moves the game out of the checked folder; what the folder holds under the game's names is replaced, never written through
. "$(dirname "$0")/comun.sh"

[ "$(id -u)" -eq 0 ] || skip "only root can give files to another user"
not_prepared=3
other=nobody

# A copy of the install with the launcher that stops at each step, and a stand-in game that
# tells where it ran.
copy=$WORK/copy
cp -a "$prefix" "$copy"
cp "${KIRO_STEPPED_LAUNCHER:?}" "$copy/bin/kiro"
ran=$WORK/ran
printf '#!/bin/sh\npwd -P >"$KIRO_RAN"\n' >"$copy/libexec/kiro/kiro"
launcher=$copy/bin/kiro
data_dir=$copy/$data_subdir
stand_in=(SDL_VIDEODRIVER=dummy KIRO_RAN="$ran")

# Another user's game folder, with files under the game's names.
theirs=$WORK/theirs
mkdir -p "$theirs/kiro"
for file in "${runtime_files[@]}" maxi.pun; do
    echo "theirs: $file" >"$theirs/kiro/$file"
done
chown -R "$other" "$theirs"
theirs_tree() {
    (cd "$theirs" && find . -printf '%p %y %u %m %l\n' | sort && checksums .)
}
theirs_before=$(theirs_tree)

# The data home lies in a folder everyone may write, as a group-shared one may be.
steps=(casa carpeta comprobada enlace juego)
base= home=
new_case() {  # name
    base=$WORK/case-$1
    home=$base/share
    mkdir -m 0777 "$base"
    mkdir -m 0777 "$home"
    env XDG_DATA_HOME="$home" "${stand_in[@]}" "$launcher" >/dev/null 2>&1 </dev/null ||
        fail "$1: the first start failed"
    # One link to renew, so the set-up passes every step.
    rm "$home/kiro/nave.png"
    rm -f "$ran"
}

# The other user puts a link of theirs where the folder, or a parent, was.
swap_folder() {
    mv "$home/kiro" "$home/kiro.moved"
    ln -s "$theirs/kiro" "$home/kiro"
    chown -h "$other" "$home/kiro"
}
swap_parent() {
    mv "$home" "$home.moved"
    ln -s "$theirs" "$home"
    chown -h "$other" "$home"
}
# A link leading to a folder under a game file's name, the player's own doing or not.
swap_link() {
    rm -f "$home/kiro/nave.png"
    ln -s "$theirs/kiro" "$home/kiro/nave.png"
}

stopped() {  # pid
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" = T ]
}

for step in "${steps[@]}"; do
    for swap in folder parent link; do
        # Past its links, the set-up no longer looks at them.
        [ "$swap/$step" != link/juego ] || continue
        what="$swap swapped at the step $step"
        new_case "$step-$swap"
        env KIRO_PASO="$step" XDG_DATA_HOME="$home" "${stand_in[@]}" "$launcher" >"$WORK/out" 2>"$WORK/err" </dev/null &
        pid=$!
        tries=0
        until stopped "$pid"; do
            running "$pid" || fail "$what: the launcher ended before the step: $(cat "$WORK/err")"
            (( ++tries < poll_tries )) || fail "$what: the launcher never stopped at the step"
            sleep 0.01
        done
        "swap_$swap"
        kill -CONT "$pid"
        status=0
        wait "$pid" || status=$?
        expect_eq "$what: the other user's files" "$(theirs_tree)" "$theirs_before"
        if [ -e "$ran" ]; then
            expect_eq "$what: status" "$status" 0
            game_dir=$(cat "$ran")
            [[ $game_dir != "$theirs"* ]] || fail "$what: the game ran in $game_dir"
            expect_eq "$what: owner of the game's folder" "$(stat -c '%U %a' "$game_dir")" "root 700"
            expect_links "$game_dir" "$data_dir"
            echo "$what: the game ran in $game_dir"
        else
            expect_eq "$what: status of a start refused" "$status" "$not_prepared"
            expect_eq "$what: messages" "$(wc -l <"$WORK/err")" 1
            echo "$what: refused: $(cat "$WORK/err")"
        fi
    done
done

# Under a game file's name the player's folder holds a link to a folder of theirs: the link is
# replaced, and the folder it led to keeps its own file of that name.
new_case own-link
mkdir "$base/pictures"
echo "the player's own" >"$base/pictures/nave.png"
ln -s "$base/pictures" "$home/kiro/nave.png"
run_launcher "$launcher" XDG_DATA_HOME="$home" "${stand_in[@]}"
expect_eq "status with a link to a folder under a file's name" "$status" 0
expect_links "$home/kiro" "$data_dir"
expect_eq "the player's own picture" "$(cat "$base/pictures/nave.png")" "the player's own"
[ ! -L "$base/pictures/nave.png" ] || fail "the player's own picture became a link"

# A real folder under a game file's name is named, not entered or replaced.
new_case folder
rm "$home/kiro/letra.ttf"
mkdir "$home/kiro/letra.ttf"
touch "$home/kiro/letra.ttf/kept"
run_launcher "$launcher" XDG_DATA_HOME="$home" "${stand_in[@]}"
expect_eq "status with a folder under a file's name" "$status" "$not_prepared"
expect_contains "the launcher's message" "$WORK/err" "holds a folder named letra.ttf"
expect_eq "the folder's contents" "$(ls -A "$home/kiro/letra.ttf")" kept
[ ! -e "$ran" ] || fail "the game ran with a folder under a file's name"

# A default ACL on the data home would let another user into the folder the launcher makes; the
# folder made is the player's alone all the same, and is used at once.
acl_home=$WORK/acl
mkdir -m 0700 "$acl_home"
setfacl -d -m "u:$other:rwx,m::rwx" "$acl_home"
(umask 077 && run_launcher "$launcher" XDG_DATA_HOME="$acl_home" "${stand_in[@]}"
 expect_eq "status under a default ACL" "$status" 0)
expect_eq "the folder made under a default ACL" "$(stat -c %a "$acl_home/kiro")" 700
getfacl -cp "$acl_home/kiro" 2>/dev/null | grep -q "^user:$other:" &&
    fail "the folder made keeps the ACL entry for $other: $(getfacl -cp "$acl_home/kiro")"
expect_links "$acl_home/kiro" "$data_dir"
