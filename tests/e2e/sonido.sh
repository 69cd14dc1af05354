#!/usr/bin/env bash
# sonido.sh -- sound as players hear it: the game through a real sound server to a sink of its own, whose output is recorded and checked against the game's sounds
# Usage: sonido.sh BUILD_DIR SERVER   SERVER is pulseaudio, or pipewire with WirePlumber and pipewire-pulse
. "$(dirname "$0")/comun.sh"

SERVER=${2:?usage: $0 BUILD_DIR pulseaudio|pipewire}
SINK=kiro
WAIT_SERVER=20
BEEPS=5          # the countdown's
CYCLES=4         # of the wave set anew with F4, then two shots
SHOT_GAP=0.6     # seconds between presses, more than a 4096-frame chunk and its jitter
LAST_SOUND=1.5   # seconds for the last shot's sound to come before the game ends

# The server and its clients keep to a folder of the journey's: nothing of a user's session or
# of another journey's server is reached, as root in a chroot too.
export XDG_RUNTIME_DIR=$WORK/run HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# serve NAME COMMAND...: one of the server's processes, in the background, its output kept.
serve() {
    local name=$1
    shift
    "$@" >"$WORK/$name.log" 2>&1 &
    ALSO_END+=($!)
}

# Nothing but the sink is made: no sound card is opened, not even where the machine has one.
start_pulseaudio() {
    serve pulseaudio pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
        --realtime=no --high-priority=no --log-target=stderr \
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
pactl load-module module-null-sink sink_name=$SINK >/dev/null || fail "$SERVER made no sink"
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
AUDIO_DRIVER=pulse
step "title screen"
started=$(now_ms)
start_kiro
wait_title

step "countdown"
new_wave 0
start_game
wait_countdown_end

# A key pressed in the countdown waits for play, so the first comes once the countdown is gone.
# F4 sets the wave anew before it can reach the ship, so that no death comes between a key and
# its sound.
countdown_gone() {
    ! countdown_dashes
}
wait_for "$WAIT_SCREEN" "play after the countdown" countdown_gone
step "shots"
presses=()
for ((c = 0; c < CYCLES; c++)); do
    key F4
    for s in 1 2; do
        sleep "$SHOT_GAP"
        presses+=("$(now_ms)")
        key d
    done
done
sleep "$LAST_SOUND"

step "Escape"
key Escape
wait_kiro_exit
expect_status 0
expect_stdout "${STARTUP_OUTPUT}${NO_TABLE}${FAREWELL}"
kill "$RECORDER"
wait "$RECORDER" 2>/dev/null || true
wait "$TIMER" || fail "the recording could not be kept: $(cat "$WORK/parecord.log")"
ALSO_END=("${ALSO_END[@]:0:SERVED}")

step "what was heard"
"$HELPERS/oido" escucha "$BUILD" "$WORK/recording.raw" "$WORK/times" "$BEEPS" "$started" "${presses[@]}" ||
    fail "the recording does not hold the game's sounds as played"
step "passed"
