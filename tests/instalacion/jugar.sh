#!/usr/bin/env bash
# jugar.sh -- play.sh's start of the built game: its output and status as the game's own, and why it could not start
. "$(dirname "$0")/comun.sh"

# The part of play.sh that runs the game, as play.sh runs it in the build folder; here a folder
# with the build's game and run-time files and no high scores, so every start prints the same.
game_dir=$work/juego
mkdir "$game_dir"
for file in kiro "${runtime_files[@]}"; do
    ln -s "$build_dir/$file" "$game_dir/$file"
done
play=$work/play
printf '%s\n' '#!/usr/bin/env bash' 'set -euo pipefail' "cd $(printf %q "$game_dir")" \
    "exec $(printf %q "$build_dir/kiro-play")" >"$play"
chmod +x "$play"

# A game that did start unseen would never end; the bound only stops the test from hanging on one.
hang_bound=120s
# run_both NAME VAR=value...: the bare game and play.sh under the same settings; the output and
# status of play.sh must be the game's, play.sh's own words go to standard error.
run_both() {
    local name=$1
    shift
    local game_status=0
    (cd "$game_dir" && env "$@" timeout "$hang_bound" ./kiro >"$work/game.out" 2>/dev/null </dev/null) ||
        game_status=$?
    status=0
    env "$@" timeout "$hang_bound" "$play" >"$work/out" 2>"$work/err" </dev/null || status=$?
    expect_eq "$name: the game's status" "$game_status" 1
    expect_eq "$name: play.sh's status" "$status" 1
    cmp -s "$work/game.out" "$work/out" ||
        fail "$name: play.sh changed the game's output: $(od -c "$work/out" | tail -n 5)"
}

# No X server answers there: the socket's number is one no server here has.
free_display=9999
while [ -e "/tmp/.X11-unix/X$free_display" ]; do free_display=$((free_display + 1)); done
# A sound driver every SDL 1.2 has, on a device that does not exist (see sin_sonido.sh).
no_sound=(SDL_AUDIODRIVER=alsa AUDIODEV=kiro-no-such-device)
display_notice='no display reachable'
sound_notice='could not open a sound device'
silent_hint='cd build && SDL_AUDIODRIVER=dummy ./kiro'

# Without a display the classic SDL 1.2 draws in the terminal, where the game would run unseen
# on a machine with sound; without sound here too it always ends. The mixer's notice then
# comes as well, and only then.
unset_all=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
no_display_cases=(
    "no display|DISPLAY unset, WAYLAND_DISPLAY unset|"
    "a wrong DISPLAY|DISPLAY=:$free_display, WAYLAND_DISPLAY unset|DISPLAY=:$free_display"
    "a wrong WAYLAND_DISPLAY|DISPLAY unset, WAYLAND_DISPLAY=kiro-no-such-socket|WAYLAND_DISPLAY=kiro-no-such-socket"
)
for case in "${no_display_cases[@]}"; do
    IFS='|' read -r name found setting <<<"$case"
    run_both "$name" "${unset_all[@]}" ${setting:+"$setting"} "${no_sound[@]}"
    expect_contains "$name: play.sh's words" "$work/err" "$display_notice ($found)"
    if [ "$(tail -c "${#mixer_failure}" "$work/out")" = "$mixer_failure" ]; then
        expect_contains "$name: play.sh's words" "$work/err" "$sound_notice"
    else
        expect_lacks "$name: play.sh's words" "$work/err" "$sound_notice"
    fi
done

start_x
run_both "no sound device" "${no_sound[@]}"
expect_eq "no sound device: the game's output" "$(cat "$work/out")" "$(printf 'Profundidad bit=32  byte=4\n%s' "$mixer_failure")"
expect_contains "no sound device: play.sh's words" "$work/err" \
    "$sound_notice (SDL_AUDIODRIVER=alsa, AUDIODEV=kiro-no-such-device); to play without sound: $silent_hint"
expect_lacks "no sound device: play.sh's words" "$work/err" "$display_notice"
# On one terminal the mixer's unfinished line is ended before play.sh's first word.
env "${no_sound[@]}" timeout "$hang_bound" "$play" >"$work/both" 2>&1 </dev/null || true
grep -qxF -- "$mixer_failure" "$work/both" ||
    fail "the mixer's line is not ended before play.sh's words: $(cat "$work/both")"

# A normal start, on a terminal where one can be made: the game's lines come as they are printed,
# nothing is added, and the game ends as it would alone when play.sh is asked to end.
on_terminal=$work/play-on-terminal
# SDL's own messages go to standard error, which is kept off the terminal to leave the game's output.
play_err=$work/play.err
printf '%s\n' '#!/usr/bin/env bash' \
    "exec script -qfec $(printf %q "exec $(printf %q "$play") 2>$(printf %q "$play_err")") /dev/null" >"$on_terminal"
chmod +x "$on_terminal"
if script -qec true /dev/null </dev/null >/dev/null 2>&1; then
    start_launcher "$on_terminal" SDL_AUDIODRIVER=dummy
    wait_title_screen
    play_pid=$(pgrep -P "$launcher_pid") || fail "no play.sh under the terminal"
    expect_contains "the terminal while the game runs" "$work/out" "Profundidad bit=32  byte=4"
else
    echo "no pseudo-terminal can be made here (no /dev/pts): the normal start is checked without one"
    start_launcher "$play" SDL_AUDIODRIVER=dummy
    wait_title_screen
    play_pid=$launcher_pid
    play_err=$work/err
fi
game=$(pgrep -P "$play_pid" -x kiro) || fail "no game under play.sh"
expect_eq "the game under play.sh" "$(readlink "/proc/$game/exe")" "$build_dir/kiro"
kill -TERM "$play_pid"
wait_launcher
# The game ends as it would alone, and play.sh then by the signal, so its caller sees it.
expect_status "status after SIGTERM to play.sh" $((128 + $(kill -l TERM)))
expect_eq "the game's output" "$(tr -d '\r' <"$work/out")" \
    "$(printf 'Profundidad bit=32  byte=4\nOK MIX\nERROR en maxi.pun/nFin_KIRO_2023_ kiro-dev@example.org')"
expect_lacks "play.sh's words after a normal game" "$play_err" "play.sh:"
