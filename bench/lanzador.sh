#!/usr/bin/env bash
# lanzador.sh -- kiro's start per stack: the time to the game's first frame and its memory then, started alone (SDL's default, then with the settings the launcher chooses), through play.sh's supervisor and through the installed kiro, in turns, against the goals
# Usage: bench/lanzador.sh [STACK=BUILD_DIR...] [STARTS]   (default classic=build-bench, 10 starts
# each way; a build needs kiro, kiro-play, the launcher and bench/libkiro_reloj.so, which
# bench/run.sh builds). A build folder configured on tools/sdl-compat.sh's private SDL is started
# with that library. The first stack named is the one the others are compared with.
# KIRO_COMPOSE=1 adds a way: alone with the launcher's settings and libX11's Compose cache in a
# folder of the player's. The settings in force in each way are printed with its figures.
# libX11 keeps no Compose cache for root, which the installed kiro then does not ask for: run as
# another user to measure what players get.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool x11-utils

stacks=() builds=() libraries=()
STARTS=10
for arg in "$@"; do
    if [[ $arg =~ ^[0-9]+$ ]]; then STARTS=$arg; continue; fi
    [[ $arg == *=* ]] || arg=classic=$arg
    build=$(cd "${arg#*=}" && pwd)
    library=${LD_LIBRARY_PATH:-}
    if grep -qF "$PWD/build-sdl-compat/" "$build/CMakeCache.txt"; then
        library=$(. tools/sdl-compat.sh >/dev/null && echo "$LD_LIBRARY_PATH")
    fi
    stacks+=("${arg%%=*}") builds+=("$build") libraries+=("$library")
done
[ ${#stacks[@]} -gt 0 ] || { stacks=(classic) builds=("$(cd build-bench && pwd)") libraries=("${LD_LIBRARY_PATH:-}"); }
BUILD=${builds[0]}
WAIT_X=20 WAIT_FRAME=30
POLL=0.01
SETTLE=0.5   # seconds after the first frame before the peak memory is read: the title's fade-in
# What the launcher may set for the picture before the game starts; each way reports those in
# force. The sound is SDL's silent driver here, which the launcher leaves as it is.
CHOSEN_VARIABLES=(SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION SDL_OPENGL_LIBRARY XCOMPOSECACHE)
# The goals: the first frame through the installed kiro within this and within this times the
# first stack's; the peak memory in a window within this.
GOAL_MS=100 GOAL_TIMES=1.5 GOAL_MIB=30

. bench/comun.sh
median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

start_x
export XDG_DATA_HOME=$WORK/data SDL_AUDIODRIVER=dummy
unset "${CHOSEN_VARIABLES[@]}" SDL_VIDEO_GL_DRIVER
CLOCK=$WORK/clock
mkdir -p "$WORK/compose"

# Each stack's installed launcher, from a scratch prefix; the player's folder is a scratch one too.
for i in "${!stacks[@]}"; do
    cmake --install "${builds[i]}" --prefix "$WORK/prefix$i" >/dev/null
done

# in_force PID: the chosen variables set in the process's environment, as NAME=VALUE words.
in_force() {
    tr '\0' '\n' <"/proc/$1/environ" | grep -E "^($(IFS='|'; echo "${CHOSEN_VARIABLES[*]}"))=" | paste -sd ' ' || true
}

# start I WAY: one start of stack I; prints the milliseconds from the exec to the game's first
# frame, its peak memory in MiB then, and the settings in force.
declare -A SETTINGS=()
start_once() {
    local i=$1 way=$2 build=${builds[$1]} chosen=()
    rm -f "$CLOCK"
    # The launcher names its Compose cache relative to the player's folder, which a game started
    # alone is not in: there the compose way gives it a folder of the player's by its full path.
    [ "$way" = alone ] || read -ra chosen <<<"$(tr ' ' '\n' <<<"${SETTINGS[$i]:-}" | grep -v '^XCOMPOSECACHE=' | paste -sd ' ')"
    [ "$way" != compose ] || chosen+=("XCOMPOSECACHE=$WORK/compose")
    local t0=${EPOCHREALTIME/./}
    # The whole case runs in the background's own shell, so the game is its child or grandchild.
    case $way in
        alone | chosen | compose)
            cd "$build" && exec env LD_LIBRARY_PATH="${libraries[i]}" "${chosen[@]}" \
                LD_PRELOAD="$build/bench/libkiro_reloj.so" KIRO_RELOJ="$CLOCK" ./kiro ;;
        play.sh) cd "$build" && LD_LIBRARY_PATH=${libraries[i]} LD_PRELOAD=$build/bench/libkiro_reloj.so KIRO_RELOJ=$CLOCK exec ./kiro-play ;;
        installed) LD_LIBRARY_PATH=${libraries[i]} LD_PRELOAD=$build/bench/libkiro_reloj.so KIRO_RELOJ=$CLOCK exec "$WORK/prefix$i/bin/kiro" ;;
    esac >/dev/null 2>&1 </dev/null &
    local pid=$! deadline=$((SECONDS + WAIT_FRAME)) first= game
    until first=$(awk '$1 == "F" { print $2; exit }' "$CLOCK" 2>/dev/null) && [ -n "$first" ]; do
        [ $SECONDS -lt $deadline ] || { kill -KILL "$pid"; echo "no frame within $WAIT_FRAME s (${stacks[i]} $way)" >&2; exit 1; }
        sleep "$POLL"
    done
    sleep "$SETTLE"
    game=$(pgrep -x kiro -P "$pid" || echo "$pid")   # through a launcher, its child
    local kib
    kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game/status" 2>/dev/null || echo 0)
    local settings
    settings=$(in_force "$game" | sed "s|$WORK/compose|(a folder of the player's)|")
    kill -KILL "$pid" 2>/dev/null || true
    pkill -KILL -x kiro -P "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$(((first - t0) / 1000)) $((kib / 1024)) ${settings:-none}"
}

