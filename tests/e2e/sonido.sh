#!/usr/bin/env bash
# sonido.sh -- sound as players hear it: the game through a real sound server to a sink of its own, whose output is recorded and checked against the game's sounds and for its level
# Usage: sonido.sh BUILD_DIR SERVER [lanzador]   SERVER is pulseaudio, or pipewire with WirePlumber and
#   pipewire-pulse; with lanzador the game goes through the launcher, which chooses the sound path
#   where nothing is set, as for a player who set nothing
#   KIRO_AUDIO_DRIVER sets SDL_AUDIODRIVER for the game started alone (pulse; empty for none)
#   KIRO_SINK="format=float32le rate=48000" measures on another sink than PulseAudio's default
#   16-bit one; KIRO_PLAY_SECONDS=60 plays on that long, firing and steering, and only measures.
. "$(dirname "$0")/comun.sh"
HOLD=   # the game plays on while the journey looks, its sound by the server's clock

SERVER=${2:?usage: $0 BUILD_DIR pulseaudio|pipewire [lanzador]}
THROUGH=${3:-}
SINK=kiro
SINK_SPEC=${KIRO_SINK:-format=s16le rate=44100}
PLAY_SECONDS=${KIRO_PLAY_SECONDS:-0}
WAIT_SERVER=20
BEEPS=5          # the countdown's
HELD=10          # presses of fire through the countdown: more than the mixer's eight channels
BURST=8          # shots that start on one sample when play resumes, one on each channel
PRESSES=8        # of fire in play, each once the one before it is heard
WAIT_SOUND=10    # seconds for a sound to be heard: a bound for one that never comes, not a pace

# The server and its clients keep to a folder of the journey's: nothing of a user's session or
# of another journey's server is reached, as root in a chroot too.
export XDG_RUNTIME_DIR=$WORK/run HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
ALSO_KEEP=(recording.raw times parecord.log pulseaudio.log dbus.log pipewire.log wireplumber.log pipewire-pulse.log)

# serve NAME COMMAND...: one of the server's processes, in the background, its output kept.
serve() {
    local name=$1
    shift
    "$@" >"$WORK/$name.log" 2>&1 &
    ALSO_END+=($!)
}

# Nothing but the sink is made: no sound card is opened, not even where the machine has one.
# A measuring run logs at debug level, where PulseAudio names each client's underrun.
start_pulseaudio() {
    local level=()
    [ "$PLAY_SECONDS" -eq 0 ] || level=(--log-level=debug)
    serve pulseaudio pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
        --realtime=no --high-priority=no --log-target=stderr "${level[@]}" \
        -L "module-native-protocol-unix auth-anonymous=1"
}

