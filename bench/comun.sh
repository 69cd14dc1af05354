# comun.sh -- what the bench scripts share beside tests/base.sh: the build's kiro with its clock preloaded, in a folder of its run-time files, and waits
# Sourced by a script that has set BUILD, WAIT_X, WAIT_GAME and POLL.
. tests/base.sh

KIRO=$BUILD/kiro
RELOJ=$BUILD/bench/libkiro_reloj.so
[ -x "$KIRO" ] && [ -f "$RELOJ" ] ||
    fail "no kiro or bench/libkiro_reloj.so in $BUILD; bench/run.sh builds them"

link_runtime_files "$BUILD" "$WORK/juego"

LOG=$WORK/reloj.log
KIRO_PID=''
at_exit '[ -z "$KIRO_PID" ] || kill "$KIRO_PID" 2>/dev/null'

kiro_running() {
    kill -0 "$KIRO_PID" 2>/dev/null
}
window_open() { xdotool search --class kiro >/dev/null 2>&1; }
# count_lines TYPE VALUE: how many log lines of that type carry that value.
count_lines() {
    awk -v t="$1" -v v="$2" '$1 == t && $3 == v { n++ } END { print n + 0 }' "$LOG"
}
# True once the log holds a second mode call: the first F1 has switched to full screen.
full_screen_logged() { [ "$(awk '$1 == "M" { n++ } END { print n + 0 }' "$LOG")" -ge 2 ]; }
# await WHAT SECONDS COMMAND...: polls COMMAND until it succeeds, while kiro runs.
await() {
    local what=$1 limit=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        kiro_running || fail "kiro ended while waiting for $what"
        [ $SECONDS -lt $deadline ] || fail "no $what after $limit s"
        sleep "$POLL"
    done
}

# start_wm: when KIRO_WM names a window manager (e.g. openbox), runs it in the X server and waits
# until it has taken the screen. Without one, SDL 2's full screen stays a 640x480 window showing
# a part of the scaled picture, and which part depends on the renderer.
# openbox runs with the bench's own settings, bench/openbox.xml, named in full as openbox moves
# to the home folder.
WM_PID=''
start_wm() {
    [ -n "${KIRO_WM:-}" ] || return 0
    local wm
    read -ra wm <<<"$KIRO_WM"
    [ "${wm[0]}" != openbox ] || wm+=(--config-file "$PWD/bench/openbox.xml")
    "${wm[@]}" >"$WORK/wm.log" 2>&1 &
    WM_PID=$!
    local deadline=$((SECONDS + WAIT_X))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$WM_PID" 2>/dev/null || fail "$KIRO_WM ended: $(cat "$WORK/wm.log")"
        [ $SECONDS -lt $deadline ] || fail "$KIRO_WM did not start"
        sleep "$POLL"
    done
}

# window_at: sets X and Y to where kiro's picture begins on the screen, inside any frame a window
# manager has put around it.
window_at() {
    local info
    info=$(xwininfo -id "$(xdotool search --class kiro | head -1)")
    X=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
    Y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
}

# Sets START_US just before kiro is started; the log then holds its flips, sleeps and modes.
# No sound card here: SDL's dummy audio driver still runs the mixer at the real pace. The game
# goes to the private X server whatever video driver or Wayland compositor the caller's session has.
start_kiro() {
    rm -f "$LOG"
    START_US=$(now_us)
    (cd "$WORK/juego" && unset SDL_VIDEODRIVER WAYLAND_DISPLAY &&
        SDL_AUDIODRIVER=dummy KIRO_RELOJ=$LOG LD_PRELOAD=$RELOJ exec "$KIRO" >"$WORK/stdout" 2>"$WORK/stderr") &
    KIRO_PID=$!
}

# The title screen waits for a key: its key wait has polled twice.
title_waits() { [ "$(count_lines D "$KEY_POLL_DELAY")" -ge 2 ]; }
# From the title screen into steady play: the title's key wait first drops the releases already
# queued, with 100 ms polls; a key sent once its second poll has begun starts the game, whose
# countdown sleeps a second at a time; the world step after its last second ends with a flip.
# Needs KEY_POLL_DELAY, COUNTDOWN_DELAY and COUNTDOWN_SECONDS.
start_play() {
    local deadline
    await "title screen" "$WAIT_GAME" title_waits
    countdown_begun() { [ "$(count_lines D "$COUNTDOWN_DELAY")" -ge 1 ]; }
    deadline=$((SECONDS + WAIT_GAME))
    until countdown_begun; do
        kiro_running || fail "kiro ended on the title screen"
        [ $SECONDS -lt $deadline ] || fail "no countdown after keys on the title screen"
        xdotool key space
        sleep 1
    done
    play_begun() {
        awk -v d="$COUNTDOWN_DELAY" -v n="$COUNTDOWN_SECONDS" \
            '$1 == "D" && $3 == d { c++; f = 0 } $1 == "F" && c >= n { f = 1 } END { exit !f }' "$LOG"
    }
    await "play after the countdown" "$WAIT_GAME" play_begun
}
