#!/usr/bin/env bash
# senales.sh -- SIGTERM, SIGINT and SIGHUP sent to the launcher reach the game, and the launcher ends with it
. "$(dirname "$0")/comun.sh"

# SDL turns SIGTERM and SIGINT into a quit, so the game says farewell and ends normally; SIGHUP
# ends it as it would any program.
signals=(TERM INT HUP)
statuses=(0 0 $((128 + $(kill -l HUP))))
farewell=Fin_
resends=3
resend_polls=50
start_x
for i in "${!signals[@]}"; do
    signal=${signals[i]}
    start_launcher "$prefix/bin/kiro" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy
    wait_title_screen
    pid=$(game_pid)
    # The title screen reads the quit SDL makes of a signal once it waits for a key; one sent
    # just before may be taken for a key still held, so the signal is sent again while the game runs.
    for ((try = 0; try < resends; try++)); do
        kill -s "$signal" "$launcher_pid"
        for ((tries = 0; tries < resend_polls; tries++)); do
            running "$pid" || break 2
            sleep "$poll_interval"
        done
    done
    wait_launcher
    expect_status "status after SIG$signal" "${statuses[i]}"
    ! running "$pid" || fail "the game still runs after SIG$signal to the launcher"
    expect_eq "processes left after SIG$signal" "$(pgrep -g "$launcher_pid" || true)" ""
    if [ "$signal" != HUP ]; then
        expect_contains "the game's output after SIG$signal" "$work/out" "$farewell"
    fi
done
