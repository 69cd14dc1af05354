#!/usr/bin/env bash
# play.sh -- plays kiro in a private Xvfb and reports its CPU, peak memory and world-step pace
# Usage: bench/play.sh [BUILD_DIR]   (default build-bench; it needs kiro, its run-time files and
# bench/libkiro_reloj.so, which bench/run.sh builds). KIRO_PLAY_SECONDS sets the span (30);
# KIRO_PLAY_FULL=1 plays it in full screen (F1 first), X_SCREEN sets the screen (800x600x24),
# KIRO_WM names a window manager to run there.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool x11-utils

BUILD=$(cd "${1:-build-bench}" && pwd)
SPAN=${KIRO_PLAY_SECONDS:-30}
MIN_SPAN=20

# Limits for things awaited, in seconds, and the pace of the player's hands.
WAIT_X=20 WAIT_GAME=60 WAIT_EXIT=20
POLL=0.05
TICK_US=100000       # the player acts ten times a second
TICKS_PER_ROUND=10   # and repeats the same round of keys every second
POINTER_X=320 POINTER_Y=240   # inside the window: without a window manager focus follows it

# Log lines of the preloaded clock: the delays of the play loop's passes and of the interludes.
PASS_DELAY=10 COUNTDOWN_DELAY=1000 KEY_POLL_DELAY=100
COUNTDOWN_SECONDS=5

. bench/comun.sh
[ "$SPAN" -ge "$MIN_SPAN" ] || fail "KIRO_PLAY_SECONDS must be at least $MIN_SPAN"

# ---- A private X server, and kiro in a scratch folder with its clock preloaded ----
start_x
start_wm
start_kiro
GAME_PID=$KIRO_PID   # kept for the report; KIRO_PID is cleared once kiro has ended
await "kiro window" "$WAIT_GAME" window_open
xdotool mousemove --window "$(xdotool search --class kiro | head -1)" "$POINTER_X" "$POINTER_Y"

# ---- Title screen to play ----
start_play
if [ "${KIRO_PLAY_FULL:-0}" = 1 ]; then
    xdotool key F1
    await "the switch to full screen" "$WAIT_GAME" full_screen_logged
fi

# ---- The span: steering and firing ----
# Each second: up, fire, a little to the right and back, down, fire, and F4, which sets the wave
# up again without a pause. No enemy gets near the ship within a second, so the span holds no
# destruction, countdown or cleared wave, in which the game mostly sleeps.
round_keys=("Up d" "" "d Right" "" "d Left" "Down" "d" "" "d" "F4")
# utime + stime (fields 14 and 15) of a stat file; the name before them may hold blanks.
stat_ticks() {
    local stat
    stat=$(<"$1")
    stat=${stat##*) }
    read -ra f <<<"$stat"
    echo $((f[11] + f[12]))
}
# One line per thread: its id, its CPU ticks and how often it has gone to sleep.
thread_ticks() {
    local t
    for t in /proc/"$KIRO_PID"/task/*; do
        echo "${t##*/} $(stat_ticks "$t/stat") $(awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "$t/status")"
    done
}
T0=$(now_us)
CPU0=$(stat_ticks "/proc/$KIRO_PID/stat")
XCPU0=$(stat_ticks "/proc/$XVFB_PID/stat")
thread_ticks >"$WORK/threads0"
ticks=$((SPAN * 1000000 / TICK_US))
for ((i = 0; i < ticks; i++)); do
    kiro_running || fail "kiro ended during play: $(cat "$WORK/stdout")"
    keys=${round_keys[i % TICKS_PER_ROUND]}
    if [ -n "$keys" ]; then
        # shellcheck disable=SC2086  # one word per key
        xdotool key $keys
    fi
    rest=$((T0 + (i + 1) * TICK_US - ${EPOCHREALTIME/./}))
    if [ $rest -gt 0 ]; then
        sleep "$(printf '0.%06d' "$rest")"
    fi
done
T1=$(now_us)
CPU1=$(stat_ticks "/proc/$KIRO_PID/stat")
XCPU1=$(stat_ticks "/proc/$XVFB_PID/stat")
thread_ticks >"$WORK/threads1"
HWM_KB=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$KIRO_PID/status")

xdotool key Escape
deadline=$((SECONDS + WAIT_EXIT))
while kiro_running; do
    [ $SECONDS -lt $deadline ] || fail "kiro still running $WAIT_EXIT s after Escape"
    sleep "$POLL"
done
wait "$KIRO_PID" || fail "kiro ended with status $?"
KIRO_PID=

# ---- What the span shows ----
CLK_TCK=$(getconf CLK_TCK)
awk -v span_us=$((T1 - T0)) -v cpu_ticks=$((CPU1 - CPU0)) -v x_ticks=$((XCPU1 - XCPU0)) \
    -v hz="$CLK_TCK" -v hwm="$HWM_KB" \
    'BEGIN {
        printf "span of play          %.1f s\n", span_us / 1e6
        printf "CPU time              %.2f s, %.2f %% of one core (utime+stime, %d Hz ticks)\n",
            cpu_ticks / hz, 100 * cpu_ticks / hz / (span_us / 1e6), hz
        printf "peak resident memory  %.1f MiB (VmHWM %d kB)\n", hwm / 1024, hwm
        printf "X server meanwhile    %.2f %% of one core (Xvfb, which shows the frames)\n",
            100 * x_ticks / hz / (span_us / 1e6)
    }'
# The game runs on the program's first thread; SDL starts the others (timer, audio).
join "$WORK/threads0" "$WORK/threads1" |
    awk -v main="$GAME_PID" -v span_us=$((T1 - T0)) -v hz="$CLK_TCK" \
        '{ printf "  thread %-7s %s %5.2f %% of one core, %6.0f sleeps a second\n", $1,
            $1 == main ? "(game)" : "(SDL) ", 100 * ($4 - $2) / hz / (span_us / 1e6),
            ($5 - $3) / (span_us / 1e6) }'
# A world-step frame: a flip outside event handling after passes that slept 10 ms each and
# nothing else; a flip inside event handling (F4) is a redraw and leaves the count alone.
awk -v t0="$T0" -v t1="$T1" -v pass="$PASS_DELAY" '
    $1 == "D" { delays++; if ($3 != pass) other = 1; next }
    $1 != "F" { next }
    $3 == 1 { if ($2 >= t0 && $2 <= t1) redraws++; next }
    {
        steady = delays > 0 && !other
        if ($2 >= t0 && $2 <= t1) {
            if (!steady) interludes++
            else if (last_steady && last >= t0) {
                d = ($2 - last) / 1000; n++; sum += d; sq += d * d
                if (n == 1 || d < lo) lo = d
                if (d > hi) hi = d
            }
        }
        last = $2; last_steady = steady; delays = 0; other = 0
    }
    END {
        if (n < 2) { print "play.sh: no steady world steps in the span" > "/dev/stderr"; exit 1 }
        mean = sum / n; sd = sqrt((sq - n * mean * mean) / (n - 1))
        printf "world-step interval   mean %.2f ms, sd %.2f ms, min %.2f ms, max %.2f ms, %d intervals\n",
            mean, sd, lo, hi, n
        printf "redraws of F4         %d; frames after an interlude %d\n", redraws, interludes
        if (interludes > 0) print "play.sh: the span held an interlude (destruction, countdown)" > "/dev/stderr"
    }' "$LOG"
