#!/usr/bin/env bash
# primera_vez.sh -- the first run in a folder without maxi.pun: empty table, countdown over the standing wave, play, Escape
. "$(dirname "$0")/comun.sh"

prepare_journey

step "title screen with an empty table"
start_kiro
wait_title

# The first wave is the same in every run: the first 28 numbers of the unseeded generator.
step "countdown"
new_wave 0
start_game
wait_countdown 3
wait_countdown_end

# Play: the wave flies on by its speeds, frame after frame, the ship waiting at its start.
step "play"
# The game stands still while the journey looks: the second frame is one it drew after the first.
further_on() {
    find_steps && [ "$STEPS" -gt 0 ]
}
wait_for "$WAIT_SCREEN" "the wave in flight" find_steps
first=$STEPS
wait_for "$WAIT_SCREEN" "the wave further on" further_on
[ $((first + STEPS)) -ge 2 ] || fail "the wave moved $((first + STEPS)) steps in two frames"

step "Escape"
key Escape
wait_kiro_exit
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
[ ! -e "$GAME_DIR/maxi.pun" ] || fail "a game without a score wrote maxi.pun"
step "passed"
