#!/usr/bin/env bash
# presentacion.sh -- play in a window and in full screen on 1920x1080, SDL's default presentation
# against the one without OpenGL, in turns, with the classic SDL 1.2 beside them when at hand
# Usage: bench/presentacion.sh STACK=BUILD_DIR...   e.g. classic=build-bench layer=build-bench-compat
# A stack whose SDL 1.2 is the one over SDL 2 is played both ways, the classic one once. A build
# folder configured on tools/sdl-compat.sh's private SDL is played with that library.
# KIRO_ROUNDS sets the rounds (3); KIRO_PLAY_SECONDS the span of each game (30, as play.sh).
# Each game's figures go to standard output as a line "run STACK MODE PRESENTATION CPU% MiB MS";
# a table of the rounds' minimum, median and maximum follows.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool x11-utils openbox

ROUNDS=${KIRO_ROUNDS:-3}
SCREEN=1920x1080x24
# What the launcher sets where OpenGL could only be Mesa's software drawing.
CHOSEN=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)

fail() {
    echo "presentacion.sh: $*" >&2
    exit 1
}
[ $# -gt 0 ] || fail "name at least one STACK=BUILD_DIR"
stacks=() builds=() layered=() libraries=()
for arg in "$@"; do
    [[ $arg == *=* ]] || fail "not STACK=BUILD_DIR: $arg"
    build=${arg#*=}
    [ -x "$build/tests/sdl_sonda" ] || fail "no tests/sdl_sonda in $build; configure it with -DKIRO_TESTS=ON"
    library=${LD_LIBRARY_PATH:-}
    if grep -qF "$PWD/build-sdl-compat/" "$build/CMakeCache.txt"; then
        library=$(. tools/sdl-compat.sh >/dev/null && echo "$LD_LIBRARY_PATH") || fail "no private SDL for $build"
    fi
    stacks+=("${arg%%=*}")
    builds+=("$build")
    libraries+=("$library")
    version=$(LD_LIBRARY_PATH=$library "$build/tests/sdl_sonda" version)
    if kiro_sdl_is_compat "$version"; then layered+=(1); else layered+=(0); fi
    echo "stack ${arg%%=*}: SDL $version, $build"
done

# play STACK BUILD MODE PRESENTATION ENV...: one game; its figures as one line.
play() {
    local stack=$1 build=$2 mode=$3 presentation=$4 out full=0
    shift 4
    [ "$mode" = window ] || full=1
    out=$(env "$@" KIRO_WM=openbox X_SCREEN=$SCREEN KIRO_PLAY_FULL=$full bench/play.sh "$build" 2>&1) ||
        fail "$stack $mode $presentation: $out"
    awk -v s="$stack" -v m="$mode" -v p="$presentation" '
        /^CPU time/ { cpu = $5 }
        /^peak resident memory/ { mib = $4 }
        /^world-step interval/ { ms = $4 }
        END { printf "run %s %s %s %s %s %s\n", s, m, p, cpu, mib, ms }' <<<"$out"
}

RUNS=$(mktemp)
trap 'rm -f "$RUNS"' EXIT
for ((round = 1; round <= ROUNDS; round++)); do
    for mode in window full; do
        for i in "${!stacks[@]}"; do
            library=LD_LIBRARY_PATH=${libraries[i]}
            play "${stacks[i]}" "${builds[i]}" "$mode" default "$library" | tee -a "$RUNS"
            [ "${layered[i]}" = 0 ] ||
                play "${stacks[i]}" "${builds[i]}" "$mode" chosen "$library" "${CHOSEN[@]}" | tee -a "$RUNS"
        done
    done
done

# Per stack, mode and presentation: CPU min/median/max, the highest peak memory, the pace; then
# the chosen presentation's median CPU over the default's and over the classic library's.
sort -k2,2 -k3,3 -k4,4 -k5,5n "$RUNS" | awk '
    { key = $2 " " $3 " " $4; n[key]++; cpu[key, n[key]] = $5
      if ($6 > mib[key]) mib[key] = $6
      if (!(key in lo) || $7 < lo[key]) lo[key] = $7
      if ($7 > hi[key]) hi[key] = $7
      order[++k] = key }
    function median(key) { c = n[key]; return c % 2 ? cpu[key, (c + 1) / 2] : (cpu[key, c / 2] + cpu[key, c / 2 + 1]) / 2 }
    END {
        printf "%-28s %-24s %-10s %-16s\n", "stack mode presentation", "CPU % min / median / max", "peak MiB", "world step ms"
        for (i = 1; i <= k; i++) {
            key = order[i]
            if (key in done) continue
            done[key] = 1
            printf "%-28s %5.1f / %5.1f / %5.1f       %-10.1f %.1f - %.1f\n", key, cpu[key, 1], median(key),
                cpu[key, n[key]], mib[key], lo[key], hi[key]
            med[key] = median(key)
        }
        for (key in med) {
            split(key, f, " ")
            if (f[3] != "chosen") continue
            other = f[1] " " f[2] " default"
            if (other in med && med[other] > 0)
                printf "%s %s: chosen / default CPU %.2f\n", f[1], f[2], med[key] / med[other]
            for (c in med) {
                split(c, g, " ")
                if (g[2] == f[2] && g[3] == "default" && !((g[1] " " g[2] " chosen") in med) && med[c] > 0)
                    printf "%s %s: chosen / %s CPU %.2f\n", f[1], f[2], g[1], med[key] / med[c]
            }
        }
    }'
