# run-game.sh -- runs the built game for play.sh and, when it could not start, says what was missing
# Sourced by play.sh, and by its test, which runs a built game without the set-up.

# What the game prints once its screen is open, and last before it ends for want of sound.
KIRO_SCREEN_OPEN='Profundidad bit='
KIRO_MIXER_FAILURE='Error SDL Mixer_Init:'
KIRO_STATUS_SDL_FAILED=1
KIRO_SILENT_HINT='cd build && SDL_AUDIODRIVER=dummy ./kiro'

kiro_say() {
    printf 'play.sh: %s\n' "$*" >&2
}

# kiro_describe VAR: the variable's value as the player would write it, or that it is unset.
kiro_describe() {
    if [ -n "${!1+set}" ]; then
        printf '%s=%q' "$1" "${!1}"
    else
        printf '%s unset' "$1"
    fi
}

# kiro_run_game GAME: runs GAME in the current folder with the output and the status it has
# alone, and ends with that status. The game prints nothing of its own when it cannot open its
# window, and only the mixer's unfinished line without a sound device; so its output is copied
# on its way, and looked into once it has ended with SDL's failure.
kiro_run_game() {
    local game=$1 scratch status
    scratch=$(mktemp -d)
    # shellcheck disable=SC2064  # the folder is known now
    trap "rm -rf -- $(printf %q "$scratch")" EXIT
    mkfifo "$scratch/pipe"
    # On a terminal the game's output comes line by line, as it does there alone; a pipe would
    # hold it back until the game ends. Elsewhere it is block-buffered either way.
    local buffering=()
    [ ! -t 1 ] || buffering=(stdbuf -oL)
    # tee ignores the terminal's signals and keeps the copy when the reader has gone, so the
    # game's last words get through; the game gets back the SIGINT a background job starts
    # without, and each signal play.sh gets is passed on to it.
    (trap '' INT TERM HUP && exec tee -p -- "$scratch/output" <"$scratch/pipe") &
    local tee_pid=$!
    env --default-signal=INT "${buffering[@]}" "$game" <&0 >"$scratch/pipe" &
    KIRO_GAME_PID=$!
    local signal
    for signal in TERM INT HUP; do
        # shellcheck disable=SC2064
        trap "kill -s $signal $KIRO_GAME_PID 2>/dev/null" "$signal"
    done
    # wait ends early when a signal is caught; the game is waited for until it has ended.
    while :; do
        status=0
        wait "$KIRO_GAME_PID" || status=$?
        [ "$status" -gt 128 ] && kill -0 "$KIRO_GAME_PID" 2>/dev/null || break
    done
    trap - TERM INT HUP
    wait "$tee_pid" || true
    [ "$status" -ne "$KIRO_STATUS_SDL_FAILED" ] || kiro_explain "$scratch/output"
    exit "$status"
}

# kiro_display_reachable: true when the Wayland socket or the X server that the environment
# names is there to be reached.
KIRO_X_SOCKETS=/tmp/.X11-unix
KIRO_X_TCP_BASE=6000
KIRO_TCP_WAIT=2
kiro_display_reachable() {
    case ${WAYLAND_DISPLAY:-} in
        '') ;;
        /*) [ ! -S "$WAYLAND_DISPLAY" ] || return 0 ;;
        *) [ ! -S "${XDG_RUNTIME_DIR:-}/$WAYLAND_DISPLAY" ] || return 0 ;;
    esac
    [ -n "${DISPLAY:-}" ] || return 1
    local host=${DISPLAY%:*} number=${DISPLAY##*:}
    number=${number%%.*}
    [[ $number =~ ^[0-9]+$ ]] || return 1
    case $host in
        '' | unix) [ -S "$KIRO_X_SOCKETS/X$number" ] ;;
        *) timeout "$KIRO_TCP_WAIT" bash -c 'exec 3<>"/dev/tcp/$1/$2"' - "$host" $((KIRO_X_TCP_BASE + number)) 2>/dev/null ;;
    esac
}

# kiro_explain OUTPUT: what the game's output and the environment show of SDL's failure.
kiro_explain() {
    local output=$1
    # The player's terminal holds the game's unfinished line: ours start on a line of their own.
    if [ -n "$(tail -c 1 -- "$output")" ] && [ /dev/stdout -ef /dev/stderr ]; then
        printf '\n' >&2
    fi
    local displays
    displays="$(kiro_describe DISPLAY), $(kiro_describe WAYLAND_DISPLAY)${SDL_VIDEODRIVER+, $(kiro_describe SDL_VIDEODRIVER)}"
    # Without a display the classic SDL 1.2 may draw in the terminal instead, and go on to fail
    # in the mixer.
    if [ -z "${SDL_VIDEODRIVER:-}" ] && ! kiro_display_reachable; then
        kiro_say "no display reachable ($displays), so kiro has no window to open; start it from a terminal on the desktop, or log in with ssh -X"
    elif ! grep -qF -- "$KIRO_SCREEN_OPEN" "$output"; then
        kiro_say "kiro could not open its window ($displays); SDL's messages, if any, are above"
    fi
    if [ "$(tail -c "${#KIRO_MIXER_FAILURE}" -- "$output")" = "$KIRO_MIXER_FAILURE" ]; then
        kiro_say "kiro could not open a sound device ($(kiro_describe SDL_AUDIODRIVER)${AUDIODEV+, $(kiro_describe AUDIODEV)}); to play without sound: $KIRO_SILENT_HINT"
    fi
}
