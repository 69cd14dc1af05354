#!/usr/bin/env bash
# run.sh -- runs each fuzzer for a bounded time from its committed seeds; fails on a crash, a hang or a broken rule
# Usage: fuzz/run.sh BUILD_DIR [TIME [TARGET...]]   (BUILD_DIR configured with clang++ and -DKIRO_FUZZ=ON)
#   TIME: seconds for every target, or seconds per target as 'fuzz_reglas=90 fuzz_tabla=45'
#   (60 for a target it does not name). The targets: those given, else those TIME names, else all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [TIME [TARGET...]]}" && pwd)
budget=${2:-60}
shift $(($# < 2 ? $# : 2))
targets=("$@")

default_seconds=60
declare -A seconds_of=()
named=()
if [[ $budget =~ ^[0-9]+$ ]]; then
    default_seconds=$budget
else
    for pair in $budget; do
        seconds_of[${pair%%=*}]=${pair#*=}
        named+=("${pair%%=*}")
    done
fi
[ ${#targets[@]} -gt 0 ] || targets=("${named[@]}")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_reglas fuzz_tabla fuzz_nombre)

# An input that takes this long is a hang: the name field never ending, say.
PER_INPUT_TIMEOUT=10

failed=()
for target in "${targets[@]}"; do
    seconds=${seconds_of[$target]:-$default_seconds}
    out=$build/fuzz/salida/$target
    rm -rf "$out"
    mkdir -p "$out/corpus"
    # New inputs go to the scratch corpus; the committed seeds are only read. The fuzzers work
    # in a scratch folder of their own, so every path given them is absolute.
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$PER_INPUT_TIMEOUT" \
        -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$here/corpus/$target" \
        >"$out/log" 2>&1; then
        status=passed
    else
        status=FAILED
        failed+=("$target")
    fi
    runs=$(awk '/stat::number_of_executed_units/ { print $NF }' "$out/log")
    rate=$(awk '/stat::average_exec_per_sec/ { print $NF }' "$out/log")
    echo "$target: $status, ${runs:-?} inputs in $seconds s (${rate:-?}/s); log and any crash in $out"
    [ "$status" = passed ] || grep -A12 -m1 'ERROR' "$out/log" || tail -20 "$out/log"
done
[ ${#failed[@]} -eq 0 ]
