#!/usr/bin/env bash
# cierre_ventana.sh -- closing the window or SIGTERM: during the title's pauses or the countdown the game ends once they are over; on the title screen at once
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
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"

step "closing the title screen"
start_kiro
wait_title
leave_title close_window
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
# The request waits through the title's pauses and is not thrown away with the leftover keys.
terminate() {
    kill -s TERM "$KIRO_PID"
}
for ask in close_window terminate; do
    step "$ask during the title's pauses"
    start_kiro
    "$ask"
    wait_kiro_exit
    expect_kiro_status 0
    expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
done
step "passed"
