#!/usr/bin/env bash
# soak.sh -- a long session of random but reproducible play; kiro must keep running, keep its memory and end on Escape
# Usage: soak.sh BUILD_DIR [WORLD_STEPS [SEED]]   (meant for the sanitizer build)
. "$(dirname "$0")/comun.sh"
HOLD=   # gdb has the game; it plays on at its own pace, as a player's would

STEPS_WANTED=${2:-3000}
SEED=${3:-2023}
SETTLE=60            # seconds before the memory taken as the baseline is read
RSS_EVERY=5          # seconds between two readings of the resident memory
RSS_TOLERANCE_KB=512
GDB_ATTACH=60        # seconds gdb may take to attach and set its breakpoint
ESCAPE_ANSWER=30     # seconds for the game to end after Escape, a pause of its own included
SECONDS_PER_STEP=0.2 # the limit for the steps: four times their pace, for the game's pauses and a slow machine
STEPS_LIMIT=$(awk -v n="$STEPS_WANTED" -v s="$SECONDS_PER_STEP" 'BEGIN { printf "%d", n * s + 60 }')

# An X screen of the game's own size shows the game's whole picture, unscaled, at its corner on
# either SDL and in either mode: SDL 1.2 over SDL 2 scales full screen to fill the display, which
# here is the game's size again.
ROOT_W=$GAME_W ROOT_H=$GAME_H

# Pixels that tell the screens apart: the name field's dark green, and two places that are
# black on the title and name screens but not on the playfield's background.
FIELD_PROBE=(355 135)
BLACK_PROBES=(600 300 630 20)

# screen_kind: "name", "title" or "play" (countdowns and the ship's destruction included).
screen_kind() {
    local probes
    probes=$(convert "$SNAP" -format \
        "%[pixel:p{$((ORIGIN_X + FIELD_PROBE[0])),$((ORIGIN_Y + FIELD_PROBE[1]))}] %[pixel:p{$((ORIGIN_X + BLACK_PROBES[0])),$((ORIGIN_Y + BLACK_PROBES[1]))}] %[pixel:p{$((ORIGIN_X + BLACK_PROBES[2])),$((ORIGIN_Y + BLACK_PROBES[3]))}]" info:)
    read -r field black1 black2 <<<"$probes"
    if [ "$black1" != "srgb(0,0,0)" ] || [ "$black2" != "srgb(0,0,0)" ]; then
        echo play
    elif [ "$field" = "srgb(0,100,0)" ]; then
        echo name
    else
        echo title
    fi
}

# One key of play drawn from the seeded generator: mostly firing and steering, now and then a
# stop, a wave started over or a switch of screen mode.
PLAY_KEYS=(d d d d Up Down Left Right Up Down s F4 F4 F4)
random_play_key() {
    if [ $((RANDOM % 60)) -eq 0 ]; then
        echo F1
    else
        echo "${PLAY_KEYS[RANDOM % ${#PLAY_KEYS[@]}]}"
    fi
}

# AddressSanitizer holds freed memory back to catch late uses of it, and SDL's handling of every
# X key event frees and allocates a little: its quarantine would fill for the whole soak and
# look like growth. Without it the resident memory settles in the first minute, so growth after
# it means memory kept; overflows, undefined behaviour and leaks are still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0

rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$KIRO_PID/status"
}

prepare_journey
start_kiro
wait_title
key space

# gdb counts the world steps: it lets the breakpoint pass STEPS_WANTED times and stops the
# game at the next one, then leaves it running.
gdb -q -batch -p "$KIRO_PID" -ex 'set pagination off' -ex 'break pasoMundo' \
    -ex "ignore 1 $STEPS_WANTED" -ex 'info breakpoints' -ex continue -ex 'info breakpoints' -ex detach \
    >"$WORK/gdb.log" 2>&1 &
GDB_PID=$!
deadline=$((SECONDS + GDB_ATTACH))
until grep -q "ignore next $STEPS_WANTED hits" "$WORK/gdb.log"; do
    kill -0 "$GDB_PID" 2>/dev/null || fail "gdb could not count the world steps: $(cat "$WORK/gdb.log")"
    [ $SECONDS -lt $deadline ] || fail "gdb did not attach in $GDB_ATTACH s"
    sleep "$POLL"
done

RANDOM=$SEED
started=$SECONDS next_rss=$SECONDS
# The first game's end also settles memory: on SDL 1.2 over SDL 2 the title and name screens
# take a few hundred kB the first time they are shown. So when the first name entry is over and
# play is back, the baseline is read again.
baseline= highest=0 keys=0 names=0 shown=play rebase=
step "soak of $STEPS_WANTED world steps, seed $SEED"
while kill -0 "$GDB_PID" 2>/dev/null; do
    kiro_running || fail "kiro ended during the soak: $(tail -20 "$WORK/stderr")"
    [ $((SECONDS - started)) -lt "$STEPS_LIMIT" ] ||
        fail "$STEPS_WANTED world steps not reached in $STEPS_LIMIT s (keys of play: $keys, name entries: $names, last seen: $shown)"
    if [ $SECONDS -ge $next_rss ]; then
        rss=$(rss_kb)
        echo "rss $((SECONDS - started)) s: $rss kB"
        if { [ -z "$baseline" ] && [ $((SECONDS - started)) -ge $SETTLE ]; } || [ "$rebase" = now ]; then
            baseline=$rss highest=0 baseline_at=$((SECONDS - started))
            [ "$rebase" = now ] && rebase=done
        elif [ -n "$baseline" ] && [ "$rss" -gt "$highest" ]; then
            highest=$rss
        fi
        next_rss=$((SECONDS + RSS_EVERY))
    fi
    snap
    was=$shown shown=$(screen_kind)
    case $shown in
        name)
            if [ "$was" != name ]; then
                names=$((names + 1))
                echo "name entry $names at $((SECONDS - started)) s"
                [ -n "$rebase" ] || rebase=after
            fi
            key Return
            ;;
        title) key space ;;
        play)
            [ "$rebase" = after ] && [ -n "$baseline" ] && rebase=now
            key "$(random_play_key)"
            keys=$((keys + 1))
            ;;
    esac
    sleep "$POLL"
done
wait "$GDB_PID" || true
grep -q "already hit $((STEPS_WANTED + 1)) times" "$WORK/gdb.log" ||
    fail "gdb stopped before $STEPS_WANTED world steps: $(tail -5 "$WORK/gdb.log")"
elapsed=$((SECONDS - started))
step "$STEPS_WANTED world steps in $elapsed s; keys of play: $keys, name entries: $names"

kiro_running || fail "kiro ended at the end of the soak"
[ -n "$baseline" ] || fail "the soak was over before the memory baseline at $SETTLE s"
final=$(rss_kb)
[ "$final" -gt "$highest" ] && highest=$final
step "resident memory: $baseline kB after $baseline_at s, at most $highest kB after, $final kB at the end"
[ "$highest" -le $((baseline + RSS_TOLERANCE_KB)) ] ||
    fail "resident memory grew from $baseline kB to $highest kB"

# Escape ends play or the title screen at once, a countdown or a name entry after it.
for tries in 1 2 3; do
    key Escape
    deadline=$((SECONDS + ESCAPE_ANSWER))
    while kiro_running && [ $SECONDS -lt $deadline ]; do sleep "$POLL"; done
    kiro_running || break
done
wait_kiro_exit
# A sanitizer's report at exit ends the game with status 1, and says why on its standard error.
[ "$KIRO_STATUS" = 0 ] || tail -20 "$WORK/stderr" >&2
expect_kiro_status 0
expect_farewell_last
step "passed"
