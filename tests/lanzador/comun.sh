# comun.sh -- what the launcher's tests share beside the install tests' comun.sh: the installed launcher run and watched, its links, the game's screen, its end after a signal
# Sourced by each of the launcher's scripts, and by the install tests that start the launcher;
# CTest passes what tests/instalacion/comun.sh reads.
. "${KIRO_SOURCE_DIR:?}/tests/instalacion/comun.sh"

# The lines of the game's output and of the launcher's messages the tests look for.
mixer_failure='Error SDL Mixer_Init:'
retry_notice='no sound device could be opened'

# The launcher's links in a player's folder must be exactly the run-time files, into DATA_DIR.
expect_links() {  # player_dir data_dir
    local file
    for file in "${runtime_files[@]}"; do
        [ -L "$1/$file" ] || fail "$1/$file is not a link"
        expect_eq "link $file" "$(readlink "$1/$file")" "$2/$file"
        [ -r "$1/$file" ] || fail "$1/$file leads nowhere"
    done
}

# The launcher run to its end without a terminal; sets status.
run_launcher() {  # launcher [VAR=value...] [-- ARGUMENT...]
    local launcher=$1 settings=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    status=0
    env "${settings[@]}" "$launcher" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
}

# ---- the launcher in a virtual X server (start_x), and the game's window ----

# Starts the launcher in a process group of its own, so a game left running can be ended with it,
# and with SIGINT and SIGQUIT as a terminal leaves them (a background job of a script ignores them).
start_launcher() {  # launcher [VAR=value...]
    local launcher=$1
    shift
    setsid env --default-signal=INT,QUIT "$@" "$launcher" >"$WORK/out" 2>"$WORK/err" </dev/null &
    launcher_pid=$!
    at_exit "kill -KILL -- -$launcher_pid 2>/dev/null || true"
}

# Pixels of one colour in a part of the window, as ImageMagick names them in its text dump. The
# shot is of the root window, since `import -window` hangs once its window has gone,
# as the first game's does before the silent retry. Fails when no shot could be taken.
shot_bound=10s
count_pixels() {  # window colour WxH+X+Y (in the window)
    local geometry x y
    geometry=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
    x=$(sed -n 's/^X=//p' <<<"$geometry")
    y=$(sed -n 's/^Y=//p' <<<"$geometry")
    timeout "$shot_bound" import -window root "$WORK/shot.png" 2>/dev/null || return 1
    local size=${3%%+*} offset=${3#*+}
    convert "$WORK/shot.png" -crop "$size+$((x + ${offset%%+*}))+$((y + ${offset#*+}))" +repage \
        txt:"$WORK/shot.txt" || return 1
    grep -ciF -- "$2" "$WORK/shot.txt" || true
}

# The title screen ends with a green "Press any key" line; keys sent before it are thrown away.
press_any_key_colour='#00FF00'
press_any_key_area=300x30+160+405
wait_title_screen() {
    local tries=0 pixels
    game_window=
    while :; do
        running "$launcher_pid" ||
            fail "the launcher ended before the title screen: $(cat "$WORK/out" "$WORK/err")"
        game_window=$(xdotool search --class kiro 2>/dev/null | head -n 1) || true
        if [ -n "$game_window" ] &&
           pixels=$(count_pixels "$game_window" "$press_any_key_colour" "$press_any_key_area") &&
           [ "$pixels" -gt 0 ]; then
            return
        fi
        (( ++tries < poll_tries )) || fail "no title screen came up"
        sleep "$POLL"
    done
}

# The running game is the launcher's child (the subshell that starts it runs it with exec).
game_pid() {
    pgrep -P "$launcher_pid" -f "/libexec/kiro/kiro$" || fail "no game process under the launcher"
}

# SDL ignores keys sent to a window (XSendEvent), so they are typed through the server with the
# pointer over the window, which gives it the focus when no window manager runs.
press() {  # key
    xdotool mousemove --window "$game_window" 320 240
    xdotool key "$1"
}

# The title's key wait first throws away what came before it, so an Escape sent as its last line
# shows may be lost: it is sent again while the game still runs (its window may be going by then).
title_answer_tries=30   # polls, 3 s, for the title screen to end the game
escape_title() {  # sets launcher_status
    local tries _
    for _ in 1 2 3 4 5; do
        press Escape 2>/dev/null || true
        tries=0
        while running "$launcher_pid" && (( ++tries < title_answer_tries )); do
            sleep "$POLL"
        done
        running "$launcher_pid" || break
    done
    wait_launcher
}

wait_launcher() {  # sets launcher_status
    local tries=0
    while running "$launcher_pid"; do
        (( ++tries < poll_tries )) || fail "the game did not end"
        sleep "$POLL"
    done
    launcher_status=0
    wait "$launcher_pid" || launcher_status=$?
}

expect_status() {  # what expected
    [ "$launcher_status" = "$2" ] ||
        fail "$1: got $launcher_status, expected $2; output: $(cat "$WORK/out") messages: $(cat "$WORK/err")"
}

# ---- the launcher's end after a signal ----

# The launcher promises two seconds; the bound leaves room for a busy machine.
end_bound_ms=4000

# Waits until nothing the launcher started runs: the game is in its session.
# Those whose parent has gone may wait as zombies for whoever adopts them to reap them.
wait_session_ended() {  # what
    local tries=0
    while ps -o stat= -s "$launcher_pid" | grep -qv '^Z'; do
        (( ++tries < poll_tries )) ||
            fail "$1: still running: $(ps -o pid,stat,args -s "$launcher_pid")"
        sleep 0.01
    done
}

# After a signal sent at SENT (now_ms): the launcher and all it started end within the bound.
expect_ended_since() {  # what sent
    wait_launcher
    wait_session_ended "$1"
    local took=$(( $(now_ms) - $2 ))
    ((took <= end_bound_ms)) || fail "$1: ended after $took ms"
    ((took <= slowest_end)) || slowest_end=$took
}
slowest_end=0
