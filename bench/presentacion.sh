#!/usr/bin/env bash
# presentacion.sh -- play in a window and in full screen on 1920x1080, SDL's default presentation
# against the one the launcher chooses without OpenGL, in turns, with the classic SDL 1.2 beside them
# Usage: bench/presentacion.sh STACK=BUILD_DIR...   e.g. classic=build-bench layer=build-bench-compat
# A stack whose SDL 1.2 is the one over SDL 2 is played both ways, the classic one once. A build
# folder configured on tools/sdl-compat.sh's private SDL is played with that library.
# KIRO_ROUNDS sets the rounds (3); KIRO_PLAY_SECONDS the span of each game (30, as play.sh).
# Each game's figures go to standard output as a line "run STACK MODE PRESENTATION CPU% MiB MS";
# a game that fails says why on a line of its own and the rounds go on. A table of the rounds'
# minimum, median and maximum follows, then the ratios against the goals; the status is 1 when a
# game failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing xvfb xdotool x11-utils openbox

ROUNDS=${KIRO_ROUNDS:-3}
SCREEN=1920x1080x24
# What the launcher sets where OpenGL could only be Mesa's software drawing; the default is
# played without either, whatever the caller has set.
CHOSEN=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
DEFAULT=(-u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION)
# The goals: in a window the chosen presentation costs no more CPU than the classic library and
# at most this much memory; in full screen at most a third of the default's CPU; the world step
# comes within this range.
GOAL_WINDOW_MIB=30 GOAL_FULL_PARTS=3 GOAL_STEP_MS_LOW=51 GOAL_STEP_MS_HIGH=62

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

# play STACK BUILD MODE PRESENTATION ENV_ARG...: one game; its figures as one line, or why not.
play() {
    local stack=$1 build=$2 mode=$3 presentation=$4 out full=0
    shift 4
    [ "$mode" = window ] || full=1
    if ! out=$(env "$@" KIRO_WM=openbox X_SCREEN=$SCREEN KIRO_PLAY_FULL=$full bench/play.sh "$build" 2>&1); then
        echo "failed $stack $mode $presentation: $(tail -1 <<<"$out")"
        return
    fi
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
            play "${stacks[i]}" "${builds[i]}" "$mode" default "${DEFAULT[@]}" "$library" | tee -a "$RUNS"
            [ "${layered[i]}" = 0 ] ||
                play "${stacks[i]}" "${builds[i]}" "$mode" chosen "$library" "${CHOSEN[@]}" | tee -a "$RUNS"
        done
    done
done

# Per stack, mode and presentation: CPU min/median/max, the highest peak memory, the range of the
# mean world-step interval; then each chosen presentation's median CPU over its default's and over
# the classic library's in the same mode, beside the goals.
grep '^run ' "$RUNS" | sort -k2,2 -k3,3 -k4,4 -k5,5n | awk -v mib_goal="$GOAL_WINDOW_MIB" \
    -v parts="$GOAL_FULL_PARTS" -v step_low="$GOAL_STEP_MS_LOW" -v step_high="$GOAL_STEP_MS_HIGH" '
    { key = $2 " " $3 " " $4; n[key]++; cpu[key, n[key]] = $5
      if ($6 > mib[key]) mib[key] = $6
      if (!(key in lo) || $7 < lo[key]) lo[key] = $7
      if ($7 > hi[key]) hi[key] = $7
      if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
    function median(key) { c = n[key]; return c % 2 ? cpu[key, (c + 1) / 2] : (cpu[key, c / 2] + cpu[key, c / 2 + 1]) / 2 }
    function verdict(ok) { return ok ? "met" : "MISSED" }
    END {
        printf "%-28s %-24s %-10s %-16s\n", "stack mode presentation", "CPU % min / median / max", "peak MiB", "world step ms"
        for (i = 1; i <= k; i++) {
            key = order[i]
            med[key] = median(key)
            printf "%-28s %5.1f / %5.1f / %5.1f       %-10.1f %.1f - %.1f (%s)\n", key, cpu[key, 1], med[key],
                cpu[key, n[key]], mib[key], lo[key], hi[key], verdict(lo[key] >= step_low && hi[key] <= step_high)
        }
        for (i = 1; i <= k; i++) {
            key = order[i]
            split(key, f, " ")
            if (f[3] != "chosen") continue
            line = f[1] " " f[2] ": chosen / default CPU"
            other = f[1] " " f[2] " default"
            if (other in med && med[other] > 0) {
                line = line sprintf(" %.2f", med[key] / med[other])
                if (f[2] == "full") line = line sprintf(" (goal at most 1/%d: %s)", parts, verdict(parts * med[key] <= med[other]))
            }
            for (j = 1; j <= k; j++) {
                split(order[j], g, " ")
                if (f[2] != "window" || g[2] != f[2] || g[3] != "default" || (g[1] " " g[2] " chosen") in med || med[order[j]] == 0)
                    continue
                line = line sprintf("; chosen / %s CPU %.2f (goal at most 1.00: %s)", g[1],
                    med[key] / med[order[j]], verdict(med[key] <= med[order[j]]))
            }
            if (f[2] == "window") line = line sprintf("; peak %.1f MiB (goal at most %d: %s)", mib[key], mib_goal, verdict(mib[key] <= mib_goal))
            print line
        }
    }'
if grep -q '^failed ' "$RUNS"; then
    echo "presentacion.sh: $(grep -c '^failed ' "$RUNS") game(s) failed; the table has the others" >&2
    exit 1
fi
