#!/usr/bin/env bash
# pantalla.sh -- times kiro's start-up and its switch to full screen and back in a private Xvfb, on whichever SDL 1.2 it runs
# Usage: bench/pantalla.sh [BUILD_DIR [STARTS]]   (default build-bench, 10 starts; it needs kiro, its
# run-time files and bench/libkiro_reloj.so, which bench/run.sh builds). For SDL 1.2 on SDL 2:
#   . tools/sdl-compat.sh && kiro_compat_cmake build-bench-compat -DKIRO_TESTS=ON -DKIRO_BENCH=ON \
#       -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-bench-compat -j && bench/pantalla.sh build-bench-compat
# KIRO_PANTALLA_SHOTS=DIR keeps the screen after each switch there, as full.png and window.png;
# KIRO_WM names a window manager to run there (e.g. openbox), as on a desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool imagemagick x11-utils

BUILD=$(cd "${1:-build-bench}" && pwd)
STARTS=${2:-10}

# Limits for things awaited, in seconds; polls as short as the tools allow.
WAIT_X=20 WAIT_GAME=60 WAIT_SWITCH=10
POLL=0.01
POINTER_X=320 POINTER_Y=240   # inside the window in both modes: without a window manager focus follows it
KEY_POLL_DELAY=100 COUNTDOWN_DELAY=1000 COUNTDOWN_SECONDS=5
SETTLE=0.5                    # seconds of play before each switch, after F4
# "PUNTOS=" of the status line, at the left of the playfield's bottom row, where no enemy comes
# in the seconds measured: the mark of the picture's place and scale on the screen.
MARK_X=50 MARK_Y=460 MARK_W=112 MARK_H=16

. bench/comun.sh
median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

start_x -br
start_wm
# Ended at once: how it ends is not measured, and the title's waits need not notice a signal.
stop_kiro() {
    kill -KILL "$KIRO_PID"
    wait "$KIRO_PID" 2>/dev/null || true
    KIRO_PID=
}
first_flip() { awk '$1 == "F" { print $2; exit }' "$LOG"; }
has_flip() { [ -n "$(first_flip)" ]; }

# ---- Start-up: from the start of the process to its window, and to the title's first frame ----
: >"$WORK/window_ms"
: >"$WORK/frame_ms"
: >"$WORK/mode_ms"
for ((i = 0; i < STARTS; i++)); do
    start_kiro
    await "kiro window" "$WAIT_GAME" window_open
    echo $((($(now_us) - START_US) / 1000)) >>"$WORK/window_ms"
    await "title frame" "$WAIT_GAME" has_flip
    echo $((($(first_flip) - START_US) / 1000)) >>"$WORK/frame_ms"
    awk '$1 == "M" { print $3 / 1000; exit }' "$LOG" >>"$WORK/mode_ms"
    stop_kiro
    # The next start must not find this window.
    while window_open; do sleep "$POLL"; done
done

# ---- Full screen and back, during play ----
start_kiro
await "kiro window" "$WAIT_GAME" window_open
xdotool mousemove "$POINTER_X" "$POINTER_Y"
start_play

# The window's place, then the mark as the screen shows it there before any switch.
window_at
ORIGIN_X=$X ORIGIN_Y=$Y
mark_at() {  # OUT X Y: the mark's area of a fresh screenshot
    import -window root -depth 8 "$WORK/shot.ppm"
    convert "$WORK/shot.ppm" -crop "${MARK_W}x${MARK_H}+${2}+${3}" +repage "$1"
}
same() {
    [ "$(convert "$1" "$2" -compose difference -composite -format '%[max]' info:)" = 0 ]
}
# F4 sets a fresh wave up at the right: no enemy reaches the ship, whose destruction and
# countdown would hold the key back, before the switch has been seen.
fresh_wave() {
    xdotool key F4
    sleep "$SETTLE"
}
fresh_wave
mark_at "$WORK/mark.ppm" $((ORIGIN_X + MARK_X)) $((ORIGIN_Y + MARK_Y))

