#!/usr/bin/env bash
# sonido.sh -- from the key to the sound, by the sound journey's method, on both servers: the game as a player who set nothing gets it today and through the launcher's choice, in turns, against the goals
# Usage: bench/sonido.sh [BUILD_DIR [RUNS]]   (default build-bench, 3 runs of each way on each server;
# it needs the build's kiro, kiro-play and tests/e2e's helpers, which bench/run.sh builds)
# VARIANTS="NAME=SETTING+SETTING..." plays other ways instead, e.g. VARIANTS="alone= latency15=PULSE_LATENCY_MSEC=15";
# a NAME of lanzador goes through the launcher. Each press's delay goes to standard output as a
# line "press SERVER NAME MS"; a run that fails a check of the journey says so on a line of its
# own, its presses still counted, and the runs go on. The table gives each
# way's median and range over all its presses, the goals beside the launcher's.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool x11-utils imagemagick pulseaudio-utils

BUILD=$(cd "${1:-build-bench}" && pwd)
RUNS=${2:-3}
SERVERS=(pulseaudio pipewire)
# The way a player who set nothing starts the game today (neither SDL_AUDIODRIVER nor
# PULSE_LATENCY_MSEC), and through the launcher, which may set either.
read -ra VARIANTS <<<"${VARIANTS:-alone= lanzador=}"
# The goals on the layer: the median from the key to the sound, by server.
declare -A GOAL_MS=([pulseaudio]=180 [pipewire]=200)

[ -x "$BUILD/tests/sdl_sonda" ] || { echo "sonido.sh: no tests/sdl_sonda in $BUILD" >&2; exit 1; }
echo "SDL $("$BUILD/tests/sdl_sonda" version); $RUNS runs of each way on each server, in turns"
RUNS_FILE=$(mktemp)
trap 'rm -f "$RUNS_FILE"' EXIT
for ((run = 1; run <= RUNS; run++)); do
    for server in "${SERVERS[@]}"; do
        for variant in "${VARIANTS[@]}"; do
            name=${variant%%=*} settings=${variant#*=} through= out=
            settings=${settings//+/ }
            [ "$name" != lanzador ] || through=lanzador
            # shellcheck disable=SC2086 # the settings are words of their own
            # A run whose recording fails a check still timed its presses: both are kept.
            status=0
            out=$(env -u PULSE_LATENCY_MSEC KIRO_AUDIO_DRIVER= $settings \
                bash tests/e2e/sonido.sh "$BUILD" "$server" $through 2>&1) || status=$?
            sed -n "s/^press [0-9]*: shot sound \(-*[0-9]*\) ms after the key$/press $server $name \1/p" <<<"$out" |
                tee -a "$RUNS_FILE"
            [ "$status" -eq 0 ] ||
                echo "failed $server $name: $(grep -m1 'sonido:' <<<"$out" || tail -n 1 <<<"$out")" | tee -a "$RUNS_FILE"
        done
    done
done

grep '^press ' "$RUNS_FILE" | sort -k2,2 -k3,3 -k4,4n | awk -v pa="${GOAL_MS[pulseaudio]}" -v pw="${GOAL_MS[pipewire]}" '
    { key = $2 " " $3; n[key]++; ms[key, n[key]] = $4; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
    END {
        printf "%-24s %-10s %-14s %s\n", "server way", "presses", "median ms", "range ms"
        for (i = 1; i <= k; i++) {
            key = order[i]; c = n[key]
            med = c % 2 ? ms[key, (c + 1) / 2] : (ms[key, c / 2] + ms[key, c / 2 + 1]) / 2
            split(key, f, " "); goal = f[1] == "pipewire" ? pw : pa
            line = sprintf("%-24s %-10d %-14.0f %d - %d", key, c, med, ms[key, 1], ms[key, c])
            if (f[2] == "lanzador") line = line sprintf("   (goal on the layer at most %d: %s)", goal, med <= goal ? "met" : "MISSED")
            print line
        }
    }'
if grep -q '^failed ' "$RUNS_FILE"; then
    echo "sonido.sh: $(grep -c '^failed ' "$RUNS_FILE") run(s) failed; the table has the others" >&2
    exit 1
fi
