#!/usr/bin/env bash
# eleccion.sh -- a game that cannot start with what the launcher chose for it starts once more without that, and the player's own settings are never taken back
. "$(dirname "$0")/comun.sh"

# The launcher reads which SDL the game will load from the libraries' files; made-up ones in
# LD_LIBRARY_PATH, in a folder of an awkward name, stand for testing's layer over SDL 3 and
# Debian 13's over SDL 2. A stand-in game shows how each choice may fail: an OpenGL library that
# cannot be loaded leaves a 1.2.70 layer without a window, a short latency some mixer that does
# not open; it writes down the settings of each start.
make_stack() {  # folder under
    mkdir -p "$1"
    printf 'libSDL2-2.0.so.0\0' >"$1/libSDL-1.2.so.1.2.78"
    ln -s libSDL-1.2.so.1.2.78 "$1/libSDL-1.2.so.0"
    case $2 in
        sdl3) printf 'libSDL3.so.0\0' >"$1/libSDL2-2.0.so.0"; printf 'SDL3\0' >"$1/libSDL3.so.0" ;;
        sdl2) printf 'SDL2\0' >"$1/libSDL2-2.0.so.0" ;;
    esac
}
stacks=$WORK/stacks\ \'\$[1]ñ
make_stack "$stacks/sdl3" sdl3
make_stack "$stacks/sdl2" sdl2

copy=$WORK/copy
cp -a "$prefix" "$copy"
starts=$WORK/starts
cat >"$copy/libexec/kiro/kiro" <<'EOF'
#!/bin/sh
echo "${SDL_OPENGL_LIBRARY-unset} ${PULSE_LATENCY_MSEC-unset} ${SDL_AUDIODRIVER-unset}" >>"$KIRO_STARTS"
case $KIRO_FAILS in
    window) [ -z "${SDL_OPENGL_LIBRARY+set}" ] || exit 1 ;;
    always) exit 1 ;;
esac
echo 'Profundidad bit=32  byte=4'
case $KIRO_FAILS in
    mixer) [ -z "${PULSE_LATENCY_MSEC+set}" ] || [ "${SDL_AUDIODRIVER-}" = dummy ] ||
        { printf 'Error SDL Mixer_Init:'; exit 1; } ;;
    sound) [ "${SDL_AUDIODRIVER-}" = dummy ] || { printf 'Error SDL Mixer_Init:'; exit 1; } ;;
esac
echo 'OK MIX'
EOF

no_opengl=/dev/null/no-opengl
notice='starting it once more without that'
# name | stack | how the stand-in fails | the player's settings | each start's OpenGL library,
# latency and sound driver | status | the launcher's notices
cases=(
    "OpenGL left out, no window|sdl3|window||$no_opengl 60 unset,unset 60 unset|0|1"
    "the launcher's latency, no mixer|sdl2|mixer||unset 60 unset,unset unset unset|0|1"
    "no window on any way|sdl3|always||$no_opengl 60 unset,unset 60 unset|1|1"
    "no window, nothing of ours to blame|sdl2|always||unset 60 unset|1|0"
    "the player's own OpenGL library|sdl3|window|SDL_OPENGL_LIBRARY=$no_opengl|$no_opengl 60 unset|1|0"
    "the player's own latency|sdl2|mixer|PULSE_LATENCY_MSEC=30|unset 30 unset,unset 30 dummy|0|1"
    "no mixer on any way|sdl2|sound||unset 60 unset,unset unset unset,unset unset dummy|0|2"
)
start_x
for c in "${cases[@]}"; do
    IFS='|' read -r name stack fails own expected_starts expected_status notices <<<"$c"
    rm -f "$starts"
    settings=(LD_LIBRARY_PATH="$stacks/$stack" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
              KIRO_STARTS="$starts" KIRO_FAILS="$fails")
    [ -z "$own" ] || settings+=("$own")
    run_launcher "$copy/bin/kiro" -u SDL_AUDIODRIVER -u PULSE_LATENCY_MSEC -u SDL_OPENGL_LIBRARY "${settings[@]}"
    expect_eq "$name: status" "$status" "$expected_status"
    expect_eq "$name: the starts" "$(paste -sd, "$starts")" "$expected_starts"
    expect_eq "$name: notices" "$(grep -cF -e "$notice" -e "$retry_notice" "$WORK/err")" "$notices"
done
# The last: the notice names what was taken back, and each unfinished line of the game is ended
# before the next start's.
expect_contains "the notice" "$WORK/err" "could not open its sound with what kiro chose for it (PULSE_LATENCY_MSEC=60)"
expect_eq "lines that are the mixer failure alone" "$(grep -cxF -- "$mixer_failure" "$WORK/out")" 2
