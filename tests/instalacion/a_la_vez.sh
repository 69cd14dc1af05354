#!/usr/bin/env bash
# a_la_vez.sh -- two installs and an uninstall from one build folder into one prefix at the same moment, round after round: each ends well, and the uninstall after them leaves nothing, so no file was left on no record
. "$(dirname "$0")/comun.sh"

keep_manifest
rounds=20
target=$WORK/"a b'\$[1]ñ"/prefix
run() {  # log command...
    local log=$1
    shift
    "$@" >"$log" 2>&1
}
install_command=(cmake --install "$build_dir" --prefix "$target")
uninstall_command=(cmake --build "$build_dir" --target uninstall)
for ((round = 1; round <= rounds; round++)); do
    run "$WORK/first.log" "${install_command[@]}" || fail "round $round, the install before: $(cat "$WORK/first.log")"
    run "$WORK/install1.log" "${install_command[@]}" &
    first=$!
    run "$WORK/uninstall.log" "${uninstall_command[@]}" &
    uninstall=$!
    run "$WORK/install2.log" "${install_command[@]}" &
    second=$!
    wait "$first" || fail "round $round, an install beside an uninstall: $(cat "$WORK/install1.log")"
    wait "$uninstall" || fail "round $round, an uninstall beside two installs: $(cat "$WORK/uninstall.log")"
    wait "$second" || fail "round $round, an install beside an uninstall: $(cat "$WORK/install2.log")"
    # The uninstall may have come last and taken all away already.
    if ! run "$WORK/last.log" "${uninstall_command[@]}"; then
        expect_contains "round $round, the last uninstall's message" "$(flatten "$WORK/last.log")" "nothing to uninstall"
    fi
    [ ! -e "$target" ] || fail "round $round, files on no record: $(find "$target" ! -type d)"
done
