#!/usr/bin/env bash
# test.sh -- installs what is missing, then runs every check in stages: tests, sanitizers, fuzzers, soak, the other SDL 1.2
# Usage: ./test.sh [STAGE...]   (all stages by default: tests sanitizers fuzz soak compat)
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
kiro_install_missing "${kiro_build_packages[@]}" "${kiro_test_packages[@]}"

JOBS=$(nproc)
FUZZ_SECONDS='fuzz_reglas=90 fuzz_tabla=45 fuzz_nombre=60'   # per fuzzer: the fast one over a million inputs on one core (22 000/s here)
SOAK_STEPS=3000     # world steps of the soak, about 51 ms each
SANITIZED_JOURNEY=primera_vez
COMPAT_JOURNEYS='primera_vez|teclas_f|raton'   # a plain game, the switch to full screen that differs, keys in pointer motion

# A sanitizer report ends the process with an error; libX11's leak at exit is not ours.
sanitized() {
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0 \
        "$@"
}

# The normal build: unit tests and every end-to-end journey.
stage_tests() {
    kiro_build -DKIRO_TESTS=ON
    ctest --test-dir build --output-on-failure -j "$JOBS"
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

# Debian 12's other SDL 1.2, the one on SDL 2, from a private unpacked copy that leaves the
# system's alone: the unit tests, the start-up test and two journeys.
stage_compat() {
    . tools/sdl-compat.sh
    kiro_compat_cmake build-compat -DKIRO_TESTS=ON
    cmake --build build-compat -j "$JOBS"
    kiro_compat_linked build-compat/kiro || { echo "build-compat/kiro is not on the private SDL" >&2; return 1; }
    ctest --test-dir build-compat --output-on-failure -j "$JOBS" -LE 'e2e|install'
    ctest --test-dir build-compat --output-on-failure -j "$JOBS" -R "^e2e\.(${COMPAT_JOURNEYS})\$"
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(tests sanitizers fuzz soak compat)
summary=() passed=0 failed=0
for stage in "${stages[@]}"; do
    echo "==== $stage ===="
    started=$SECONDS
    # Each stage stops at its first failing command; the others still run.
    set +e
    (set -e; "stage_$stage")
    status=$?
    set -e
    took=$((SECONDS - started))
    if [ $status -eq 0 ]; then
        result=passed passed=$((passed + 1))
    else
        result=FAILED failed=$((failed + 1))
    fi
    summary+=("$(printf '%-12s %-7s %3dm%02ds' "$stage" "$result" $((took / 60)) $((took % 60)))")
done

echo "==== summary ===="
printf '%s\n' "${summary[@]}"
echo "stages passed: $passed of $((passed + failed))"
[ $failed -eq 0 ]
