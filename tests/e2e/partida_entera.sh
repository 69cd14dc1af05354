#!/usr/bin/env bash
# partida_entera.sh -- a whole game to game over, the name typed into the table, and a second run that reads it back
. "$(dirname "$0")/comun.sh"

NAME=ANA
GAME_OVER=240   # seconds a game of three lives may take, countdowns and deaths included

prepare_journey

step "first run, no maxi.pun"
start_kiro
wait_title
new_wave 0
start_game

# The ship stays at its start and fires until it scores; then the wave rams it, three times.
# Keys go only in play, so that none is left queued for the name field.
step "playing to game over"
deadline=$((SECONDS + GAME_OVER))
scored=
while :; do
    snap
    name_entry_shown "" && break
    [ $SECONDS -lt $deadline ] || fail "no game over after $GAME_OVER s"
    if [ -z "$scored" ]; then
        clear_layers
        layer_glyphs "$STATUS_X" "$STATUS_Y" "PUNTOS=0 "
        if ! layers_on_top; then
            scored=yes
            step "scored"
        elif ! paused; then
            key d
        fi
    fi
    pause
done

step "typing the name"
type_name "$NAME"
wait_for "$WAIT_SCREEN" "maxi.pun" test -s "$GAME_DIR/maxi.pun"
[ "$(stat -c %s "$GAME_DIR/maxi.pun")" -eq 68 ] || fail "maxi.pun is not 68 bytes"
read -ra bytes < <(od -An -v -tu1 -w68 "$GAME_DIR/maxi.pun")
score=$((bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24))
[ "$score" -gt 0 ] || fail "the game ended with score $score"
step "score $score"
expected=()
for ((i = 0; i < 68; i++)); do expected[i]=0; done
expected[0]=$((score & 255)) expected[1]=$((score >> 8 & 255))
expected[2]=$((score >> 16 & 255)) expected[3]=$((score >> 24 & 255))
for ((r = 0; r < ${#NAME}; r++)); do
    expected[20 + 6 * r]=$(printf '%d' "'${NAME:r:1}")
done
[ "${bytes[*]}" = "${expected[*]}" ] || fail "maxi.pun holds ${bytes[*]}, expected ${expected[*]}"

TABLE=("$score $NAME" "0 " "0 " "0 " "0 ")
wait_title
leave_title key Escape
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
cp "$GAME_DIR/maxi.pun" "$WORK/saved.pun"

step "second run reads the table"
start_kiro
wait_title
leave_title key Escape
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${FAREWELL}"
cmp -s "$GAME_DIR/maxi.pun" "$WORK/saved.pun" || fail "a run without a new score changed maxi.pun"
step "passed"
