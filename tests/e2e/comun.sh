# comun.sh -- what the end-to-end journeys share beside tests/base.sh: kiro in a scratch folder, keys, screenshots compared with frames built from the game's own pictures
# Sourced by each journey, whose first argument is the build folder (kiro, its run-time files and tests/e2e's helpers).

set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../base.sh"

BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
KIRO=$BUILD/kiro
HELPERS=$BUILD/tests/e2e
ARTIFACTS=$HELPERS/artifacts/$SCRIPT   # last screenshot and outputs of a failed journey

# The X screen is larger than the game so that full screen (the game centred on black) shows.
ROOT_W=800 ROOT_H=600
GAME_W=640 GAME_H=480
FULL_X=$(((ROOT_W - GAME_W) / 2)) FULL_Y=$(((ROOT_H - GAME_H) / 2))
POINTER_X=320 POINTER_Y=240   # inside the game in both modes; without a window manager focus follows it

# Waits, in seconds: each is a limit for something awaited, never a pace.
WAIT_X=20 WAIT_WINDOW=60 WAIT_SCREEN=30 WAIT_EXIT=30
POLL=0.1

# Colours of the game's TrueType text and of the name field.
RED="255 0 0" YELLOW="255 255 0" PINK="255 0 100" GREEN="0 255 0" WHITE="255 255 255"
FIELD="0 100 0"
FONT_SIZE=20
KEY_COLOUR='#00FFFF'   # the pictures' colour key

GAME_DIR=$WORK/juego   # links to the build's run-time files, and whatever maxi.pun a journey puts there
SNAP=$WORK/snap.ppm
mkdir -p "$GAME_DIR"
COMPOSITOR_PID= KIRO_PID= KIRO_STATUS=
KIRO_END_SIGNAL=TERM   # what ends a game still running when the journey ends
AUDIO_DRIVER=dummy   # SDL's sound driver for the game; a journey that listens sets its own, empty for none
ALSO_END=()          # other processes a journey starts, ended with the game and the X server
ALSO_KEEP=()         # files of WORK a failed journey leaves behind beside its screenshot
ORIGIN_X=0 ORIGIN_Y=0   # where the game's top-left corner is on the X screen

