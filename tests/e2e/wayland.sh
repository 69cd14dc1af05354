#!/usr/bin/env bash
# wayland.sh -- the game on a headless Wayland compositor with no X server: the title, a game, F1 to full screen and back, Escape
. "$(dirname "$0")/comun.sh"

# Weston's headless backend has no seat, and no protocol lets a client press keys there (weston's
# own tests load a plugin Debian does not ship). A headless sway takes keys from a client through
# the virtual keyboard protocol (tests/e2e/teclado) and gives its screen to grim, drawing with
# pixman, without a GPU.
OUTPUT=HEADLESS-1
DESKTOP_COLOUR='#FF00FF'   # the desktop around the window: neither the game's nor a decoration's
WAIT_COMPOSITOR=20

# Without its X server the game ends on Xlib's error; without its compositor it plays on and a
# SIGTERM does not end it, so a journey that ends before the game does kills it outright.
KIRO_END_SIGNAL=KILL

# Nothing of X, nor of a session the journey may run in: SDL finds the compositor alone, through
# the variables a Wayland session sets.
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Sway 1.7 (Debian 12) refuses to run as root, so root then runs it as nobody, whose sockets root
# still reaches. Later ones run as root, which also keeps to shared memory nobody may lack (a
# chroot's /dev/shm).
start_compositor() {
    local c
    for c in sway swaymsg grim jq; do
        command -v "$c" >/dev/null || skip "no $c here"
    done
    # Sway floats a window whose size is fixed, as the game's is, in the middle of the output; no
    # borders, and XWayland stays off.
    cat >"$WORK/sway.conf" <<EOF
xwayland disable
output $OUTPUT resolution ${ROOT_W}x${ROOT_H} bg $DESKTOP_COLOUR solid_color
default_border none
default_floating_border none
EOF
    if ! run_sway; then
        [ "$(id -u)" -eq 0 ] || skip "sway did not start: $(tail -5 "$WORK/compositor.log")"
        chmod 711 "$WORK"
        chown nobody:nogroup "$XDG_RUNTIME_DIR"
        run_sway setpriv --reuid=nobody --regid=nogroup --clear-groups ||
            skip "sway did not start, as root or as nobody: $(tail -5 "$WORK/compositor.log")"
    fi
    local sockets=("$XDG_RUNTIME_DIR"/wayland-[0-9])
    export WAYLAND_DISPLAY=${sockets[0]##*/}
    coproc KEYBOARD { "$HELPERS/teclado" 2>"$WORK/teclado.log"; }
    keyboard_answers || fail "no keyboard on the compositor: $(cat "$WORK/teclado.log")"
}

# run_sway [COMMAND...]: sway started through COMMAND; false when it ends before it answers.
run_sway() {
    WLR_BACKENDS=headless WLR_RENDERER=pixman "$@" sway -c "$WORK/sway.conf" >"$WORK/compositor.log" 2>&1 &
    COMPOSITOR_PID=$!
    local deadline=$((SECONDS + WAIT_COMPOSITOR)) sockets
    while :; do
        sockets=("$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
        export SWAYSOCK=${sockets[0]}
        swaymsg -t get_outputs >/dev/null 2>&1 && return 0
        kill -0 "$COMPOSITOR_PID" 2>/dev/null || { COMPOSITOR_PID=; return 1; }
        [ $SECONDS -lt $deadline ] || fail "sway not answering after $WAIT_COMPOSITOR s"
        sleep "$POLL"
    done
}

keyboard_answers() {
    local answer
    read -r -t "$WAIT_COMPOSITOR" answer <&"${KEYBOARD[0]}" && [ "$answer" = ok ]
}

# The SDL 1.2 at hand is asked whether it has a Wayland driver of its own, and which driver it
# picks when nothing chooses one. The game is given no SDL_VIDEODRIVER: without DISPLAY SDL takes
# Wayland by itself, as for a player whose session has no XWayland.
sdl_speaks_wayland() {
    local answer errors=$WORK/controlador.log
    SDL_VIDEODRIVER=wayland "$HELPERS/controlador" >/dev/null 2>"$errors" ||
        skip "SDL $("$BUILD/tests/sdl_sonda" version) has no Wayland driver ($(cat "$errors"))"
    answer=$("$HELPERS/controlador" 2>"$errors") || fail "SDL starts no video driver here: $(cat "$errors")"
    [ "$answer" = wayland ] || fail "SDL picks the $answer video driver, not wayland"
}

# The game's window: sway's node for its process, found by the client's credentials.
kiro_node() {
    swaymsg -t get_tree | jq -e --argjson pid "$KIRO_PID" 'first(.. | objects | select(.pid? == $pid))'
}

kiro_window() {
    kiro_node | jq -r .id
}

window_origin() {
    local node
    node=$(kiro_node) || fail "kiro's window has gone"
    read -r ORIGIN_X ORIGIN_Y < <(jq -r '"\(.rect.x) \(.rect.y)"' <<<"$node")
}

# Sway gives the new window the keyboard; this seat has no pointer.
point_at_game() {
    :
}

key() {
    echo "$*" >&"${KEYBOARD[1]}"
    keyboard_answers || fail "the keyboard did not press $*: $(cat "$WORK/teclado.log")"
}

screenshot() {
    grim -t ppm "$1"
}

# The desktop's colour somewhere on the screen.
shows_desktop() {
    [ "$(convert "$SNAP" -fill black +opaque "$DESKTOP_COLOUR" -format '%[max]' info:)" != 0 ]
}

# Sway shows the game full screen on the whole output, and the picture is scaled to fill it: the
# status line is neither where the window nor a picture centred on black would have it.
full_screen_shown() {
    local place
    place=$(kiro_node | jq -r '"\(.fullscreen_mode) \(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"')
    [ "$place" = "1 0 0 $ROOT_W $ROOT_H" ] && ! shows_desktop || return 1
    clear_layers
    layer_glyphs "$STATUS_X" "$STATUS_Y" "$STATUS_LINE"
    ORIGIN_X=0 ORIGIN_Y=0
    ! layers_on_top || return 1
    full_screen_origin
    ! layers_on_top
}

REFERENCE=$WORK/reference.ppm
drawn_since_reference() {
    ! cmp -s "$REFERENCE" "$SNAP"
}

start_compositor
link_runtime_files "$BUILD" "$GAME_DIR"
prepare_pictures
sdl_speaks_wayland

step "title screen"
start_kiro
wait_title
outside_only "$DESKTOP_COLOUR" || fail "something beside the game's window"

step "countdown and play"
new_wave 0
start_game
wait_countdown_end
wait_for "$WAIT_SCREEN" "the wave in flight" find_steps

# F1 early in play, and back with F4's fresh wave before the first can reach the ship.
step "F1: full screen"
key F1
wait_for "$WAIT_SCREEN" "the game filling the output in full screen" full_screen_shown
cp "$SNAP" "$REFERENCE"
wait_for "$WAIT_SCREEN" "a frame drawn in full screen" drawn_since_reference

step "F1 and F4: back to the window, a new wave"
sent=$(now_ms)
key F1 F4
wait_for "$WAIT_SCREEN" "a new wave back in the window" in_window find_restarted_wave "$sent"
outside_only "$DESKTOP_COLOUR" || fail "something beside the game's window"

step "Escape"
key Escape
wait_kiro_exit
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
step "passed"
