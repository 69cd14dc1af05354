#!/usr/bin/env bash
# presentacion.sh -- the game through the supervisor on Xvfb: SDL asked to show it without OpenGL, Mesa's software rasteriser left out on every stack, the window's pixels those of SDL's default
. "$(dirname "$0")/comun.sh"
. "$(dirname "$0")/../../tools/setup.sh"   # kiro_sdl_is_compat

# The supervisor decides here: neither the journeys' settings nor the caller's speak for it.
PRESENTATION=()
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
ASKED=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)

# Mesa's software rasteriser is the code of its DRI driver: swrast_dri.so in a dri/ folder up to
# Mesa 24.1, libgallium since (the dri/ files then lead to it), and llvmpipe compiles with
# libLLVM. libGL, libGLX and libEGL are glvnd's dispatch, which loads that driver: they show that
# OpenGL is used, not what draws, and stand witness that the default's driver is found.
RASTERISER='/dri/[^/]*$|/libgallium[^/]*$|/libLLVM[^/]*$'
OPENGL='/lib(GL|GLX|EGL)(_[a-z]+)?\.so[^/]*$'

# mapped PID PATTERN: the files PID has mapped whose paths match PATTERN, once each.
mapped() {
    sed -E 's/^([^ ]+ +){5}//' "/proc/$1/maps" | grep -E "$2" | sort -u || true
}

# names PATHS: the files' names, on one line.
names() {
    sed 's|.*/||' <<<"$1" | paste -sd ' '
}

# the_sdl PID: what draws the game's window. SDL_mixer may bring SDL 2 in beside the classic
# SDL 1.2 (through fluidsynth), so the layer is told by its version; below it, SDL 3 by its maps.
the_sdl() {
    if ! kiro_sdl_is_compat "$("$BUILD/tests/sdl_sonda" version)"; then echo classic
    elif [ -n "$(mapped "$1" '/libSDL3[^/]*$')" ]; then echo "SDL 3"
    else echo "SDL 2"
    fi
}

prepare_journey
offered=$(xdpyinfo -queryExtensions | grep -owE 'DRI3|DRI2|NV-GLX' || true)
[ -z "$offered" ] || skip "the X server offers $(names "$offered"): the launcher rightly keeps SDL's default"

step "SDL's default: the game alone, its title after the pauses"
start_kiro
wait_title
DEFAULT=$WORK/default.ppm
convert "$SNAP" -crop "${GAME_W}x${GAME_H}+${ORIGIN_X}+${ORIGIN_Y}" +repage "$DEFAULT"
SDL=$(the_sdl "$KIRO_PID")
default_rasteriser=$(mapped "$KIRO_PID" "$RASTERISER")
default_opengl=$(mapped "$KIRO_PID" "$OPENGL")
leave_title key Escape
expect_kiro_status 0
if [ "$SDL" != classic ] && [ -n "$default_opengl" ] && [ -z "$default_rasteriser" ]; then
    fail "the default draws through OpenGL ($(names "$default_opengl")) yet no driver file of Mesa's is found among its maps"
fi

step "through the supervisor: its title after the pauses"
ln -s "$BUILD/kiro" "$GAME_DIR/kiro"
KIRO=$BUILD/kiro-play start_kiro
wait_title
game=$(<"/proc/$KIRO_PID/task/$KIRO_PID/children")
game=${game%% *}
[ -n "$game" ] || fail "the supervisor's game has gone"
environment=$(tr '\0' '\n' <"/proc/$game/environ")
# Over SDL 3 the layer asks for an OpenGL window whatever the renderer; the supervisor makes
# OpenGL unloadable there, and the layer opens a plain window.
[ "$SDL" != "SDL 3" ] || ASKED+=(SDL_OPENGL_LIBRARY=/dev/null/no-opengl)
for setting in "${ASKED[@]}"; do
    grep -qxF "$setting" <<<"$environment" ||
        fail "the game was started without $setting ($(grep "^${setting%%=*}=" <<<"$environment" || echo unset))"
done
rasteriser=$(mapped "$game" "$RASTERISER")
[ -z "$rasteriser" ] || fail "Mesa's software rasteriser is loaded: $(names "$rasteriser")"
case $SDL in
    classic) step "the classic SDL 1.2 shows its window without OpenGL: nothing of Mesa's in the game's maps" ;;
    *) step "over $SDL the default loaded $(names "$default_rasteriser" | grep . || echo "no driver of Mesa's"), the supervised game none of it" ;;
esac
alike "$DEFAULT" \( "$SNAP" -crop "${GAME_W}x${GAME_H}+${ORIGIN_X}+${ORIGIN_Y}" +repage \) ||
    fail "the window's pixels are not those of SDL's default"
leave_title key Escape
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
step "passed"
