#!/usr/bin/env bash
# sin_sonido.sh -- with an unusable sound driver the launcher says so and starts a silent game
. "$(dirname "$0")/comun.sh"

unusable_driver=nonexistent
start_x
start_launcher "$prefix/bin/kiro" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER="$unusable_driver"
wait_title_screen
environment=$(tr '\0' '\n' <"/proc/$(game_pid)/environ")
grep -qx SDL_AUDIODRIVER=dummy <<<"$environment" ||
    fail "the running game is not on the dummy sound driver"
press Escape
wait_launcher
expect_status "status of the silent game after Esc" 0
expect_eq "retry notices" "$(grep -cF -- "$retry_notice" "$work/err")" 1
expect_eq "mixer failures shown" "$(grep -cF -- "$mixer_failure" "$work/out")" 1
expect_contains "the silent game's output" "$work/out" "OK MIX"