# What the installed launcher sets on each stack, read from its game once, before the turns.
for i in "${!stacks[@]}"; do
    read -r _ _ settings <<<"$(start_once "$i" installed)"
    [ "$settings" != none ] || settings=
    SETTINGS[$i]=$settings
done

WAYS=(alone chosen play.sh installed)
[ -z "${KIRO_COMPOSE:-}" ] || WAYS+=(compose)
declare -A took=() peak=() shown=()
for ((n = 0; n < STARTS; n++)); do
    for i in "${!stacks[@]}"; do
        for way in "${WAYS[@]}"; do
            read -r ms mib settings <<<"$(start_once "$i" "$way")"
            took[$i $way]+="$ms " peak[$i $way]+="$mib " shown[$i $way]=$settings
        done
    done
done

echo "$STARTS starts each way, in turns; first frame from the exec, peak memory ${SETTLE} s after it"
printf '%-34s %-12s %-10s %s\n' "stack way" "median ms" "peak MiB" "settings in force; all ms"
for i in "${!stacks[@]}"; do
    echo "${stacks[i]}: SDL $(LD_LIBRARY_PATH=${libraries[i]} "${builds[i]}/tests/sdl_sonda" version 2>/dev/null || echo '?'), ${builds[i]}"
    for way in "${WAYS[@]}"; do
        printf '%-34s %-12s %-10s %s; %s\n' "${stacks[i]} $way" \
            "$(tr ' ' '\n' <<<"${took[$i $way]}" | grep . | median)" \
            "$(tr ' ' '\n' <<<"${peak[$i $way]}" | grep . | sort -n | tail -n 1)" "${shown[$i $way]}" "${took[$i $way]% }"
    done
done
first=$(tr ' ' '\n' <<<"${took[0 installed]}" | grep . | median)
for i in "${!stacks[@]}"; do
    ms=$(tr ' ' '\n' <<<"${took[$i installed]}" | grep . | median)
    mib=$(tr ' ' '\n' <<<"${peak[$i installed]}" | grep . | sort -n | tail -n 1)
    awk -v s="${stacks[i]}" -v ms="$ms" -v mib="$mib" -v first="$first" -v goal="$GOAL_MS" -v times="$GOAL_TIMES" \
        -v gmib="$GOAL_MIB" -v base="${stacks[0]}" 'function v(ok) { return ok ? "met" : "MISSED" }
        BEGIN { printf "%s installed: first frame %.1f ms (goal at most %d: %s), %.2f of %s'\''s (goal at most %.1f: %s); peak %d MiB (goal at most %d: %s)\n",
            s, ms, goal, v(ms <= goal), ms / first, base, times, v(ms <= times * first), mib, gmib, v(mib <= gmib) }'
done