# Whatever happened, the game and its display servers go, and a failure leaves what it saw behind.
end_journey() {
    local f
    release_game
    [ -n "$KIRO_PID" ] && kill "-$KIRO_END_SIGNAL" "$KIRO_PID" 2>/dev/null
    [ -n "$COMPOSITOR_PID" ] && kill "$COMPOSITOR_PID" 2>/dev/null
    if [ ${#ALSO_END[@]} -gt 0 ]; then kill "${ALSO_END[@]}" 2>/dev/null; wait "${ALSO_END[@]}" 2>/dev/null; fi
    if [ "$EXIT_STATUS" -ne 0 ] && [ "$EXIT_STATUS" -ne "$SKIPPED" ]; then
        mkdir -p "$ARTIFACTS"
        [ -s "$SNAP" ] && convert "$SNAP" "$ARTIFACTS/last.png"
        for f in stdout stderr expected.ppm xvfb.log compositor.log "${ALSO_KEEP[@]}"; do
            [ -e "$WORK/$f" ] && cp -f "$WORK/$f" "$ARTIFACTS/"
        done
        echo "$SCRIPT: FAILED; last screenshot and outputs in $ARTIFACTS" >&2
    fi
}
at_exit end_journey

step() {
    echo "[$SCRIPT $(date +%T)] $*"
}

# ---------------------------------------------------------------------------------------------
# X server and game

# prepare_journey: the journey's X server, black behind the game, the game's folder and the
# pictures its frames are built from.
prepare_journey() {
    X_SCREEN=${ROOT_W}x${ROOT_H}x24 start_x -br
    link_runtime_files "$BUILD" "$GAME_DIR"
    prepare_pictures
}

# The launcher sets these where the player set neither and the X server offers none of DRI3,
# DRI2 and NV-GLX, as on Xvfb: so the journeys play the game as a player gets it there. A
# journey that looks at SDL's own default empties the list.
PRESENTATION=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)

# as_launched: PRESENTATION in the environment of the game about to start, as the launcher would.
as_launched() {
    if [ ${#PRESENTATION[@]} -gt 0 ] && [ -n "${DISPLAY:-}" ] &&
        [ -z "${SDL_RENDER_DRIVER+set}${SDL_FRAMEBUFFER_ACCELERATION+set}" ]; then
        export "${PRESENTATION[@]}"
    fi
}

# audio_as_asked: AUDIO_DRIVER in the environment of the game about to start; none at all when
# it is empty, so that SDL, or the launcher, chooses.
audio_as_asked() {
    if [ -n "$AUDIO_DRIVER" ]; then export SDL_AUDIODRIVER=$AUDIO_DRIVER; else unset SDL_AUDIODRIVER; fi
}

start_kiro() {
    rm -f "$WORK/stdout" "$WORK/stderr"
    GAME_HELD= RAN_FROM=("$(now_ms)") RAN_TO=()
    # Where Mesa still draws each frame in software (the layer's default, SDL 3 whatever it is
    # asked) it does so on as many threads as there are processors; on the game's own thread
    # instead (the same pixels), a journey keeps to the two processors ctest gives it and several
    # journeys do not crowd each other off the machine.
    (cd "$GAME_DIR" && as_launched && audio_as_asked &&
        LP_NUM_THREADS=0 exec "$KIRO" >"$WORK/stdout" 2>"$WORK/stderr") &
    KIRO_PID=$!
    KIRO_STATUS=
    local deadline=$((SECONDS + WAIT_WINDOW))
    until kiro_window >/dev/null 2>&1; do
        if ! kiro_running; then
            wait_kiro_exit
            fail "kiro ended with status $KIRO_STATUS before opening its window: $(cat "$WORK/stdout" "$WORK/stderr")"
        fi
        [ $SECONDS -lt $deadline ] || fail "no kiro window after ${WAIT_WINDOW} s"
        sleep "$POLL"
    done
    window_origin
    point_at_game
}

point_at_game() {
    xdotool mousemove "$POINTER_X" "$POINTER_Y"
}

kiro_window() {
    xdotool search --class kiro | head -1
}

# Without a window manager the window's place is the SDL implementation's choice: the classic
# SDL 1.2 opens it at the screen's corner, SDL 1.2 over SDL 2 in its centre.
window_origin() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$(kiro_window)") || fail "kiro's window has gone"
    ORIGIN_X=$(sed -n 's/^X=//p' <<<"$geometry") ORIGIN_Y=$(sed -n 's/^Y=//p' <<<"$geometry")
}

kiro_running() {
    kill -0 "$KIRO_PID" 2>/dev/null
}

# Waits for kiro to end and keeps its exit status in KIRO_STATUS.
wait_kiro_exit() {
    local deadline=$((SECONDS + ${1:-$WAIT_EXIT}))
    release_game
    while kiro_running; do
        [ $SECONDS -lt $deadline ] || fail "kiro still running ${1:-$WAIT_EXIT} s after it was asked to end"
        sleep "$POLL"
    done
    KIRO_STATUS=0
    wait "$KIRO_PID" || KIRO_STATUS=$?
    KIRO_PID=
}

# Keys go through XTEST, as from a keyboard: SDL ignores events sent to a window.
key() {
    xdotool key "$@"
}

expect_kiro_status() {  # expected
    [ "$KIRO_STATUS" = "$1" ] || fail "exit status $KIRO_STATUS, expected $1"
}

# What the game prints: the depth line and the mixer's answer at start-up; the farewell with the
# title line, which ends in a line end of its own, last of all.
STARTUP_OUTPUT=$'Profundidad bit=32  byte=4\nOK MIX\n'
NO_TABLE='ERROR en maxi.pun/n'   # printed without a line end
FAREWELL=$'Fin_KIRO_2023_ kiro-dev@example.org\n\n'

expect_farewell_last() {
    [[ $(cat "$WORK/stdout"; echo x) == *"$FAREWELL"x ]] || fail "the farewell is not the last of the output"
}

# The whole standard output of the run, byte for byte.
expect_stdout() {
    local expected=$1 got
    got=$(cat "$WORK/stdout"; echo x)
    got=${got%x}
    [ "$got" = "$expected" ] || fail "standard output was:
$(od -c "$WORK/stdout")
expected:
$(printf '%s' "$expected" | od -c)"
}

# ---------------------------------------------------------------------------------------------
# Screenshots and what is on them

# The game stands still (SIGSTOP) from each screenshot until the journey waits again, so that
# between two looks it runs for one wait of POLL, however long looking takes on a busy machine:
# no second of a countdown and no pause goes by unseen, and a wave comes no nearer the ship in a
# look than in a POLL. Its delays (SDL_Delay) still count the time it is held; its world steps
# come at most one at once after a hold, then one a STEP_MS. A journey that listens empties
# HOLD: the sound plays on by the server's clock.
HOLD=yes
GAME_HELD=
RAN_FROM=() RAN_TO=()   # the spans the game ran in (ms since the epoch), the last one open while it runs

hold_game() {
    [ -n "$HOLD" ] && [ -n "$KIRO_PID" ] && [ -z "$GAME_HELD" ] || return 0
    kill -STOP "$KIRO_PID" 2>/dev/null || return 0
    GAME_HELD=yes
    RAN_TO+=("$(now_ms)")
}

release_game() {
    [ -n "$GAME_HELD" ] || return 0
    RAN_FROM+=("$(now_ms)")
    GAME_HELD=
    kill -CONT "$KIRO_PID" 2>/dev/null || true
}

# pause: the journey waits a POLL, the game running meanwhile.
pause() {
    release_game
    sleep "$POLL"
}

# game_ran SINCE_MS UNTIL_MS: RAN_MS, how long the game ran between the two, RAN_SPANS in how many
# spans, and RAN_STEPS the most world steps it can have taken meanwhile.
game_ran() {
    local since=$1 until=$2 i from to
    RAN_MS=0 RAN_SPANS=0 RAN_STEPS=0
    for i in "${!RAN_FROM[@]}"; do
        from=${RAN_FROM[i]} to=${RAN_TO[i]:-$until}
        [ "$from" -ge "$since" ] || from=$since
        [ "$to" -le "$until" ] || to=$until
        [ "$to" -ge "$from" ] || continue
        RAN_MS=$((RAN_MS + to - from)) RAN_SPANS=$((RAN_SPANS + 1))
        RAN_STEPS=$((RAN_STEPS + (to - from) / STEP_MS + 1))
    done
}

# SNAP_START_MS and SNAP_END_MS bound the moment the screenshot shows; PREV_SNAP_START_MS is
# when the one before it began.
SNAP_START_MS=0
snap() {
    hold_game
    PREV_SNAP_START_MS=$SNAP_START_MS
    SNAP_START_MS=$(now_ms)
    screenshot "$SNAP"
    SNAP_END_MS=$(now_ms)
}

# screenshot FILE: the whole screen as a PPM picture.
screenshot() {
    import -window root -depth 8 "$1"
}

# wait_for TIMEOUT WHAT COMMAND...: screenshots until COMMAND finds what it looks for on one.
wait_for() {
    local timeout=$1 what=$2
    shift 2
    local deadline=$((SECONDS + timeout))
    while :; do
        snap
        "$@" && return 0
        [ $SECONDS -lt $deadline ] || fail "no $what after $timeout s"
        pause
    done
}

# A frame is described as layers put one over the other, as the game draws them, on a black
# or background base; frame_is compares it with the game's area of the last screenshot.
LAYERS=()
SHEET=$WORK/sheet.miff
BACKGROUND=$WORK/fondo.ppm

prepare_pictures() {
    convert "$BUILD/nave.png" -transparent "$KEY_COLOUR" "$SHEET"
    convert "$BUILD/nave0.jpg" -crop "${GAME_W}x${GAME_H}+0+0" +repage "$BACKGROUND"
}

clear_layers() {
    LAYERS=()
}

# layer_cell SX SY W H X Y: a cell of the sprite sheet at (X, Y).
layer_cell() {
    LAYERS+=(\( mpr:hoja -crop "${3}x${4}+${1}+${2}" +repage \) -geometry "+${5}+${6}" -composite)
}

# layer_glyphs X Y TEXT: bitmap text from the sheet's glyph grid of 16x16 cells.
layer_glyphs() {
    local x=$1 y=$2 text=$3 i code
    for ((i = 0; i < ${#text}; i++)); do
        code=$(printf '%d' "'${text:i:1}")
        layer_cell $((code % 16 * 16)) $((code / 16 * 16)) 16 16 $((x + 16 * i)) "$y"
    done
}

# layer_text R G B X Y TEXT: TrueType text rendered as the game renders it, once per colour and text.
declare -A TEXT_PICTURES=()
layer_text() {
    local picture=${TEXT_PICTURES["$1 $2 $3 $6"]:-}
    if [ -z "$picture" ]; then
        picture=$WORK/texto${#TEXT_PICTURES[@]}.miff
        "$HELPERS/rotulo" "$BUILD/letra.ttf" "$FONT_SIZE" "$1" "$2" "$3" "$6" "$WORK/texto.bmp"
        convert "$WORK/texto.bmp" -transparent "$KEY_COLOUR" "$picture"
        TEXT_PICTURES["$1 $2 $3 $6"]=$picture
    fi
    LAYERS+=("$picture" -geometry "+${4}+${5}" -composite)
}

# layer_bar R G B X1 Y1 X2 Y2: a filled rectangle, both corners included.
layer_bar() {
    LAYERS+=(-fill "rgb($1,$2,$3)" -draw "rectangle $4,$5,$6,$7")
}

# frame_is BASE [HEIGHT]: true when the top HEIGHT rows of the game (all by default) are exactly
# BASE ("black" or "background") with LAYERS over it.
frame_is() {
    local base=$1 height=${2:-$GAME_H} from
    case $base in
        black) from=(-size "${GAME_W}x${GAME_H}" xc:black) ;;
        background) from=("$BACKGROUND") ;;
    esac
    alike "${from[@]}" "${LAYERS[@]}" -crop "${GAME_W}x${height}+0+0" +repage \
        \( "$SNAP" -crop "${GAME_W}x${height}+${ORIGIN_X}+${ORIGIN_Y}" +repage \)
}

# layers_on_top: true when LAYERS put over the last screenshot change none of its pixels, that
# is, they are all drawn there already.
layers_on_top() {
    alike \( "$SNAP" -crop "${GAME_W}x${GAME_H}+${ORIGIN_X}+${ORIGIN_Y}" +repage -write mpr:juego \) \
        "${LAYERS[@]}" mpr:juego
}

# alike IMAGE_OPERATIONS...: true when they leave two images with no pixel apart; the
# first, what was expected, is kept for a failure's report.
alike() {
    local most
    most=$(convert \( "$SHEET" -write mpr:hoja +delete \) "$@" \
        \( -clone 0 -write "$WORK/expected.ppm" +delete \) -compose difference -composite -format '%[max]' info:)
    [ "$most" = 0 ]
}

# ---------------------------------------------------------------------------------------------
# The screens of the game

# Places of the high-score table as "SCORE NAME" lines, best first; an empty name is "".
TABLE=("0 " "0 " "0 " "0 " "0 ")

# layers_title: the title screen, once all of it is drawn, with TABLE.
layers_title() {
    local i r score name
    clear_layers
    layer_text $RED 180 80 "MAXIMAS PUNTUACIONES"
    layer_text $RED 180 96 "--------------------"
    for i in 0 1 2 3 4; do
        score=${TABLE[i]%% *} name=${TABLE[i]#* }
        for ((r = 0; r < ${#name}; r++)); do
            layer_text $YELLOW $((200 + 16 * r)) $((160 + 16 * i)) "${name:r:1}"
        done
        layer_text $YELLOW 358 $((160 + 16 * i)) "$score"
    done
    layer_text $PINK 160 360 "F1-Full_screen  D-Shooting "
    layer_text $GREEN 170 410 "Press any key   ESC(Exit)"
}

# The bars that clear these screens leave the bottom row as it was.
title_shown() {
    layers_title
    frame_is black $((GAME_H - 1))
}

wait_title() {
    wait_for "$WAIT_SCREEN" "title screen with the table ${TABLE[*]}" title_shown
}

# start_game [KEY...]: a key that play ignores starts a game; the title's key wait drops releases
# that come while it starts up, so the key is sent again until the countdown shows. KEYs sent
# with it wait through the countdown and come first in play (no event is read meanwhile).
COUNTDOWN_STARTS=5
start_game() {
    local tries
    for tries in 1 2 3; do
        key space "$@"
        local deadline=$((SECONDS + WAIT_SCREEN / 3))
        while [ $SECONDS -lt $deadline ]; do
            snap
            countdown_begun && return 0
            pause
        done
    done
    fail "no countdown after a key on the title screen"
}

# Held, the game cannot leave the countdown's first second between two looks; running on, any of
# its seconds shows that it has begun.
countdown_begun() {
    if [ -n "$HOLD" ]; then countdown_shown $COUNTDOWN_STARTS; else countdown_dashes; fi
}

# leave_title COMMAND...: ends the game from the title screen with COMMAND (Escape, a close
# request), sent again while the title's key wait is still dropping what came before it.
TITLE_ANSWER=3   # seconds the title screen may take to end the game
leave_title() {
    local tries deadline
    release_game
    for tries in 1 2 3 4 5; do
        "$@"
        deadline=$((SECONDS + TITLE_ANSWER))
        while kiro_running && [ $SECONDS -lt $deadline ]; do sleep "$POLL"; done
        kiro_running || break
    done
    wait_kiro_exit
}

# The window goes at SDL's shut-down, a moment before the process ends.
close_window() {
    local window
    window=$(kiro_window) || return 0
    "$HELPERS/cerrar" "$window" || ! xdotool search --class kiro >/dev/null
}

# ---------------------------------------------------------------------------------------------
# The playfield, predicted from the game's rules and its unseeded random numbers

SHIP_START_X=10 SHIP_START_Y=220
STATUS_X=50 STATUS_Y=460
COUNT_X=290 COUNT_Y=240
ENEMY_CELL_X=(0 24 48 72)   # by kind; all on sheet row 324, 24x24
SHIP_CELL_X=(0 48)          # first and second frame, on sheet row 348, 48x24

mapfile -t RANDOM_NUMBERS < <("$HELPERS/azar" 4000)
NEXT_RANDOM=0

draw_random() {
    R=${RANDOM_NUMBERS[NEXT_RANDOM]}
    NEXT_RANDOM=$((NEXT_RANDOM + 1))
}

# The wave's fourteen enemies: E_X, E_Y, E_VEL, E_IY, E_KIND.
new_wave() {
    local level=$1 i
    for ((i = 0; i < 14; i++)); do
        E_KIND[i]=$((i < 7 ? 1 : 2))
        E_X[i]=$((i < 7 ? 590 : 510))
        E_Y[i]=$((64 * (i % 7) + 20))
        draw_random; E_VEL[i]=$((R % 10 + level + 4))
        draw_random; E_IY[i]=$((R % 7))
    done
    for i in 7 13; do
        E_KIND[i]=3
        E_VEL[i]=$((E_VEL[i] + 3))
    done
}

# One world step of enemies that nothing has hit.
move_wave() {
    local i
    for ((i = 0; i < 14; i++)); do
        E_X[i]=$((E_X[i] - E_VEL[i]))
        E_Y[i]=$((E_Y[i] + E_IY[i]))
        if [ "${E_KIND[i]}" -eq 3 ] && { [ "${E_Y[i]}" -gt 460 ] || [ "${E_Y[i]}" -lt 0 ]; }; then
            E_IY[i]=$((-E_IY[i]))
        fi
        if [ "${E_X[i]}" -lt -50 ] || [ "${E_Y[i]}" -lt -50 ] || [ "${E_Y[i]}" -gt 520 ]; then
            E_X[i]=700
            draw_random; E_Y[i]=$((R % 480))
            draw_random; E_VEL[i]=$((R % 10 + 4))
            draw_random; E_IY[i]=$((R % 5))
            draw_random; [ $((R % 2)) -eq 1 ] && E_IY[i]=$((-E_IY[i]))
        fi
    done
    return 0
}

# True when some enemy of the model touches a ship at (X, Y): the model then no longer holds.
wave_rams() {
    local x=$1 y=$2 i
    for ((i = 0; i < 14; i++)); do
        if [ $((E_Y[i] + 21)) -ge "$y" ] && [ "${E_Y[i]}" -le $((y + 21)) ] &&
            [ $((E_X[i] + 20)) -ge "$x" ] && [ "${E_X[i]}" -le $((x + 45)) ]; then
            return 0
        fi
    done
    return 1
}

layer_wave() {
    local i
    for ((i = 0; i < 14; i++)); do
        layer_cell "${ENEMY_CELL_X[E_KIND[i]]}" 324 24 24 "${E_X[i]}" "${E_Y[i]}"
    done
}

layer_ship() {
    layer_cell "${SHIP_CELL_X[$1]}" 348 48 24 "$2" "$3"
}

STATUS_LINE="PUNTOS=0    VIDAS=3    NIVEL=0"

# layers_playfield SHIP_FRAME: background, the ship at its start, the model's wave, the status line.
layers_playfield() {
    clear_layers
    layer_ship "$1" "$SHIP_START_X" "$SHIP_START_Y"
    layer_wave
    layer_glyphs "$STATUS_X" "$STATUS_Y" "$STATUS_LINE"
}

# countdown_shown N: the countdown at N over the model's standing wave, the ship drawn once a
# second; DRAWS counts the frames before the countdown.
countdown_shown() {
    layers_playfield "$(ship_frame $((DRAWS + 6 - $1)))"
    layer_glyphs "$COUNT_X" "$COUNT_Y" "--$1--"
    frame_is background
}

wait_countdown() {
    wait_for "$WAIT_SCREEN" "countdown --$1-- over the standing wave" countdown_shown "$1"
}

# After the last second of the countdown play begins, with the wave where the countdown showed it.
wait_countdown_end() {
    wait_countdown 1
    DRAWS=$((DRAWS + 5))
    # The last second began after the screenshot before the one that showed it.
    MODEL_MS=$((PREV_SNAP_START_MS + 1000)) SEEN_MS=$((SNAP_START_MS + 1000))
}

# DRAWS counts the playfield frames drawn since the start of the run: the ship changes picture
# at each, its first picture on odd counts. The model's state was first shown after MODEL_MS
# and was seen about SEEN_MS.
DRAWS=0 MODEL_MS=0 SEEN_MS=0
STEP_MS=51         # the least time between two world steps
STEP_GUESS_MS=56   # about the usual time: the play loop looks every 10 ms

ship_frame() {
    echo $(($1 % 2 == 1 ? 0 : 1))
}

# The ship's pictures possible K frames on; DRAWS is -1 when how many were drawn is not known.
ship_frames_after() {
    if [ "$DRAWS" -eq -1 ]; then echo 0 1; else ship_frame $((DRAWS + $1)); fi
}

# find_steps: on the last screenshot, the world steps the model's wave has moved since its state
# was last seen, with the ship parked at its start and no shot in flight; moves the model there.
# The candidates are tried from the number the time since suggests outwards; a frame drawn again
# without a step (F1) is 0 steps.
find_steps() {
    local k most guess frame
    game_ran "$MODEL_MS" "$SNAP_END_MS"
    most=$RAN_STEPS
    # About one step a STEP_GUESS_MS of running, and one as each span begins after a hold.
    game_ran "$SEEN_MS" $(((SNAP_START_MS + SNAP_END_MS) / 2))
    guess=$((RAN_MS / STEP_GUESS_MS + (RAN_SPANS > 1 ? RAN_SPANS - 1 : 0)))
    local states=() numbers=()
    save_wave
    for ((k = 0; k <= most; k++)); do
        [ $k -gt 0 ] && move_wave
        wave_rams "$SHIP_START_X" "$SHIP_START_Y" && break
        states[k]="${E_X[*]};${E_Y[*]};${E_VEL[*]};${E_IY[*]};${E_KIND[*]}"
        numbers[k]=$NEXT_RANDOM
    done
    most=$((${#states[@]} - 1))
    local d
    for ((d = 0; d <= most; d++)); do
        for k in $((guess + d)) $((guess - d - 1)); do
            [ $k -ge 0 ] && [ $k -le $most ] || continue
            load_state "${states[k]}"
            for frame in $(ship_frames_after $k); do
                layers_playfield "$frame"
                if frame_is background; then
                    NEXT_RANDOM=${numbers[k]}
                    DRAWS=$((DRAWS == -1 ? (frame == 0 ? 1 : 0) : DRAWS + k)) STEPS=$k
                    MODEL_MS=$((MODEL_MS + k * STEP_MS)) SEEN_MS=$(((SNAP_START_MS + SNAP_END_MS) / 2))
                    return 0
                fi
            done
        done
    done
    restore_wave
    return 1
}

load_state() {
    local xs ys vels iys kinds
    IFS=';' read -r xs ys vels iys kinds <<<"$1"
    read -ra E_X <<<"$xs"
    read -ra E_Y <<<"$ys"
    read -ra E_VEL <<<"$vels"
    read -ra E_IY <<<"$iys"
    read -ra E_KIND <<<"$kinds"
}

save_wave() {
    SAVED="${E_X[*]};${E_Y[*]};${E_VEL[*]};${E_IY[*]};${E_KIND[*]}"
    SAVED_RANDOM=$NEXT_RANDOM
}

restore_wave() {
    load_state "$SAVED"
    NEXT_RANDOM=$SAVED_RANDOM
}

# ---------------------------------------------------------------------------------------------
# Play as seen from outside, and the name entry after a game

countdown_dashes() {
    clear_layers
    layer_glyphs "$COUNT_X" "$COUNT_Y" "--"
    layer_glyphs $((COUNT_X + 48)) "$COUNT_Y" "--"
    layers_on_top
}

ship_in_pieces() {
    local x
    for x in 96 144; do
        clear_layers
        layer_cell "$x" 348 48 24 "$SHIP_START_X" "$SHIP_START_Y"
        layers_on_top && return 0
    done
    return 1
}

# The countdown's dashes or the ship in pieces at its start: the game is in a pause of its own.
paused() {
    countdown_dashes || ship_in_pieces
}

# name_entry_shown TEXT: the screen that asks a player with a new high score for a name.
name_entry_shown() {
    clear_layers
    layer_text $YELLOW 20 80 "ESTAS ENTRE LOS CINCO PRIMEROS ESCRIBE TU NOMBRE"
    layer_bar $FIELD 260 120 360 139
    [ -n "$1" ] && layer_text $WHITE 260 120 "$1"
    frame_is black $((GAME_H - 1))
}

# type_name NAME: types it into the field; each key waits for the field to show it, and the
# first is sent again while the field still drops keys left over from the game.
FIELD_ANSWER_MS=3000   # of the game's running, for the field to show a key
type_name() {
    local name=$1 typed= i sent
    wait_for "$WAIT_SCREEN" "empty name field" name_entry_shown ""
    for ((i = 0; i < ${#name}; i++)); do
        local tries=$((i == 0 ? 5 : 1))
        while :; do
            key "${name:i:1}"
            sent=$(now_ms)
            while :; do
                snap
                name_entry_shown "${typed}${name:i:1}" && break 2
                game_ran "$sent" "$SNAP_START_MS"
                [ "$RAN_MS" -lt "$FIELD_ANSWER_MS" ] || break
                pause
            done
            tries=$((tries - 1))
            [ $tries -gt 0 ] || fail "the name field does not show \"${typed}${name:i:1}\""
        done
        typed=$typed${name:i:1}
    done
    key Return
}

# find_restarted_wave SENT_MS: on the last screenshot, a fresh wave set up by F4, sent at SENT_MS,
# and moved some steps since; its random numbers come after those of the re-entries the old
# wave made until then. The model becomes that wave.
find_restarted_wave() {
    local sent=$1 offsets=() k most
    game_ran "$MODEL_MS" "$SNAP_END_MS"
    most=$RAN_STEPS
    # find_steps saves the candidate waves over SAVED, so the old wave is kept here.
    save_wave
    local old_wave=$SAVED old_random=$SAVED_RANDOM
    offsets=("$NEXT_RANDOM")
    for ((k = 1; k <= most; k++)); do
        move_wave
        [ "$NEXT_RANDOM" -ne "${offsets[-1]}" ] && offsets+=("$NEXT_RANDOM")
    done
    local old_draws=$DRAWS old_model=$MODEL_MS old_seen=$SEEN_MS offset
    for offset in "${offsets[@]}"; do
        NEXT_RANDOM=$offset
        new_wave 0
        DRAWS=-1 MODEL_MS=$sent SEEN_MS=$sent
        find_steps && return 0
    done
    load_state "$old_wave"
    NEXT_RANDOM=$old_random
    DRAWS=$old_draws MODEL_MS=$old_model SEEN_MS=$old_seen
    return 1
}

# Nothing but black on the X screen around the game.
outside_black() {
    outside_only '#000000'
}

# outside_only COLOUR: nothing but COLOUR, as #RRGGBB, on the screen around the game.
outside_only() {
    local colours
    colours=$(convert "$SNAP" -fill "$1" \
        -draw "rectangle $ORIGIN_X,$ORIGIN_Y,$((ORIGIN_X + GAME_W - 1)),$((ORIGIN_Y + GAME_H - 1))" \
        -format %c histogram:info:-)
    [ "$(wc -l <<<"$colours")" -eq 1 ] && [[ $colours == *"$1"* ]]
}

# full_screen_origin: the game is centred on the screen, once the screen shows it there.
full_screen_origin() {
    ORIGIN_X=$FULL_X ORIGIN_Y=$FULL_Y
}

# in_window CHECK...: CHECK with the game where its window is at this look. The window moves when
# the game has read F1, which on a busy machine comes after the first looks.
in_window() {
    window_origin
    "$@"
}
