#!/usr/bin/env bash
# cierre_ventana.sh -- closing the window: during the countdown the game ends once the countdown is over; on the title screen at once
. "$(dirname "$0")/comun.sh"

prepare_journey

step "closing during the countdown"
start_kiro
wait_title
new_wave 0
start_game
close_window
# No event is read during the countdown: it runs to its end with the request waiting.
wait_countdown 2
kiro_running || fail "kiro ended during the countdown"
wait_countdown_end
wait_kiro_exit
expect_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"

step "closing the title screen"
start_kiro
wait_title
leave_title close_window
expect_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
step "passed"
