#!/usr/bin/env bash
# test.sh -- installs what is missing, then runs every check in stages: tests, sanitizers, fuzzers, soak, the other SDL 1.2, a newcomer's set-up
# Usage: ./test.sh [STAGE...]   (all stages by default: tests sanitizers fuzz soak compat fresh)
#        ./test.sh --in-a-row N [STAGE...]   runs each journey of the stages N times in a row, never
#          again on a failure, with no time limits, and counts how many passed on their first try
#          (KIRO_IN_A_ROW_ONLY=REGEX keeps to the journeys whose names it matches)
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
# A journey waits for what it looks for and holds the game while it looks, so none fails by
# chance; one that fails all the same is run once more, as a net, and the summary names it.
JOURNEY_TRIES=2

# Minutes: what each stage takes on two cores from a cold cache (docs/testing.md), and its limit,
# several times that, so that a stage that hangs fails and the others still run. Every stage
# ends within RUN_MINUTES of the start, set-up included, so the summary comes within the 90
# minutes a landing gives the run; a stage that would not fit in what is left is not started.
RUN_MINUTES=80
declare -A STAGE_NEEDS=([tests]=8 [sanitizers]=6 [fuzz]=4 [soak]=5 [compat]=5 [fresh]=24)
declare -A STAGE_MINUTES=([tests]=30 [sanitizers]=30 [fuzz]=15 [soak]=30 [compat]=30 [fresh]=60)
KILL_SECONDS=30   # for a stage stopped at its limit to end on TERM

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

# note LINE: a line the summary gives under the stage.
note() {
    echo "$*" >>"$SKIP_NOTE.tests"
}

# note_skipped JUNIT: the tests CTest counted as skipped, each with the reason it printed: a
# script's "skipped: REASON" (a part of a test that passed, too), GoogleTest's line after
# "Skipped", else the last line it printed.
note_skipped() {
    local line
    while IFS= read -r line; do note "$line"; done < <(awk '
        function unescape(t) {
            gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&quot;/, "\"", t); gsub(/&apos;/, "\047", t)
            gsub(/&amp;/, "\\&", t)
            return t
        }
        /<testcase / { name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
                       skipped = 0; reasons = ""; next_is_reason = 0; last = "" }
        /<skipped / { skipped = 1 }
        { line = $0; sub(/.*<system-out>/, "", line); sub(/<\/system-out>.*/, "", line)
          if (line != "" && line !~ /^[ \t]*<\/?(testcase|skipped)/) last = line }
        next_is_reason { reasons = reasons "; " unescape($0); next_is_reason = 0 }
        /: Skipped$/ { next_is_reason = 1 }
        /skipped: / { r = $0; sub(/.*skipped: /, "", r); reasons = reasons "; " unescape(r) }
        /<\/testcase>/ {
            if (skipped && reasons == "") reasons = "; " (last == "" ? "(no reason printed)" : unescape(last))
            if (skipped) print "skipped: " unescape(name) ": " substr(reasons, 3)
            else if (reasons != "") print "partly skipped: " unescape(name) ": " substr(reasons, 3)
        }' "$1")
}

# tests_in DIR CTEST_ARGS...: ctest in DIR, its skipped tests noted for the summary; every
# test's output is kept whole for the reasons.
tests_in() {
    local dir=$1 status=0
    shift
    ctest --test-dir "$dir" --output-on-failure --output-junit "$SKIP_NOTE.junit" \
        --test-output-size-passed 65536 "$@" || status=$?
    note_skipped "$SKIP_NOTE.junit"
    return $status
}

# journeys DIR CTEST_SELECTION...: the journeys selected, each run once more should it fail,
# and named in the summary when it passed only then; with --in-a-row, each RUNS times in a row
# and counted.
journeys() {
    local dir=$1
    shift
    [ -z "$RUNS" ] || { journeys_in_a_row "$dir" "$@"; return; }
    local status=0 name
    tests_in "$dir" -j "$JOBS" --repeat until-pass:"$JOURNEY_TRIES" "$@" | tee "$SKIP_NOTE.log" || status=$?
    while IFS= read -r name; do
        grep -qE "Test +#[0-9]+: $name \.+ +Passed" "$SKIP_NOTE.log" && note "passed on its second try: $name"
    done < <(sed -nE 's/.*Test +#[0-9]+: ([^ ]+) \.+\*\*\*(Failed|Timeout|Exception).*/\1/p' "$SKIP_NOTE.log" | sort -u)
    return $status
}

