#!/usr/bin/env bash
# minuto.sh -- a minute of play by the sound journey: the CPU of the game and of the sound server's processes over their lives, and the underruns the server counted
# Usage: bench/minuto.sh BUILD_DIR SERVER [lanzador]   (SERVER pulseaudio or pipewire; with
# lanzador the game goes through the launcher's choice, else it starts as a player who set
# nothing starts it; PULSE_LATENCY_MSEC in the environment reaches the game started alone)
# Each process's share of one core is its CPU time over the time it was seen running, sampled
# twice a second until the journey ends.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:?usage: $0 BUILD_DIR pulseaudio|pipewire [lanzador]}
SERVER=${2:?usage: $0 BUILD_DIR pulseaudio|pipewire [lanzador]}
THROUGH=${3:-}
PROCESSES='kiro|pulseaudio|pipewire|pipewire-pulse|wireplumber'
SAMPLE=0.5
TICKS=$(getconf CLK_TCK)

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
KIRO_AUDIO_DRIVER= KIRO_PLAY_SECONDS=60 bash tests/e2e/sonido.sh "$BUILD" "$SERVER" $THROUGH >"$OUT" 2>&1 &
JOURNEY=$!

# True when PID descends from the journey: other journeys may run on the machine meanwhile.
ours() {
    local p=$1
    while [ "$p" -gt 1 ]; do
        [ "$p" = "$JOURNEY" ] && return 0
        p=$(awk '{ print $4 }' "/proc/$p/stat" 2>/dev/null) || return 1
    done
    return 1
}

declare -A name=() since=() last=()
while kill -0 "$JOURNEY" 2>/dev/null; do
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        comm=$(cat "$dir/comm" 2>/dev/null) || continue
        [[ $comm =~ ^($PROCESSES)$ ]] || continue
        if [ -z "${name[$pid]:-}" ]; then
            ours "$pid" || continue
            name[$pid]=$comm since[$pid]=$EPOCHREALTIME
        fi
        # The fields after the command's name: utime and stime are the 12th and 13th.
        read -ra stat <<<"$(sed 's/.*) //' "$dir/stat" 2>/dev/null)" || continue
        [ ${#stat[@]} -gt 12 ] && last[$pid]="$((stat[11] + stat[12])) $EPOCHREALTIME"
    done
    sleep "$SAMPLE"
done
wait "$JOURNEY" || true

for pid in "${!name[@]}"; do
    read -r ticks seen <<<"${last[$pid]:-0 0}"
    awk -v n="${name[$pid]}" -v t="$ticks" -v hz="$TICKS" -v a="${since[$pid]}" -v b="$seen" \
        'BEGIN { if (b > a) printf "%s: %.2f %% of a core over %.0f s\n", n, 100 * t / hz / (b - a), b - a }'
done | sort
grep -E '^underruns|LUFS' "$OUT" || { echo "minuto.sh: the journey did not play its minute:" >&2; tail -n 5 "$OUT" >&2; exit 1; }
