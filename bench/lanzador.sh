#!/usr/bin/env bash
# lanzador.sh -- what the launcher adds to kiro's start: the time to the game's first frame, started alone, through play.sh's supervisor and through the installed kiro, in turns
# Usage: bench/lanzador.sh [BUILD_DIR [STARTS]]   (default build-bench, 10 starts each; it needs
# kiro, kiro-play, the launcher and bench/libkiro_reloj.so, which bench/run.sh builds)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool x11-utils

BUILD=$(cd "${1:-build-bench}" && pwd)
STARTS=${2:-10}
WAIT_X=20 WAIT_FRAME=30
POLL=0.01

SCRIPT=lanzador.sh
. bench/comun.sh
median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

start_x
# The installed launcher, from a scratch prefix; its player's folder is a scratch one too.
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
export XDG_DATA_HOME=$WORK/data SDL_AUDIODRIVER=dummy
CLOCK=$WORK/clock

# start_ms WAY: milliseconds from the exec to the game's first frame.
start_ms() {
    rm -f "$CLOCK"
    local t0=${EPOCHREALTIME/./}
    case $1 in
        alone) (cd "$BUILD" && LD_PRELOAD=$BUILD/bench/libkiro_reloj.so KIRO_RELOJ=$CLOCK exec ./kiro) ;;
        play.sh) (cd "$BUILD" && LD_PRELOAD=$BUILD/bench/libkiro_reloj.so KIRO_RELOJ=$CLOCK exec ./kiro-play) ;;
        installed) LD_PRELOAD=$BUILD/bench/libkiro_reloj.so KIRO_RELOJ=$CLOCK exec "$PREFIX/bin/kiro" ;;
    esac >/dev/null 2>&1 </dev/null &
    local pid=$! deadline=$((SECONDS + WAIT_FRAME)) first=
    until first=$(awk '$1 == "F" { print $2; exit }' "$CLOCK" 2>/dev/null) && [ -n "$first" ]; do
        [ $SECONDS -lt $deadline ] || { kill -KILL "$pid"; echo "no frame within $WAIT_FRAME s ($1)" >&2; exit 1; }
        sleep "$POLL"
    done
    kill -KILL "$pid" 2>/dev/null || true
    pkill -KILL -x kiro -P "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(( (first - t0) / 1000 ))
}

declare -A took
for ((i = 0; i < STARTS; i++)); do
    for way in alone play.sh installed; do
        took[$way]+="$(start_ms "$way") "
    done
done
echo "SDL $("$BUILD/tests/sdl_sonda" version 2>/dev/null || echo '?'); $STARTS starts each, in turns"
for way in alone play.sh installed; do
    printf '%-10s first frame after %s ms (median; all: %s)\n' "$way" \
        "$(tr ' ' '\n' <<<"${took[$way]}" | grep . | median)" "${took[$way]% }"
done
