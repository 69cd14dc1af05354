#!/usr/bin/env bash
# opciones.sh -- --help and --version answer without a window; any other argument is refused with a usage line
. "$(dirname "$0")/comun.sh"

launcher=$prefix/bin/kiro
usage_line='usage: kiro [--help | --version]'
# Without a display a game could not start, and the data home shows whether anything was prepared.
quiet=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME="$WORK/data")

run_launcher "$launcher" "${quiet[@]}" -- --help
expect_eq "status of --help" "$status" 0
expect_eq "first line of --help" "$(head -n 1 "$WORK/out")" "$usage_line"
expect_contains "--help" "$WORK/out" "man 6 kiro"
expect_eq "messages of --help" "$(cat "$WORK/err")" ""

run_launcher "$launcher" "${quiet[@]}" -- --version
expect_eq "status of --version" "$status" 0
expect_eq "output of --version" "$(cat "$WORK/out")" "kiro $KIRO_VERSION"
expect_eq "messages of --version" "$(cat "$WORK/err")" ""
expect_eq "folders made by --help and --version" "$(ls -A "$WORK")" "err
out"

# Each refused command line: status 2, nothing on standard output, the usage line on standard error.
refused=("--bogus" "-h" "-v" "help" "" "--help --version" "--version extra")
for line in "${refused[@]}"; do
    read -r -a arguments <<<"$line"
    [ -n "$line" ] || arguments=("")
    run_launcher "$launcher" "${quiet[@]}" -- "${arguments[@]}"
    expect_eq "status for arguments '$line'" "$status" 2
    expect_eq "output for arguments '$line'" "$(cat "$WORK/out")" ""
    expect_contains "messages for arguments '$line'" "$WORK/err" "$usage_line"
done
[ ! -e "$WORK/data" ] || fail "a refused command line made the player's folder"
