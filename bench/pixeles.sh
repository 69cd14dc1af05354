#!/usr/bin/env bash
# pixeles.sh -- shows one frame of kiro in a window and in full screen under each setting given, and compares the screens pixel by pixel with the default's
# Usage: bench/pixeles.sh [BUILD_DIR [SETTING...]]   (default build-bench; it needs kiro, its run-time
# files and bench/libkiro_reloj.so, which bench/run.sh builds). A SETTING is one argument of
# VAR=VALUE words given to kiro's environment, e.g.
#   bench/pixeles.sh build-bench SDL_RENDER_DRIVER=software 'SDL_RENDER_DRIVER=opengl SDL12COMPAT_SYNC_TO_VBLANK=0'
# KIRO_PIXELES_SCREENS lists the X screens to show it on (default "640x480 800x600");
# KIRO_PIXELES_SHOTS=DIR keeps the frame and every screenshot there; KIRO_WM names a window
# manager to run (e.g. openbox), without which full screen does not fill the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool imagemagick x11-utils

BUILD=$(cd "${1:-build-bench}" && pwd)
SETTINGS=("" "${@:2}")   # the default first: every other setting is compared with it
read -ra SCREENS <<<"${KIRO_PIXELES_SCREENS:-640x480 800x600}"

# Limits for things awaited, in seconds, and how long the X server gets to show a frame.
WAIT_X=20 WAIT_GAME=60
POLL=0.05
SHOWN=0.5
POINTER_X=320 POINTER_Y=240   # inside the window: without a window manager focus follows it
KEY_POLL_DELAY=100 COUNTDOWN_DELAY=1000 COUNTDOWN_SECONDS=5
GAME_W=640 GAME_H=480
# What in kiro's memory map shows the frames going through OpenGL: Mesa's drivers.
GL_LIBS='swrast_dri|libgallium|_dri\.so|libGLX_mesa|libEGL_mesa'

. bench/comun.sh

# start_screen: the X server with its window manager, if any.
start_screen() {
    start_x -br
    start_wm
}
stop_x() {
    if [ -n "$WM_PID" ]; then
        kill "$WM_PID"
        wait "$WM_PID" 2>/dev/null || true
        WM_PID=
    fi
    end_x
}
stop_kiro() {
    kill -KILL "$KIRO_PID"
    wait "$KIRO_PID" 2>/dev/null || true
    KIRO_PID=
    while window_open; do sleep "$POLL"; done
}
shot() {  # OUT: the whole screen
    sleep "$SHOWN"
    import -window root -depth 8 "$1"
}
# with_setting SETTING COMMAND...: runs COMMAND with the setting's variables exported.
with_setting() {
    local words w
    read -ra words <<<"$1"
    shift
    for w in "${words[@]}"; do export "${w?}"; done
    "$@"
    for w in "${words[@]}"; do unset "${w%%=*}"; done
}
flipped_since_switch() {
    awk '$1 == "M" { m++ } $1 == "F" && m >= 2 { f = 1 } END { exit !f }' "$LOG"
}

# ---- The frame: the game in play, as the default shows it in a window ----
start_screen
start_kiro
await "kiro window" "$WAIT_GAME" window_open
WINDOW=$(xdotool search --class kiro | head -1)
xdotool mousemove --window "$WINDOW" "$POINTER_X" "$POINTER_Y"
start_play
xdotool key F4
window_at
shot "$WORK/play.ppm"
convert "$WORK/play.ppm" -crop "${GAME_W}x${GAME_H}+${X}+${Y}" +repage -type TrueColor "BMP3:$WORK/frame.bmp"
stop_kiro
stop_x
echo "SDL $("$BUILD/tests/sdl_sonda" version 2>/dev/null || echo '(no tests/sdl_sonda)'), $(basename "$BUILD"); the frame: kiro in play"

# show SETTING NAME: kiro under the setting showing the frame on every flip; screenshots of the
# title screen in its window and of play after F1, and what its process has loaded.
show() {
    with_setting "$1" start_kiro
    await "kiro window" "$WAIT_GAME" window_open
    xdotool mousemove "$POINTER_X" "$POINTER_Y"
    await "title screen" "$WAIT_GAME" title_waits
    window_at
    shot "$WORK/$2-window.ppm"
    convert "$WORK/$2-window.ppm" -crop "${GAME_W}x${GAME_H}+${X}+${Y}" +repage "$WORK/$2-inwindow.ppm"
    GL[$2]=$(grep -cE "$GL_LIBS" "/proc/$KIRO_PID/maps" || true)
    THREADS[$2]=$(find "/proc/$KIRO_PID/task" -mindepth 1 -maxdepth 1 | wc -l)
    start_play
    xdotool key F1
    await "the switch to full screen" "$WAIT_GAME" full_screen_logged
    await "a frame in full screen" "$WAIT_GAME" flipped_since_switch
    shot "$WORK/$2-full.ppm"
    stop_kiro
}
ae() {  # A B: how many pixels differ
    compare -metric AE "$1" "$2" null: 2>&1 || true
}
differ() {  # A B: how many pixels differ and, when any do, by how many levels of 255 at most
    local n
    n=$(ae "$1" "$2")
    [ "$n" = 0 ] && { echo 0; return; }
    compare -metric PAE "$1" "$2" null: 2>&1 |
        awk -v n="$n" -F '[()]' '{ printf "%s (%d)\n", n, $2 * 255 + 0.5 }' || true
}

declare -A GL THREADS
export KIRO_RELOJ_CUADRO=$WORK/frame.bmp
for screen in "${SCREENS[@]}"; do
    X_SCREEN=${screen}x24 start_screen
    echo "== X screen $screen"
    printf '%-60s %9s %7s %12s %12s %12s\n' setting "GL libs" threads "window/frame" window full
    for i in "${!SETTINGS[@]}"; do
        show "${SETTINGS[i]}" "$screen-$i"
        name=${SETTINGS[i]:-(default)}
        if [ "$i" -eq 0 ]; then
            window=- full="- (full screen vs window: $(ae "$WORK/$screen-0-full.ppm" "$WORK/$screen-0-window.ppm") differ)"
        else
            window=$(differ "$WORK/$screen-0-window.ppm" "$WORK/$screen-$i-window.ppm")
            full=$(differ "$WORK/$screen-0-full.ppm" "$WORK/$screen-$i-full.ppm")
        fi
        printf '%-60s %9s %7s %12s %12s %12s\n' "$name" "${GL[$screen-$i]}" "${THREADS[$screen-$i]}" \
            "$(ae "$WORK/frame.bmp" "$WORK/$screen-$i-inwindow.ppm")" "$window" "$full"
    done
    stop_x
done
echo "window/frame: pixels of the window that differ from the frame; window, full: pixels of the"
echo "screen that differ from the default's, in the window and after F1 (0 is identical), and in"
echo "brackets the largest difference of a colour channel, in levels of 255"
if [ -n "${KIRO_PIXELES_SHOTS:-}" ]; then
    mkdir -p "$KIRO_PIXELES_SHOTS"
    cp "$WORK/frame.bmp" "$KIRO_PIXELES_SHOTS/"
    for f in "$WORK"/*-window.ppm "$WORK"/*-full.ppm; do
        convert "$f" "$KIRO_PIXELES_SHOTS/$(basename "${f%.ppm}").png"
    done
fi