# WirePlumber wants a session bus; the journey's is its own too.
start_pipewire() {
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    serve dbus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    # WirePlumber 0.4 is set up in Lua, 0.5 in a format of its own.
    local config=$XDG_CONFIG_HOME/wireplumber
    if [ -d /usr/share/wireplumber/main.lua.d ]; then
        mkdir -p "$config/main.lua.d" "$config/bluetooth.lua.d"
        printf '%s_monitor.enabled = false\n' alsa v4l2 libcamera >"$config/main.lua.d/51-kiro.lua"
        # Its Bluetooth monitor watches logind's seats, and WirePlumber stops where there are
        # none, as on a system without systemd or in a chroot.
        echo 'bluez_monitor.enabled = false' >"$config/bluetooth.lua.d/51-kiro.lua"
    else
        mkdir -p "$config/wireplumber.conf.d"
        printf 'wireplumber.profiles = { main = { %s } }\n' \
            'monitor.alsa = disabled, monitor.alsa-midi = disabled, monitor.bluez = disabled, monitor.v4l2 = disabled, monitor.libcamera = disabled' \
            >"$config/wireplumber.conf.d/51-kiro.conf"
    fi
    serve pipewire pipewire
    # The others give up at once when PipeWire is not there yet.
    wait_server [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || return 0
    serve wireplumber wireplumber
    serve pipewire-pulse pipewire-pulse
}

server_answers() {
    pactl info >/dev/null 2>&1
}

# True while every process of the server runs.
server_running() {
    local pid
    for pid in "${ALSO_END[@]}"; do kill -0 "$pid" 2>/dev/null || return 1; done
}

# wait_server COMMAND...: true once the command is, false if the server ends or WAIT_SERVER
# passes first.
wait_server() {
    local deadline=$((SECONDS + WAIT_SERVER))
    until "$@"; do
        server_running && [ $SECONDS -lt $deadline ] || return 1
        sleep "$POLL"
    done
}

# pipewire-pulse answers before WirePlumber has made the metadata a default sink is kept in
# ("Not supported" until then), and the sink is the default only once WirePlumber's policy,
# which also links the streams to it, has taken it.
sink_is_default() {
    pactl set-default-sink $SINK 2>/dev/null && [ "$(pactl get-default-sink)" = $SINK ]
}

# underruns: what the server counted of the game's stream running dry: PulseAudio's log, or
# PipeWire's count of each node's errors (pw-top's ninth column, ERR; Debian 12's pw-top has
# no batch mode to read it with).
underruns() {
    case $SERVER in
        pulseaudio) echo "underruns: $(grep -c 'Underrun on' "$WORK/pulseaudio.log") in PulseAudio's log" ;;
        pipewire)
            if pw-top --help 2>&1 | grep -q -- --batch-mode; then
                pw-top -b -n 2 2>/dev/null | awk '$NF != "NAME" && $1 ~ /^[RIS]$/ { e[$NF] = $9 }
                    END { for (n in e) printf "underruns: %s for %s in pw-top\n", e[n], n }'
            else
                echo "underruns: not counted, this pw-top has no batch mode"
            fi ;;
    esac
}

step "$SERVER with a sink of its own"
case $SERVER in
    pulseaudio) needed=(pulseaudio pactl parecord) ;;
    pipewire) needed=(dbus-daemon pipewire wireplumber pipewire-pulse pactl parecord) ;;
    *) fail "no such sound server: $SERVER" ;;
esac
for c in "${needed[@]}"; do
    command -v "$c" >/dev/null || skip "$c is not installed, so no $SERVER can start here"
done
"start_$SERVER"
wait_server server_answers || skip "$SERVER did not start: $(tail -n 3 "$WORK"/*.log)"
# shellcheck disable=SC2086 # the sink's settings are words of their own
pactl load-module module-null-sink sink_name=$SINK $SINK_SPEC >/dev/null || fail "$SERVER made no sink"
case $SINK_SPEC in
    *float32le*) SINK_FORMAT=float32le ;;
    *) SINK_FORMAT=s16le ;;
esac
SINK_RATE=$(pactl list short sinks | awk -v sink=$SINK '$2 == sink { sub(/.*ch /, ""); print $1 + 0 }')
[[ $SINK_RATE =~ ^[0-9]+$ ]] || fail "$SERVER's sink has no rate: $(pactl list short sinks)"
wait_server sink_is_default && pactl set-sink-volume $SINK 100% ||
    fail "$SERVER did not take its sink as it is: $(pactl set-default-sink $SINK 2>&1; tail -n 3 "$WORK"/*.log)"

