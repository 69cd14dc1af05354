#!/usr/bin/env bash
# jugar.sh -- play.sh's start of the built game: its output and status as the game's own, why it could not start, and its --help
. "$(dirname "$0")/comun.sh"

# The part of play.sh that runs the game, as play.sh runs it in the build folder; here a folder
# with the build's game and run-time files and no high scores, so every start prints the same.
game_dir=$WORK/juego
mkdir "$game_dir"
for file in kiro "${runtime_files[@]}"; do
    ln -s "$build_dir/$file" "$game_dir/$file"
done
play=$WORK/play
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
    (cd "$game_dir" && env "$@" timeout "$hang_bound" ./kiro >"$WORK/game.out" 2>/dev/null </dev/null) ||
        game_status=$?
    status=0
    env "$@" timeout "$hang_bound" "$play" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    expect_eq "$name: the game's status" "$game_status" 1
    expect_eq "$name: play.sh's status" "$status" 1
    cmp -s "$WORK/game.out" "$WORK/out" ||
        fail "$name: play.sh changed the game's output: $(od -c "$WORK/out" | tail -n 5)"
}

# No X server answers there: the socket's number is one no server here has.
free_display=9999
while [ -e "/tmp/.X11-unix/X$free_display" ]; do free_display=$((free_display + 1)); done
# A sound driver every SDL 1.2 has, on a device that does not exist (see sin_sonido.sh).
no_sound=(SDL_AUDIODRIVER=alsa AUDIODEV=kiro-no-such-device)
display_notice='no display reachable'
sound_notice='could not open a sound device'
silent_hint='cd build && SDL_AUDIODRIVER=dummy ./kiro'

# With no display named play.sh says only that, and starts no game: the classic SDL 1.2 would
# draw it in the terminal, and on a machine with sound it would run unseen.
unset_all=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
status=0
env "${unset_all[@]}" "${no_sound[@]}" timeout "$hang_bound" "$play" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
expect_eq "no display: play.sh's status" "$status" 1
expect_eq "no display: the game's output" "$(cat "$WORK/out")" ""
expect_eq "no display: play.sh's words" "$(cat "$WORK/err")" \
    "play.sh: $display_notice (DISPLAY unset, WAYLAND_DISPLAY unset), so the game has no window to open; start it from a terminal on the desktop, or log in with ssh -X"

# A display named that cannot be reached: the game starts and fails, and play.sh says why; the
# way to play without sound is no help there, and is not given.
no_display_cases=(
    "a wrong DISPLAY|DISPLAY=:$free_display, WAYLAND_DISPLAY unset|DISPLAY=:$free_display"
    "a wrong WAYLAND_DISPLAY|DISPLAY unset, WAYLAND_DISPLAY=kiro-no-such-socket|WAYLAND_DISPLAY=kiro-no-such-socket"
)
for case in "${no_display_cases[@]}"; do
    IFS='|' read -r name found setting <<<"$case"
    run_both "$name" "${unset_all[@]}" "$setting" "${no_sound[@]}"
    expect_contains "$name: play.sh's words" "$WORK/err" "$display_notice ($found)"
    expect_lacks "$name: play.sh's words" "$WORK/err" "$sound_notice"
done

# --help answers and does nothing else: no package looked up, nothing built or started.
tools=$WORK/tools
mkdir "$tools"
for tool in apt-get cmake dpkg-query sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"$KIRO_CALLS"\n' "$tool" >"$tools/$tool"
    chmod +x "$tools/$tool"
done
for arguments in --help -h "--bogus" "--help more"; do
    read -r -a words <<<"$arguments"
    status=0
    env PATH="$tools:$PATH" KIRO_CALLS="$WORK/calls" bash "$source_dir/play.sh" "${words[@]}" \
        >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    case $arguments in
        --help | -h)
            expect_eq "play.sh $arguments: status" "$status" 0
            expect_eq "play.sh $arguments: first line" "$(head -n 1 "$WORK/out")" "usage: ./play.sh [--help]"
            ;;
        *)
            expect_eq "play.sh $arguments: status" "$status" 2
            expect_contains "play.sh $arguments: words" "$WORK/err" "usage: ./play.sh [--help]"
            ;;
    esac
    [ ! -e "$WORK/calls" ] || fail "play.sh $arguments ran: $(cat "$WORK/calls")"
done

start_x
run_both "no sound device" "${no_sound[@]}"
expect_eq "no sound device: the game's output" "$(cat "$WORK/out")" "$(printf 'Profundidad bit=32  byte=4\n%s' "$mixer_failure")"
expect_contains "no sound device: play.sh's words" "$WORK/err" \
    "$sound_notice (SDL_AUDIODRIVER=alsa, AUDIODEV=kiro-no-such-device); to play without sound: $silent_hint"
expect_lacks "no sound device: play.sh's words" "$WORK/err" "$display_notice"
# On one terminal the mixer's unfinished line is ended before play.sh's first word.
env "${no_sound[@]}" timeout "$hang_bound" "$play" >"$WORK/both" 2>&1 </dev/null || true
grep -qxF -- "$mixer_failure" "$WORK/both" ||
    fail "the mixer's line is not ended before play.sh's words: $(cat "$WORK/both")"

# A normal start, on a terminal where one can be made: the game's lines come as they are printed,
# nothing is added, and the game ends as it would alone when play.sh is asked to end.
on_terminal=$WORK/play-on-terminal
# SDL's own messages go to standard error, which is kept off the terminal to leave the game's output.
play_err=$WORK/play.err
printf '%s\n' '#!/usr/bin/env bash' \
    "exec script -qfec $(printf %q "exec $(printf %q "$play") 2>$(printf %q "$play_err")") /dev/null" >"$on_terminal"
chmod +x "$on_terminal"
if script -qec true /dev/null </dev/null >/dev/null 2>&1; then
    start_launcher "$on_terminal" SDL_AUDIODRIVER=dummy
    wait_title_screen
    play_pid=$(pgrep -P "$launcher_pid") || fail "no play.sh under the terminal"
    expect_contains "the terminal while the game runs" "$WORK/out" "Profundidad bit=32  byte=4"
else
    echo "no pseudo-terminal can be made here (no /dev/pts): the normal start is checked without one"
    start_launcher "$play" SDL_AUDIODRIVER=dummy
    wait_title_screen
    play_pid=$launcher_pid
    play_err=$WORK/err
fi
game=$(pgrep -P "$play_pid" -x kiro) || fail "no game under play.sh"
expect_eq "the game under play.sh" "$(readlink "/proc/$game/exe")" "$build_dir/kiro"
kill -TERM "$play_pid"
wait_launcher
# The game ends as it would alone, and play.sh then by the signal, so its caller sees it.
expect_status "status after SIGTERM to play.sh" $((128 + $(kill -l TERM)))
expect_eq "the game's output" "$(tr -d '\r' <"$WORK/out")" \
    "$(printf 'Profundidad bit=32  byte=4\nOK MIX\nERROR en maxi.pun/nFin_KIRO_2023_ kiro-dev@example.org')"
expect_lacks "play.sh's words after a normal game" "$play_err" "play.sh:"
