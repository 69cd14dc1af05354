#!/usr/bin/env bash
# errores.sh -- the launcher's failures and the game's statuses passed through, without a display
. "$(dirname "$0")/comun.sh"

not_prepared=3
# No display is needed: SDL's dummy video runs the game headless, an unknown driver stops it at once.
headless=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
no_video=(SDL_VIDEODRIVER=nonexistent)

run_launcher() {  # launcher [VAR=value...]; sets status
    local launcher=$1
    shift
    status=0
    env "$@" "$launcher" >"$work/out" 2>"$work/err" </dev/null || status=$?
}

# A data home below a plain file cannot hold a folder, even for root.
touch "$work/plain_file"
run_launcher "$prefix/bin/kiro" XDG_DATA_HOME="$work/plain_file/data" "${no_video[@]}"
expect_eq "status when the folder cannot be made" "$status" "$not_prepared"
expect_contains "the launcher's message" "$work/err" "cannot make the folder for your high scores"

run_launcher "$prefix/bin/kiro" -u XDG_DATA_HOME -u HOME "${no_video[@]}"
expect_eq "status without XDG_DATA_HOME and HOME" "$status" "$not_prepared"
expect_contains "the launcher's message" "$work/err" "neither XDG_DATA_HOME nor HOME is set"

# An empty XDG_DATA_HOME means ~/.local/share; SDL's start-up failure comes back as status 1, alone.
run_launcher "$prefix/bin/kiro" XDG_DATA_HOME= HOME="$work/home" "${no_video[@]}"
expect_eq "status when SDL cannot start" "$status" 1
expect_links "$work/home/.local/share/kiro" "$prefix/share/kiro"
expect_lacks "the launcher's messages" "$work/err" "$retry_notice"

# A picture missing from the install: the game's status 2 comes through.
broken=$work/broken
cp -a "$prefix" "$broken"
rm "$broken/share/kiro/nave.png"
run_launcher "$broken/bin/kiro" XDG_DATA_HOME="$work/data" "${headless[@]}"
expect_eq "status when a picture is missing" "$status" 2
expect_contains "the game's output shown by the launcher" "$work/out" "nave.png"

rm -r "$broken/libexec"
run_launcher "$broken/bin/kiro" XDG_DATA_HOME="$work/data" "${headless[@]}"
expect_eq "status when the program is missing" "$status" "$not_prepared"
expect_contains "the launcher's message" "$work/err" "the installed game is missing"
