#!/usr/bin/env bash
# arranques.sh -- the launcher against a stand-in game, signalled or killed at random early moments: every start ends, leaving nothing
. "$(dirname "$0")/comun.sh"

# Stand-ins put where the installed game lies: one that any of the four signals ends, and one
# deaf to them all, which the launcher can only end by killing it.
ends_on_signal=$'#!/bin/sh\nexec sleep 1000\n'
deaf=$'#!/bin/sh\ntrap \'\' INT TERM HUP QUIT\nexec sleep 1000\n'
starts=100
deaf_every=12
signals=(INT TERM HUP QUIT KILL)
# Most signals come within the first 60 ms, while the launcher sets up and starts the game.
early_ms=60
later_ms=400
later_every=4

# SIGQUIT would leave a core of the stand-in in the player's folder.
ulimit -c 0
copy=$WORK/copy
scratch_dir=$WORK/tmp
mkdir "$scratch_dir"
cp -a "$prefix" "$copy"
stand_in=$copy/libexec/kiro/kiro
headless=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$WORK/data" TMPDIR="$scratch_dir")

for ((i = 0; i < starts; i++)); do
    kind=ends
    script=$ends_on_signal
    if ((i % deaf_every == deaf_every - 1)); then
        kind=deaf
        script=$deaf
    fi
    printf '%s' "$script" >"$stand_in"
    signal=${signals[RANDOM % ${#signals[@]}]}
    if ((i % later_every == later_every - 1)); then
        delay=$((early_ms + RANDOM % (later_ms - early_ms)))
    else
        delay=$((RANDOM % early_ms))
    fi
    what="start $i ($kind game, SIG$signal after $delay ms)"
    start_launcher "$copy/bin/kiro" "${headless[@]}"
    # The moments count from the launcher's own start: until setsid and env have given way to
    # it, SIGINT and SIGQUIT are still ignored as in any background job of this script.
    until [ "$(readlink "/proc/$launcher_pid/exe")" = "$copy/bin/kiro" ]; do
        running "$launcher_pid" || fail "$what: the launcher did not start: $(cat "$WORK/err")"
    done
    sleep "$(printf '0.%03d' "$delay")"
    kill -s "$signal" "$launcher_pid"
    expect_ended_since "$what" "$(now_ms)"
    # Whether the game ended by it or had to be killed, the launcher ends by the signal.
    expect_status "$what" $((128 + $(kill -l "$signal")))
    expect_eq "$what: left in the scratch folder" "$(ls -A "$scratch_dir")" ""
done
echo "slowest end after a signal: $slowest_end ms"
