#!/usr/bin/env bash
# registro.sh -- the install record is data: a record sealed anew that names a file outside the install or holds a command is refused whole, by the uninstall and by the next install, and nothing of it is run; a record stays while its files are left behind a prefix that now leads elsewhere
. "$(dirname "$0")/comun.sh"

keep_manifest
odd=$WORK/"a b'\$[1]ñ"
installed=$odd/prefix
outside=$odd/outside
mkdir -p "$outside"
# Another copy of one of the install's files, byte for byte, and the mark a command would leave.
cp "$build_dir/letra.ttf" "$outside/letra.ttf"
ran=$WORK/ran
uninstall() {  # sets status
    status=0
    cmake --build "$build_dir" --target uninstall >"$WORK/uninstall.log" 2>&1 || status=$?
}
cmake --install "$build_dir" --prefix "$installed" >"$WORK/install.log" ||
    fail "cmake --install: $(cat "$WORK/install.log")"
records=("$build_dir"/install_records/*.record)
expect_eq "records of one install" "${#records[@]}" 1
record=${records[0]}
cp "$record" "$WORK/record.whole"
installed_files=$(checksums "$installed")
outside_files=$(checksums "$outside")

# The record with LINE in place of line AT (or added before the last when AT is "add"), its last
# line computed anew as the install computes it: anyone who can write the record can do this.
reseal() {  # at line
    local body
    if [ "$1" = add ]; then
        body=$(head -n -1 "$WORK/record.whole"; printf '%s\n' "$2")
    else
        body=$(head -n -1 "$WORK/record.whole" | awk -v at="$1" -v line="$2" 'NR == at { $0 = line } { print }')
    fi
    printf '%s\nend %s\n' "$body" "$(printf '%s\n' "$body" | sha256sum | cut -c1-64)" >"$record"
}
spelt() {  # a path as the record spells it
    sed 's/%/%25/g; s/ /%20/g; s/\[/%5B/g; s/\]/%5D/g' <<<"$1"
}
font_sum=$(sha256sum <"$outside/letra.ttf" | cut -c1-64)
edits=(
    "add|file ../outside/letra.ttf $font_sum"
    "add|file $(spelt "$outside")/letra.ttf $font_sum"
    "add|file share/games/kiro/../../../../outside/letra.ttf $font_sum"
    "add|folder ../outside"
    "add|execute_process(COMMAND touch $ran)"
    "add|file bin/kiro $font_sum)execute_process(COMMAND touch $ran"
    "2|prefix $(spelt "$outside")"
)
for edit in "${edits[@]}"; do
    reseal "${edit%%|*}" "${edit#*|}"
    uninstall
    [ "$status" -ne 0 ] || fail "the uninstall acted on a record with '${edit#*|}'"
    expect_contains "the uninstall's message on a record with '${edit#*|}'" "$(flatten "$WORK/uninstall.log")" \
        "$record cannot be used"
    status=0
    cmake --install "$build_dir" --prefix "$installed" >"$WORK/install.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "the install went ahead over a record with '${edit#*|}'"
    expect_contains "the install's message on a record with '${edit#*|}'" "$(flatten "$WORK/install.log")" \
        "$record, cannot be used"
    [ ! -e "$ran" ] || fail "a command in the record was run: '${edit#*|}'"
    expect_eq "the install after a record with '${edit#*|}'" "$(checksums "$installed")" "$installed_files"
    expect_eq "the file outside after a record with '${edit#*|}'" "$(checksums "$outside")" "$outside_files"
done
cp "$WORK/record.whole" "$record"
uninstall
expect_eq "status of the uninstall with the record as the install wrote it" "$status" 0
[ ! -e "$installed" ] || fail "the uninstall with the record as written left: $(find "$installed")"
expect_eq "the file outside after the uninstall" "$(checksums "$outside")" "$outside_files"

# A prefix reached through a link that now leads to another folder: nothing is removed there or
# in the first, and the record stays, so that once the link leads back the uninstall takes it all.
first=$odd/first
other=$odd/other
mkdir "$first" "$other"
ln -s first "$odd/link"
cmake --install "$build_dir" --prefix "$odd/link" >"$WORK/install.log" ||
    fail "cmake --install through a link: $(cat "$WORK/install.log")"
first_files=$(checksums "$first")
cp -a "$first/." "$other"
ln -sfn other "$odd/link"
uninstall
expect_eq "status of the uninstall through a link that leads elsewhere" "$status" 0
expect_contains "the uninstall's messages" "$(flatten "$WORK/uninstall.log")" "the prefix now leads to $other"
expect_eq "the first folder after the uninstall through a link that leads elsewhere" "$(checksums "$first")" "$first_files"
expect_eq "the other folder after the uninstall through a link that leads elsewhere" "$(checksums "$other")" "$first_files"
ln -sfn first "$odd/link"
uninstall
expect_eq "status of the uninstall with the link led back" "$status" 0
expect_eq "what the uninstall with the link led back left" "$(find "$first" | sort)" "$first"
expect_eq "the other folder after the uninstall with the link led back" "$(checksums "$other")" "$first_files"
