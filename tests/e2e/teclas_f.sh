#!/usr/bin/env bash
# teclas_f.sh -- F4 starts the wave over without costing a life, F1 switches to full screen and back while play goes on
. "$(dirname "$0")/comun.sh"
. "$(dirname "$0")/../../tools/setup.sh"   # kiro_sdl_is_compat

# SDL 1.2 on SDL 2 (1.2.50 and later) shows full screen scaled to the whole display and leaves
# the window's size to a window manager. Without one, as here, its window keeps its size. Over
# SDL 2 itself the window then shows the scaled picture's corner, which no frame of the game's
# can be compared with; there the journey checks that the picture is scaled and the game draws
# on. Over SDL 3 the picture is scaled only once a window manager has sized the window, so here
# it stays unscaled in the window, frames the journey finds as in the window. Back in the window
# it checks the frames again, F4's new wave among them.
sdl_version=$("$BUILD/tests/sdl_sonda" version)
# SDL 1.2 over SDL 2, and over SDL 3 below that, where full screen may be scaled.
over_sdl_2() {
    kiro_sdl_is_compat "$sdl_version"
}

# The game's area differs from how REFERENCE showed it: the game has drawn another frame.
REFERENCE=$WORK/reference.ppm
screen_moved() {
    local most
    most=$(convert \( "$REFERENCE" "$SNAP" \) -crop "${GAME_W}x${GAME_H}+${ORIGIN_X}+${ORIGIN_Y}" \
        +repage -compose difference -composite -format '%[max]' info:)
    [ "$most" != 0 ]
}

# The status line no longer where the game draws it: the picture on the screen is scaled.
scaled_shown() {
    clear_layers
    layer_glyphs "$STATUS_X" "$STATUS_Y" "$STATUS_LINE"
    ! layers_on_top
}

unscaled_shown() {
    ! scaled_shown
}

drawing_on() {
    snap
    cp "$SNAP" "$REFERENCE"
    wait_for "$WAIT_SCREEN" "a frame drawn $1" screen_moved
    kiro_running || fail "kiro ended $1"
}

# This journey plays SDL's own presentation, as a player with a graphics driver gets it, so that
# one journey keeps it in view; the switch to full screen and back is where it matters most.
PRESENTATION=()

# Each frame found below is the whole 640x480 picture the model predicts, status line included,
# so "three lives" and "no score" are checked with every wave. The ship stays at its start; the
# checks are done before any wave can ram it.
prepare_journey
start_kiro
wait_title
new_wave 0
start_game

# Pressed during the countdown, F4 waits in the queue and sets up the next wave before the first
# step: the numbers after the first wave's 28.
step "F4 during the countdown"
key F4
wait_countdown_end
new_wave 0
DRAWS=$((DRAWS + 1))
wait_for "$WAIT_SCREEN" "second wave in play" find_steps

if over_sdl_2; then
    # Over SDL 3 a key sent with F1 is lost with the switch, so the journey looks at full screen
    # two frames on, by when the game has read F1 and switched.
    step "F1: full screen on SDL $sdl_version"
    key F1
    drawing_on "after F1"
    drawing_on "in full screen"
    if scaled_shown; then
        step "full screen scaled"
    else
        # F4 gives a fresh wave to find where full screen leaves the picture unscaled.
        step "full screen unscaled in the window; F4: a new wave"
        sent=$(now_ms)
        key F4
        wait_for "$WAIT_SCREEN" "a new wave in the window in full screen" in_window find_restarted_wave "$sent"
        drawing_on "in full screen"
    fi

    # F4 gives a fresh wave to find, before any wave can reach the ship; sent two frames after F1
    # as above.
    step "F1, then F4: back to the window, a new wave"
    key F1
    drawing_on "after F1"
    drawing_on "back in the window"
    # The status line first, as it is cheap to look for: the model's search is not.
    wait_for "$WAIT_SCREEN" "the picture unscaled again" in_window unscaled_shown
    sent=$(now_ms)
    key F4
    wait_for "$WAIT_SCREEN" "third wave in play, back in the window" find_restarted_wave "$sent"
    outside_black || fail "the window shows something beyond the game"
    drawing_on "in the window"
else
    # F4 sent with each F1 gives a fresh wave to find, before any wave can reach the ship.
    step "F1 and F4: full screen, a new wave"
    sent=$(now_ms)
    key F1 F4
    full_screen_origin
    wait_for "$WAIT_SCREEN" "a new wave centred on a black full screen" find_restarted_wave "$sent"
    outside_black || fail "full screen shows something around the game"
    drawing_on "in full screen"

    step "F1 and F4: back to the window, a new wave"
    sent=$(now_ms)
    key F1 F4
    wait_for "$WAIT_SCREEN" "a new wave back in the window" in_window find_restarted_wave "$sent"
    outside_black || fail "the window shows something beyond the game"
    drawing_on "in the window"
fi

key Escape
wait_kiro_exit
expect_kiro_status 0
expect_farewell_last
step "passed"