journeys_in_a_row() {
    local dir=$1 name run status result failures=0 passed failed skipped started
    shift
    while IFS= read -r name; do
        passed=0 failed=0 skipped=0 started=$SECONDS
        for ((run = 1; run <= RUNS; run++)); do
            status=0
            tests_in "$dir" -R "^${name//./\\.}\$" >"$SKIP_NOTE.log" || status=$?
            if [ $status -ne 0 ]; then
                failed=$((failed + 1)) result=FAILED
                cat "$SKIP_NOTE.log"
            elif grep -q '(Skipped)' "$SKIP_NOTE.log"; then
                skipped=$((skipped + 1)) result=skipped
            else
                passed=$((passed + 1)) result=passed
            fi
            echo "$name: run $run of $RUNS: $result"
        done
        note "$(printf 'in a row: %-24s %2d passed, %2d failed, %2d skipped of %d, %ds a run' "$name" \
            "$passed" "$failed" "$skipped" "$RUNS" $(((SECONDS - started) / RUNS)))"
        failures=$((failures + failed))
    done < <(ctest --test-dir "$dir" -N "$@" | sed -nE 's/^ *Test +#[0-9]+: //p' | grep -E "${KIRO_IN_A_ROW_ONLY:-.}")
    [ $failures -eq 0 ]
}

# The normal build: unit tests and every end-to-end journey. The journeys keep two processors
# busy each, so they run after the unit tests rather than beside them.
stage_tests() {
    kiro_build -DKIRO_TESTS=ON
    tests_in build -j "$JOBS" -LE e2e
    journeys build -L e2e
}

build_sanitized() {
    cmake -S . -B build-asan -DKIRO_TESTS=ON -DKIRO_SANITIZE=ON
    cmake --build build-asan -j "$JOBS"
}

# AddressSanitizer and UndefinedBehaviorSanitizer over the unit tests and one journey; the tests'
# own tools (label tool), which use no SDL, run in the tests stage alone.
stage_sanitizers() {
    build_sanitized
    sanitized tests_in build-asan -j "$JOBS" -LE 'e2e|install|tool'
    sanitized journeys build-asan -R "^e2e\.${SANITIZED_JOURNEY}\$"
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
    tests_in build-compat -j "$JOBS" -LE 'e2e|install|tool'
    journeys build-compat -R "^e2e\.(${COMPAT_JOURNEYS})\$"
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

# `test.sh --stage NAME NOTE [RUNS]` runs one stage alone, as the loop below does within its
# limit; NOTE.tests gathers the lines the summary gives under it.
RUNS=
if [ "${1:-}" = --stage ]; then
    SKIP_NOTE=$3 RUNS=${4:-}
    set -e
    "stage_$2"
    exit 0
fi
if [ "${1:-}" = --in-a-row ]; then
    RUNS=${2:-}
    [[ $RUNS =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 --in-a-row N [STAGE...]" >&2; exit 2; }
    shift 2
fi

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(tests sanitizers fuzz soak compat fresh)
for stage in "${stages[@]}"; do
    [ -n "${STAGE_MINUTES[$stage]:-}" ] || { echo "no such stage: $stage" >&2; exit 2; }
done

kiro_install_test_set_up

summary=() passed=0 failed=0 skipped=0
note=$(mktemp)
trap 'rm -f "$note" "$note".*' EXIT
for stage in "${stages[@]}"; do
    echo "==== $stage ===="
    started=$SECONDS
    : >"$note"
    : >"$note.tests"
    left=$((RUN_MINUTES * 60 - SECONDS))
    limit=$((STAGE_MINUTES[$stage] * 60))
    detail=
    if [ -n "$RUNS" ]; then
        limit=0   # no limit: a measurement, not a run for a landing
    elif [ $left -lt $((STAGE_NEEDS[$stage] * 60)) ]; then
        result=FAILED failed=$((failed + 1))
        detail="(not started: it takes about ${STAGE_NEEDS[$stage]} minutes on two cores, and $((left / 60)) of the run's $RUN_MINUTES are left)"
    elif [ $left -lt $limit ]; then
        limit=$left
    fi
    if [ -z "$detail" ]; then
        # Each stage stops at its first failing command; the others still run. timeout ends the
        # stage's whole process group, its X servers and games included.
        status=0
        timeout --kill-after="$KILL_SECONDS" "${limit}s" bash "$0" --stage "$stage" "$note" "$RUNS" || status=$?
        case $status in
            0) result=passed passed=$((passed + 1)) ;;
            "$SKIPPED") result=skipped skipped=$((skipped + 1)) detail="($(cat "$note"))" ;;
            124|137)
                result=FAILED failed=$((failed + 1))
                if [ $limit -lt $((STAGE_MINUTES[$stage] * 60)) ]; then
                    detail="(stopped when the run's $RUN_MINUTES minutes were up)"
                else
                    detail="(stopped at its limit of ${STAGE_MINUTES[$stage]} minutes)"
                fi
                ;;
            *) result=FAILED failed=$((failed + 1)) ;;
        esac
    fi
    took=$((SECONDS - started))
    [ -z "$detail" ] || echo "$stage: $result $detail"
    summary+=("$(printf '%-12s %-7s %3dm%02ds %s' "$stage" "$result" $((took / 60)) $((took % 60)) "$detail")")
    # A test skipped in several runs (--in-a-row) is listed once.
    while IFS= read -r line; do summary+=("             $line"); done < <(awk '!seen[$0]++' "$note.tests")
done

echo "==== summary ===="
printf '%s\n' "${summary[@]}"
echo "stages: $passed passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ]
