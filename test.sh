#!/usr/bin/env bash
# test.sh -- installs what is missing, then runs every check in stages: tests, sanitizers, fuzzers, soak, the other SDL 1.2, a newcomer's set-up
# Usage: ./test.sh [STAGE...]   (all stages by default: tests sanitizers fuzz soak compat fresh)
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh

JOBS=$(nproc)
FUZZ_SECONDS='fuzz_reglas=90 fuzz_tabla=45 fuzz_nombre=60'   # per fuzzer: the fast one over a million inputs on one core (22 000/s here)
SOAK_STEPS=3000     # world steps of the soak, about 51 ms each
SANITIZED_JOURNEY=primera_vez
COMPAT_JOURNEYS='primera_vez|teclas_f|raton|presentacion'   # a plain game, the switch to full screen that differs, keys in pointer motion, OpenGL left out
FRESH_SUITES=(bookworm trixie forky)   # Debian 12, Debian 13 and testing
SKIPPED=77                       # a stage's status when it cannot run here
# A journey that loses its race with the game's waves on a busy machine is run once more; a
# fault of the game's fails both runs.
JOURNEY_TRIES=2

# Limits in minutes, several times what each stage takes on two cores: a stage that hangs fails
# when its limit is up, and the others still run.
declare -A STAGE_MINUTES=([tests]=30 [sanitizers]=30 [fuzz]=15 [soak]=30 [compat]=30 [fresh]=110)

# A sanitizer report ends the process with an error; the leaks at exit listed in
# tests/lsan-suppressions.txt are the libraries', not ours, and the sanitized programs carry
# that list themselves.
sanitized() {
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=print_suppressions=0 \
        "$@"
}

# skip REASON: the stage cannot run here; the summary says why.
skip() {
    echo "$*" >"$SKIP_NOTE"
    exit "$SKIPPED"
}

# The normal build: unit tests and every end-to-end journey. The journeys race the game's waves,
# so they run after the unit tests rather than beside them.
stage_tests() {
    kiro_build -DKIRO_TESTS=ON
    ctest --test-dir build --output-on-failure -j "$JOBS" -LE e2e
    ctest --test-dir build --output-on-failure -j "$JOBS" -L e2e --repeat until-pass:"$JOURNEY_TRIES"
}

build_sanitized() {
    cmake -S . -B build-asan -DKIRO_TESTS=ON -DKIRO_SANITIZE=ON
    cmake --build build-asan -j "$JOBS"
}

# AddressSanitizer and UndefinedBehaviorSanitizer over the unit tests and one journey.
stage_sanitizers() {
    build_sanitized
    sanitized ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE 'e2e|install'
    sanitized ctest --test-dir build-asan --output-on-failure -R "^e2e\.${SANITIZED_JOURNEY}\$"
}

# libFuzzer over the high-score file and the name field, from the committed seeds.
stage_fuzz() {
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKIRO_FUZZ=ON -DKIRO_TESTS=OFF
    cmake --build build-fuzz -j "$JOBS"
    bash fuzz/run.sh build-fuzz "$FUZZ_SECONDS"
}

# Minutes of random play in the sanitizer build.
stage_soak() {
    build_sanitized
    sanitized bash tests/e2e/soak.sh build-asan "$SOAK_STEPS"
}

# The other SDL 1.2, the one on SDL 2, from a private unpacked copy that leaves the system's
# alone: the unit tests, the start-up test and four journeys. Where the system's SDL 1.2 is that
# one already (Debian 13 has no other), the tests stage has run on it and there is nothing to add.
stage_compat() {
    local version
    version=$(kiro_system_sdl_version)
    if kiro_sdl_is_compat "$version"; then
        skip "the system's only SDL 1.2 is $version, the one over SDL 2, which the tests stage tests; no other SDL 1.2 is packaged here"
    fi
    . tools/sdl-compat.sh
    kiro_compat_cmake build-compat -DKIRO_TESTS=ON
    cmake --build build-compat -j "$JOBS"
    kiro_compat_linked build-compat/kiro || { echo "build-compat/kiro is not on the private SDL" >&2; return 1; }
    ctest --test-dir build-compat --output-on-failure -j "$JOBS" -LE 'e2e|install'
    ctest --test-dir build-compat --output-on-failure -j "$JOBS" -R "^e2e\.(${COMPAT_JOURNEYS})\$" \
        --repeat until-pass:"$JOURNEY_TRIES"
}

# A newcomer on freshly bootstrapped Debian 12, 13 and testing: the set-up, the build, the game's
# start and the tests stage, from a clean clone of the committed HEAD.
stage_fresh() {
    local status=0
    bash tools/fresh.sh "${FRESH_SUITES[@]}" | tee "$SKIP_NOTE.log" || status=$?
    if [ "$status" -eq "$SKIPPED" ]; then
        skip "$(sed -n 's/^fresh: skipped: //p' "$SKIP_NOTE.log")"
    fi
    return "$status"
}

# `test.sh --stage NAME NOTE` runs one stage alone, as the loop below does within its limit.
if [ "${1:-}" = --stage ]; then
    SKIP_NOTE=$3
    set -e
    "stage_$2"
    exit 0
fi

kiro_install_test_set_up

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(tests sanitizers fuzz soak compat fresh)
for stage in "${stages[@]}"; do
    [ -n "${STAGE_MINUTES[$stage]:-}" ] || { echo "no such stage: $stage" >&2; exit 2; }
done
summary=() passed=0 failed=0 skipped=0
note=$(mktemp)
trap 'rm -f "$note" "$note.log"' EXIT
for stage in "${stages[@]}"; do
    echo "==== $stage ===="
    started=$SECONDS
    : >"$note"
    # Each stage stops at its first failing command; the others still run. timeout ends the
    # stage's whole process group, its X servers and games included.
    status=0
    timeout --kill-after=30 "${STAGE_MINUTES[$stage]}m" bash "$0" --stage "$stage" "$note" || status=$?
    took=$((SECONDS - started))
    detail=
    case $status in
        0) result=passed passed=$((passed + 1)) ;;
        "$SKIPPED") result=skipped skipped=$((skipped + 1)) detail="($(cat "$note"))" ;;
        124|137) result=FAILED failed=$((failed + 1)) detail="(stopped at its limit of ${STAGE_MINUTES[$stage]} minutes)" ;;
        *) result=FAILED failed=$((failed + 1)) ;;
    esac
    [ -z "$detail" ] || echo "$stage: $result $detail"
    summary+=("$(printf '%-12s %-7s %3dm%02ds %s' "$stage" "$result" $((took / 60)) $((took % 60)) "$detail")")
done

echo "==== summary ===="
printf '%s\n' "${summary[@]}"
echo "stages: $passed passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ]
