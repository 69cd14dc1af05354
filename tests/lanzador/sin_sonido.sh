#!/usr/bin/env bash
# sin_sonido.sh -- with an unusable sound driver the launcher says so and starts a silent game
. "$(dirname "$0")/comun.sh"

# A sound driver every SDL 1.2 has, on a device that does not exist: SDL starts and the mixer
# fails, on the classic SDL 1.2 and on SDL 1.2 over SDL 2 alike. (A driver SDL lacks altogether
# makes the latter refuse to start, which is no sound failure and gets no retry.)
unusable=(SDL_AUDIODRIVER=alsa AUDIODEV=kiro-no-such-device)
start_x
start_launcher "$prefix/bin/kiro" XDG_DATA_HOME="$WORK/data" "${unusable[@]}"
wait_title_screen
environment=$(tr '\0' '\n' <"/proc/$(game_pid)/environ")
grep -qx SDL_AUDIODRIVER=dummy <<<"$environment" ||
    fail "the running game is not on the dummy sound driver"
escape_title
expect_status "status of the silent game after Esc" 0
expect_eq "retry notices" "$(grep -cF -- "$retry_notice" "$WORK/err")" 1
expect_eq "mixer failures shown" "$(grep -cF -- "$mixer_failure" "$WORK/out")" 1
expect_contains "the silent game's output" "$WORK/out" "OK MIX"
# The game leaves the failure's line open; the launcher ends it before the silent game's first.
expect_eq "lines that are the mixer failure alone" "$(grep -cxF -- "$mixer_failure" "$WORK/out")" 1
