#!/usr/bin/env bash
# raton.sh -- the pointer moved hard over the window while the game reads no events loses none of the keys pressed meanwhile: a shot in a countdown, F4 and Escape in two destructions
. "$(dirname "$0")/comun.sh"

# Far more pointer motions than SDL 1.2's queue of 128 events holds: were they queued, they would
# fill it during the pause and the key among them would be dropped.
STORM=500

# storm_around KEY: STORM moves over the game's window, KEY pressed and released, STORM more; one
# X client sends them all, so they reach the game in this order.
storm_around() {
    local moves=() i
    for ((i = 0; i < STORM; i++)); do
        moves+=(mousemove $((ORIGIN_X + 20 + i * 37 % 600)) $((ORIGIN_Y + 20 + i * 53 % 440)))
    done
    xdotool "${moves[@]}" key "$1" "${moves[@]}" mousemove "$POINTER_X" "$POINTER_Y"
}

# The storm is over and the game is still in the pause it was sent in.
still_paused() {
    snap
    paused || fail "the pause was over before the pointer stopped"
}

# The status line shows these counters.
status_shows() {
    clear_layers
    layer_glyphs "$STATUS_X" "$STATUS_Y" "$1"
    layers_on_top
}

# The ship's nose, where a shot starts, and the shot's step; a shot past the screen is gone.
SHOT_X=$((SHIP_START_X + 32)) SHOT_Y=$((SHIP_START_Y + 12)) SHOT_STEP=16
# An enemy the shot took is parked far off the screen, where it neither moves nor re-enters.
PARKED_X=100000

# play_until_rammed: the model's wave and one shot fired from the ship at its start before the
# first world step, step by step as the game takes them, until the wave rams the ship. Leaves the
# model at that step, RAM_STEP its number and HITS the enemies the shot took.
play_until_rammed() {
    local shot_x=$SHOT_X shot_on=1 i
    HITS=0
    for ((RAM_STEP = 1; ; RAM_STEP++)); do
        if [ $shot_on -eq 1 ]; then
            for ((i = 0; i < 14; i++)); do
                if [ "${E_X[i]}" -le $shot_x ] && [ $shot_x -le $((E_X[i] + 24)) ] &&
                    [ "${E_Y[i]}" -le $SHOT_Y ] && [ $SHOT_Y -le $((E_Y[i] + 24)) ]; then
                    E_X[i]=$PARKED_X E_VEL[i]=0 E_IY[i]=0 E_KIND[i]=1
                    shot_on=0 HITS=$((HITS + 1))
                fi
            done
        fi
        wave_rams "$SHIP_START_X" "$SHIP_START_Y" && return 0
        move_wave
        shot_x=$((shot_x + SHOT_STEP))
        [ $shot_x -le "$GAME_W" ] || shot_on=0
    done
}

prepare_journey
start_kiro
wait_title
new_wave 0
start_game

# The countdown reads no events: the shot waits and is fired before the first world step. The
# ship stays at its start, so the model knows every step until the wave rams it.
step "D in a storm of pointer motion during the countdown"
storm_around d
still_paused
wait_countdown_end
play_until_rammed
[ "$HITS" -gt 0 ] || fail "in the model the shot takes no enemy: nothing would show it"
STATUS_LINE="PUNTOS=$HITS    VIDAS=3    NIVEL=0"
wait_for "$WAIT_SCREEN" "the shot's points on the status line" status_shows "$STATUS_LINE"

# F4 waits through the destruction, the pauses and the countdown over the wave set up anew; then,
# after that step's frame, it starts yet another wave at once. X may hand the key over a pass or
# two later, behind the storm's motion, so the frames drawn before F4's wave are not counted.
wait_for "$WAIT_SCREEN" "the ship destroyed" ship_in_pieces
step "F4 in a storm of pointer motion during the destruction"
storm_around F4
still_paused
DRAWS=$((DRAWS + RAM_STEP - 1))
STATUS_LINE="PUNTOS=$HITS    VIDAS=2    NIVEL=0"
new_wave 0
wait_countdown_end
new_wave 0
DRAWS=-1
wait_for "$WAIT_SCREEN" "F4's wave in play" find_steps

# Escape waits as well: the game ends once the countdown after the destruction is over.
wait_for "$WAIT_SCREEN" "the ship destroyed again" ship_in_pieces
step "Escape in a storm of pointer motion during the destruction"
storm_around Escape
still_paused
wait_for "$WAIT_SCREEN" "the countdown after the second destruction" countdown_dashes
kiro_running || fail "kiro ended before the countdown"
wait_kiro_exit
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
step "passed"
