#!/usr/bin/env bash
# run.sh -- builds kiro with its benchmarks and takes every figure of docs/performance.md
# Usage: bench/run.sh   (the figures also go to build-bench/bench/figures.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing "${kiro_build_packages[@]}" libgtest-dev libbenchmark-dev xvfb xdotool x11-utils \
    imagemagick openbox

BUILD=build-bench
COMPAT_BUILD=build-bench-compat   # Debian 12's SDL 1.2 over SDL 2, from tools/sdl-compat.sh
REPETITIONS=5   # the comparisons use each benchmark's median
PRESENTATION_SECONDS=20   # each game of the presentations' rounds, 3 rounds, to keep the run short
CONFIGURE=(-DKIRO_TESTS=ON -DKIRO_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S . -B "$BUILD" "${CONFIGURE[@]}"
cmake --build "$BUILD" -j "$(nproc)"
# The system's SDL 1.2 is the one stack, unless it is the classic library, beside which Debian 12
# offers the layer over SDL 2 as well.
STACKS=()
if kiro_sdl_is_compat "$(kiro_system_sdl_version)"; then
    STACKS+=(layer="$BUILD")
else
    STACKS+=(classic="$BUILD")
    if (. tools/sdl-compat.sh && kiro_compat_cmake "$COMPAT_BUILD" "${CONFIGURE[@]}" &&
        cmake --build "$COMPAT_BUILD" -j "$(nproc)"); then
        STACKS+=(layer="$COMPAT_BUILD")
    else
        echo "run.sh: no SDL 1.2 over SDL 2 to build on; the classic library alone is played" >&2
    fi
fi

{
    echo "== machine"
    echo "nproc $(nproc); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
    echo "$(uname -sr); load average $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%F %T UTC')"
    echo "== allocations during play"
    # A failed check is a figure too; the play figures are still wanted.
    (cd "$BUILD" && ctest -R '^Memoria\.' --output-on-failure) || echo "run.sh: the allocation check failed"
    echo "== benchmarks (headless, SDL's dummy video driver)"
    "$BUILD/bench/kiro_bench" --benchmark_repetitions="$REPETITIONS" --benchmark_report_aggregates_only=true
    echo "== play in Xvfb"
    bench/play.sh "$BUILD"
    echo "== start-up and the switch to full screen and back in Xvfb"
    bench/pantalla.sh "$BUILD"
    echo "== the same with a window manager"
    KIRO_WM=openbox bench/pantalla.sh "$BUILD"
    echo "== play in a window and in full screen on 1920x1080, SDL's default and the launcher's presentation"
    KIRO_PLAY_SECONDS=$PRESENTATION_SECONDS bench/presentacion.sh "${STACKS[@]}" ||
        echo "run.sh: a game of the presentations failed"
} 2>&1 | tee "$BUILD/bench/figures.txt"
