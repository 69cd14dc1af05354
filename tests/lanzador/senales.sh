#!/usr/bin/env bash
# senales.sh -- one INT, TERM, HUP or QUIT to the launcher ends the game at any moment, or the set-up while an X server does not answer, and so does killing the launcher
. "$(dirname "$0")/comun.sh"

# However the game ends after it, the launcher then ends by the signal itself, so its caller
# sees an interruption; at the title's key wait SDL turns TERM and INT into a quit, so the game
# says farewell first.
farewell=Fin_
signal_status() {  # signal
    echo $((128 + $(kill -l "$1")))
}
# SIGQUIT would leave a core of the game in the player's folder.
ulimit -c 0
scratch_dir=$WORK/tmp
mkdir "$scratch_dir"
game=(XDG_DATA_HOME="$WORK/data" SDL_AUDIODRIVER=dummy TMPDIR="$scratch_dir")

expect_nothing_left() {  # what
    expect_eq "$1: left in the scratch folder" "$(ls -A "$scratch_dir")" ""
}

# The game's process, as soon as it is the game.
wait_game_started() {
    local tries=0
    until pgrep -P "$launcher_pid" -f "/libexec/kiro/kiro$" >/dev/null; do
        running "$launcher_pid" || fail "the launcher ended before the game started: $(cat "$WORK/err")"
        (( ++tries < poll_tries * 10 )) || fail "the game did not start"
        sleep 0.01
    done
}

# Until "Press any key" shows, the title screen is in one of its pauses.
wait_title_pause() {
    local tries=0 pixels
    until game_window=$(xdotool search --class kiro 2>/dev/null | head -n 1) && [ -n "$game_window" ]; do
        running "$launcher_pid" || fail "the launcher ended before the window opened: $(cat "$WORK/err")"
        (( ++tries < poll_tries * 10 )) || fail "no window came up"
        sleep 0.01
    done
    pixels=$(count_pixels "$game_window" "$press_any_key_colour" "$press_any_key_area") || pixels=0
    [ "$pixels" -eq 0 ] || fail "the title's pauses were over before the signal"
}

start_x
for signal in TERM INT HUP QUIT; do
    start_launcher "$prefix/bin/kiro" "${game[@]}"
    wait_title_screen
    kill -s "$signal" "$launcher_pid"
    expect_ended_since "SIG$signal at the title" "$(now_ms)"
    expect_status "status after SIG$signal at the title" "$(signal_status "$signal")"
    case $signal in
        TERM | INT) expect_contains "the game's output after SIG$signal" "$WORK/out" "$farewell" ;;
    esac
    expect_nothing_left "SIG$signal at the title"
done

for moment in start pause; do
    start_launcher "$prefix/bin/kiro" "${game[@]}"
    if [ "$moment" = start ]; then
        wait_game_started
    else
        wait_title_pause
    fi
    kill -s TERM "$launcher_pid"
    expect_ended_since "SIGTERM at the game's $moment" "$(now_ms)"
    expect_status "status after SIGTERM at the game's $moment" "$(signal_status TERM)"
    expect_nothing_left "SIGTERM at the game's $moment"
done

# An X server that does not answer (stopped, as a stuck ssh -X forwarding would be) holds the
# set-up's question to it 2 s at most, and a signal meanwhile ends the launcher at once, before
# the game starts. Ending well within the 2 s shows the signal was taken during the wait.
X_SCREEN=640x480x24 new_x stopped-xvfb
stopped_x=$X_PID stopped_display=$X_DISPLAY
kill -STOP "$stopped_x"
taken_within_ms=1000
start_launcher "$prefix/bin/kiro" "${game[@]}" DISPLAY="$stopped_display"
# The launcher has asked once it holds a socket, which can only be the X server's.
tries=0
until ls -l "/proc/$launcher_pid/fd" 2>/dev/null | grep -q 'socket:'; do
    running "$launcher_pid" || fail "the launcher ended before it asked the stopped X server: $(cat "$WORK/err")"
    (( ++tries < poll_tries * 10 )) || fail "the launcher never asked the stopped X server"
    sleep 0.01
done
sent=$(now_ms)
kill -s TERM "$launcher_pid"
wait_launcher
took=$(( $(now_ms) - sent ))
expect_status "status after SIGTERM while the X server is stopped" "$(signal_status TERM)"
((took < taken_within_ms)) || fail "SIGTERM while the X server is stopped ended the launcher after $took ms"
expect_eq "the game's output after SIGTERM while the X server is stopped" "$(cat "$WORK/out")" ""
echo "SIGTERM while the X server is stopped: ended after $took ms"
kill -CONT "$stopped_x"

# Killed itself, the launcher leaves nothing behind either: the game dies with it.
start_launcher "$prefix/bin/kiro" "${game[@]}"
wait_title_screen
kill -s KILL "$launcher_pid"
expect_ended_since "SIGKILL to the launcher" "$(now_ms)"
expect_nothing_left "SIGKILL to the launcher"
echo "slowest end after a signal: $slowest_end ms"