# The recording goes through a pipe, so that each frame's time is known when it comes.
SERVED=${#ALSO_END[@]}
mkfifo "$WORK/pipe"
"$HELPERS/oido" graba "$WORK/recording.raw" "$WORK/times" <"$WORK/pipe" &
TIMER=$!
ALSO_END+=($TIMER)
parecord --device=$SINK.monitor --raw --format=s16le --rate=22050 --channels=2 --latency-msec=20 \
    >"$WORK/pipe" 2>"$WORK/parecord.log" &
RECORDER=$!
ALSO_END+=($RECORDER)

# Every SDL 1.2 has SDL's pulse driver, and PipeWire speaks that protocol through pipewire-pulse.
prepare_journey
AUDIO_DRIVER=${KIRO_AUDIO_DRIVER-pulse}
if [ "$THROUGH" = lanzador ]; then
    AUDIO_DRIVER=
    unset PULSE_LATENCY_MSEC
    ln -s "$BUILD/kiro" "$GAME_DIR/kiro"
    KIRO=$BUILD/kiro-play
fi
# The sink's own samples as well, for their level: what a sound card would be sent.
parecord --device=$SINK.monitor --raw --format=$SINK_FORMAT --rate="$SINK_RATE" --channels=2 \
    >"$WORK/sink.raw" 2>"$WORK/parecord-sink.log" &
SINK_RECORDER=$!
ALSO_END+=($SINK_RECORDER)
step "title screen"
started=$(now_ms)
start_kiro
wait_title

# heard SINCE_MS shot|burst: waits until the recording holds that sound, started at SINCE_MS or
# later. The game plays on meanwhile, so F4 sets the wave anew at every look: it is never near
# the ship, and no death comes between a key and its sound. F4 makes no sound, and only takes
# the shots off the screen.
heard() {
    local deadline=$((SECONDS + WAIT_SOUND)) status
    until "$HELPERS/oido" oye "$BUILD" "$WORK/recording.raw" "$WORK/times" "$1" "$2"; do
        status=$?
        [ $status -eq 1 ] || fail "the recording cannot be searched (status $status)"
        if [ $SECONDS -ge $deadline ]; then
            "$HELPERS/oido" escucha "$BUILD" "$WORK/recording.raw" "$WORK/times" "$BEEPS" "$BURST" "$started" \
                "${presses[@]}" || true
            fail "no $2 heard $WAIT_SOUND s after $1, $(($(now_ms) - $1)) ms ago"
        fi
        key F4
        sleep "$POLL"
    done
}

# Fire pressed with the key that starts the game waits through the countdown and comes as the
# burst in play's first pass, F4 after it. Each press after that waits until the one before is
# heard, so that each sound lies between its key and the next, however late a server plays it.
# Only what came since play began is searched for the burst: the beeps are a second before it.
step "countdown, fire pressed through it"
held=()
for ((p = 0; p < HELD; p++)); do held+=(d); done
presses=()
start_game "${held[@]}" F4
countdown_gone() {
    ! countdown_dashes
}
wait_for "$WAIT_SCREEN" "play after the countdown" countdown_gone
heard "$PREV_SNAP_START_MS" burst
step "shots"
for ((p = 0; p < PRESSES; p++)); do
    presses+=("$(now_ms)")
    key F4 d
    heard "${presses[p]}" shot
done

# Ordinary play for a measurement: fire four times a second, steering up and down; the enemies
# ram the ship now and then, and fire pressed through the pause and the countdown after it comes
# as a burst. The game may end on the title screen asking for a name, so it is measured there
# and left to be ended with the journey.
if [ "$PLAY_SECONDS" -gt 0 ]; then
    step "$PLAY_SECONDS s of play"
    end=$((SECONDS + PLAY_SECONDS))
    while [ $SECONDS -lt $end ]; do
        for arrow in Up Up Down Down; do
            key "$arrow" d
            sleep 0.25
        done
    done
    kill "$SINK_RECORDER"
    wait "$SINK_RECORDER" 2>/dev/null
    "$HELPERS/oido" nivel "$WORK/sink.raw" $SINK_FORMAT "$SINK_RATE" || true
    underruns
    mkdir -p "$ARTIFACTS"
    cp "$WORK/sink.raw" "$ARTIFACTS/play-$SERVER-$SINK_FORMAT-$SINK_RATE.raw"
    skip "measured only: $PLAY_SECONDS s of play on $SERVER's sink, $SINK_SPEC"
fi

step "Escape"
key Escape
wait_kiro_exit
expect_kiro_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
kill "$RECORDER" "$SINK_RECORDER"
wait "$RECORDER" "$SINK_RECORDER" 2>/dev/null || true
wait "$TIMER" || fail "the recording could not be kept: $(cat "$WORK/parecord.log")"
ALSO_END=("${ALSO_END[@]:0:SERVED}")

# The level of the whole run: integrated within the window players expect, and not a sample at
# full scale, the burst included.
step "how loud"
"$HELPERS/oido" nivel "$WORK/sink.raw" $SINK_FORMAT "$SINK_RATE" ||
    fail "the run is not as loud as players expect, or clips"

step "what was heard"
"$HELPERS/oido" escucha "$BUILD" "$WORK/recording.raw" "$WORK/times" "$BEEPS" "$BURST" "$started" "${presses[@]}" ||
    fail "the recording does not hold the game's sounds as played"
step "passed"