# Where the last screenshot shows the mark: unscaled at the window's place, unscaled in the
# centre of the screen (as the classic SDL 1.2 shows full screen), or neither.
ROOT_W=800 ROOT_H=600 GAME_W=640 GAME_H=480
CENTRE_X=$(((ROOT_W - GAME_W) / 2)) CENTRE_Y=$(((ROOT_H - GAME_H) / 2))
shown() {
    convert "$WORK/shot.ppm" -crop "${MARK_W}x${MARK_H}+$((ORIGIN_X + MARK_X))+$((ORIGIN_Y + MARK_Y))" +repage "$WORK/a.ppm"
    convert "$WORK/shot.ppm" -crop "${MARK_W}x${MARK_H}+$((CENTRE_X + MARK_X))+$((CENTRE_Y + MARK_Y))" +repage "$WORK/b.ppm"
    if same "$WORK/mark.ppm" "$WORK/a.ppm"; then
        echo "the game unscaled at the window's place ($ORIGIN_X,$ORIGIN_Y)"
    elif same "$WORK/mark.ppm" "$WORK/b.ppm"; then
        echo "the game unscaled in the centre ($CENTRE_X,$CENTRE_Y)"
    else
        echo "no unscaled game at the window's place nor in the centre"
    fi
}

# switch NAME GONE: sends F1, then screenshots until the mark at the window's old place is gone
# (GONE 1) or back (GONE 0). Reports the game's own time in the mode call, the time the screen
# took from the key (bounded by the screenshot's own time) and what it shows then.
switch() {
    local name=$1 gone=$2 sent seen=- before after call
    fresh_wave
    sent=$(now_us)
    xdotool key F1
    local deadline=$((SECONDS + WAIT_SWITCH))
    while [ $SECONDS -lt $deadline ]; do
        before=$(now_us)
        mark_at "$WORK/now.ppm" $((ORIGIN_X + MARK_X)) $((ORIGIN_Y + MARK_Y))
        after=$(now_us)
        if { [ "$gone" = 1 ] && ! same "$WORK/mark.ppm" "$WORK/now.ppm"; } ||
           { [ "$gone" = 0 ] && same "$WORK/mark.ppm" "$WORK/now.ppm"; }; then
            seen="$(((before - sent) / 1000)) to $(((after - sent) / 1000)) ms"
            break
        fi
    done
    call=$(awk -v t="$sent" '$1 == "M" && $2 >= t { printf "%.1f ms", $3 / 1000; exit }' "$LOG")
    cp "$WORK/shot.ppm" "$WORK/$name.ppm"
    printf '%-19s mode call %s; on the screen after %s; shows %s\n' "$name" "${call:-none}" \
        "${seen/#-/no change within $WAIT_SWITCH s}" "$(shown)"
}

echo "SDL $("$BUILD/tests/sdl_sonda" version 2>/dev/null || echo '(no tests/sdl_sonda)'), $(basename "$BUILD")"
printf 'start to window     median %s ms (%s starts: %s)\n' "$(median <"$WORK/window_ms")" "$STARTS" \
    "$(tr '\n' ' ' <"$WORK/window_ms")"
printf 'start to title      median %s ms (first flip: %s)\n' "$(median <"$WORK/frame_ms")" \
    "$(tr '\n' ' ' <"$WORK/frame_ms")"
printf 'first video mode    median %s ms\n' "$(median <"$WORK/mode_ms")"
switch "to full screen" 1
switch "back to window" 0
if [ -n "${KIRO_PANTALLA_SHOTS:-}" ]; then
    mkdir -p "$KIRO_PANTALLA_SHOTS"
    convert "$WORK/to full screen.ppm" "$KIRO_PANTALLA_SHOTS/full.png"
    convert "$WORK/back to window.ppm" "$KIRO_PANTALLA_SHOTS/window.png"
fi
