#!/usr/bin/env bash
# sin_pantalla.sh -- with no display the launcher says so instead of starting a game nobody sees
. "$(dirname "$0")/comun.sh"

launcher=$prefix/bin/kiro
no_display=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$WORK/data")
# A game that did start unseen would never end; the bound only stops the test from hanging on one.
hang_bound=120s
run_bounded() {  # [VAR=value...]; sets status
    status=0
    env "$@" timeout "$hang_bound" "$launcher" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
}

run_bounded "${no_display[@]}"
expect_eq "status with no display" "$status" 1
expect_eq "the launcher's words with no display" "$(cat "$WORK/err")" \
    "kiro: no display reachable (DISPLAY unset, WAYLAND_DISPLAY unset), so the game has no window to open; start it from a terminal on the desktop, or log in with ssh -X"
expect_eq "the game's output" "$(cat "$WORK/out")" ""
[ ! -e "$WORK/data" ] || fail "the player's folder was made with no display"

# SDL_VIDEODRIVER set by the user leaves the choice to SDL: the game starts and SDL answers.
run_launcher "$launcher" "${no_display[@]}" SDL_VIDEODRIVER=nonexistent
expect_eq "status with an unknown video driver" "$status" 1
expect_lacks "the launcher's messages" "$WORK/err" "no display"
expect_links "$WORK/data/kiro" "$prefix/$data_subdir"

# A display that cannot be reached ends the game at once, not in a text-mode fallback.
run_bounded "${no_display[@]}" DISPLAY=:9999
expect_eq "status with an unreachable display" "$status" 1

# A DISPLAY far longer than a line is named whole, and the advice after it is not cut.
long_display=:9999.$(printf '%02000d' 0)
run_bounded "${no_display[@]}" DISPLAY="$long_display"
expect_eq "status with a long unreachable display" "$status" 1
expect_eq "the launcher's words for a long unreachable display" "$(cat "$WORK/err")" \
    "kiro: no display reachable (DISPLAY=$long_display, WAYLAND_DISPLAY unset), so the game has no window to open; start it from a terminal on the desktop, or log in with ssh -X"

# A Wayland display alone is asked for by name: one that cannot be reached, or an SDL that
# cannot speak Wayland, ends the game at once too.
run_bounded "${no_display[@]}" WAYLAND_DISPLAY=kiro-no-such-display
expect_eq "status with an unreachable Wayland display alone" "$status" 1
expect_contains "the launcher's words for an unreachable Wayland display" "$WORK/err" \
    "no display reachable (DISPLAY unset, WAYLAND_DISPLAY=kiro-no-such-display)"

# Each failure to open the window is told in one line: an X display nobody answers, and a
# Wayland socket the SDL at hand could not use, where XWayland would need DISPLAY.
run_bounded "${no_display[@]}" DISPLAY=:9999
expect_contains "the launcher's words for an unreachable X display" "$WORK/err" \
    "no display reachable (DISPLAY=:9999, WAYLAND_DISPLAY unset)"
runtime=$WORK/runtime
mkdir -m 0700 "$runtime"
# A socket bound but never listened on refuses every client at once: the SDL's Wayland, where it
# has one, fails on it too instead of waiting for a compositor's answer.
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0]) or die "$!\n"' \
    "$runtime/wayland-kiro" || fail "cannot make a socket"
run_bounded "${no_display[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-kiro
expect_eq "status with a Wayland socket SDL cannot use" "$status" 1
expect_contains "the launcher's words" "$WORK/err" "could not open its window on Wayland"
expect_contains "the launcher's words" "$WORK/err" "XWayland needs DISPLAY"
expect_eq "the launcher's lines" "$(grep -c '^kiro: ' "$WORK/err")" 1
