#!/usr/bin/env bash
# run.sh -- builds kiro with its benchmarks and takes every figure of docs/performance.md
# Usage: bench/run.sh   (the figures also go to build-bench/bench/figures.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
kiro_install_missing "${kiro_build_packages[@]}" libgtest-dev libbenchmark-dev xvfb xdotool x11-utils \
    imagemagick openbox

BUILD=build-bench
REPETITIONS=5   # the comparisons use each benchmark's median
FULL_SCREEN=1920x1080   # a desktop's display, which SDL 1.2 over SDL 2 scales the game to fill
cmake -S . -B "$BUILD" -DKIRO_TESTS=ON -DKIRO_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$(nproc)"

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
    echo "== play in full screen on $FULL_SCREEN, with a window manager"
    KIRO_WM=openbox X_SCREEN=${FULL_SCREEN}x24 KIRO_PLAY_FULL=1 bench/play.sh "$BUILD"
} 2>&1 | tee "$BUILD/bench/figures.txt"
