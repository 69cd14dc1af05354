#!/usr/bin/env bash
# instalado.sh -- the installed launcher in a virtual X server: the player's folder, its links, the high scores, one game at a time
. "$(dirname "$0")/comun.sh"

# The table's names are drawn in yellow from here; an empty table has only its scores, further right.
name_colour='#FFFF00'
names_area=128x80+200+160
seeded_name=KIRO
seeded_score=4321
table_bytes=68
scores_bytes=20
name_columns=6

# A table whose first place is NAME with SCORE: five little-endian scores, then the names by rows.
write_table() {  # file name score
    local bytes=() i
    for ((i = 0; i < table_bytes; i++)); do
        bytes[i]=0
    done
    for ((i = 0; i < 4; i++)); do
        bytes[i]=$(( ($3 >> (8 * i)) & 0xFF ))
    done
    for ((i = 0; i < ${#2}; i++)); do
        printf -v 'bytes[scores_bytes + name_columns * i]' '%d' "'${2:i:1}"
    done
    for i in "${bytes[@]}"; do
        printf "\\$(printf '%03o' "$i")"
    done >"$1"
}

# A copy of the install, moved between the two starts, shows that the launcher follows its files.
first_prefix=$WORK/first
moved_prefix=$WORK/moved
cp -a "$prefix" "$first_prefix"
installed_sums=$(checksums "$first_prefix")
data_home=$WORK/data
player_dir=$data_home/kiro
start_x

# First start: the folder is made, the files linked, the game runs there with an empty table.
start_launcher "$first_prefix/bin/kiro" XDG_DATA_HOME="$data_home" SDL_AUDIODRIVER=dummy
wait_title_screen
pid=$(game_pid)
expect_eq "game's working folder" "$(readlink "/proc/$pid/cwd")" "$player_dir"
expect_eq "game's program" "$(readlink "/proc/$pid/exe")" "$first_prefix/libexec/kiro/kiro"
expect_links "$player_dir" "$first_prefix/$data_subdir"
expect_contains "the game's output while it runs" "$WORK/out" "OK MIX"
name_pixels=$(count_pixels "$game_window" "$name_colour" "$names_area") || fail "no shot of the window"
expect_eq "yellow name pixels of the empty table" "$name_pixels" 0
escape_title
expect_status "status after Esc on the title screen" 0
expect_lacks "the launcher's messages" "$WORK/err" "kiro:"
expect_contains "the game's output shown by the launcher" "$WORK/out" "OK MIX"
# The farewell line ends in the title's own line end and one more: both get through.
expect_eq "last bytes of the game's output" "$(tail -c 2 "$WORK/out" | od -An -tx1 | tr -d ' ')" 0a0a
expect_eq "files in the player's folder" "$(find "$player_dir" ! -type l | sort)" "$player_dir"

# Second start after an upgrade of sorts: a stale link is refreshed, the seeded table shown and kept.
mv "$first_prefix" "$moved_prefix"
write_table "$player_dir/maxi.pun" "$seeded_name" "$seeded_score"
table_sum=$(sha256sum <"$player_dir/maxi.pun")
ln -sf /nonexistent/old/nave.png "$player_dir/nave.png"
start_launcher "$moved_prefix/bin/kiro" XDG_DATA_HOME="$data_home" SDL_AUDIODRIVER=dummy
wait_title_screen
expect_links "$player_dir" "$moved_prefix/$data_subdir"
# A second game for the same player would write its table over the first one's: it says so in
# one line and ends, touching nothing. (A game that did start would run until the bound.)
table_times=$(stat -c '%Y %Z %i' "$player_dir/maxi.pun")
second=0
env XDG_DATA_HOME="$data_home" SDL_AUDIODRIVER=dummy timeout 120s "$moved_prefix/bin/kiro" \
    >"$WORK/second.out" 2>"$WORK/second.err" </dev/null || second=$?
expect_eq "status of a second game for the same player" "$second" 3
expect_eq "messages of the second game" "$(wc -l <"$WORK/second.err")" 1
expect_contains "the second game's message" "$WORK/second.err" "another game is running in your game folder $player_dir"
expect_eq "the second game's output" "$(cat "$WORK/second.out")" ""
expect_eq "maxi.pun after the second game" "$(stat -c '%Y %Z %i' "$player_dir/maxi.pun")" "$table_times"
name_pixels=$(count_pixels "$game_window" "$name_colour" "$names_area") || fail "no shot of the window"
(( name_pixels > 0 )) || fail "the seeded name is not shown in the table"
escape_title
expect_status "status after Esc on the title screen" 0
[ -f "$player_dir/maxi.pun" ] && [ ! -L "$player_dir/maxi.pun" ] || fail "maxi.pun is no longer a plain file"
expect_eq "maxi.pun after two starts" "$(sha256sum <"$player_dir/maxi.pun")" "$table_sum"
expect_eq "installed files after two starts" "$(checksums "$moved_prefix")" "$installed_sums"
