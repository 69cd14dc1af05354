#!/usr/bin/env bash
# en_casa.sh -- the README's own install into ~/.local, with a fresh HOME and a clone in paths holding a space, a quote, a dollar, brackets and a non-ASCII letter: the game starts, the README's uninstall takes it away
. "$(dirname "$0")/../lanzador/comun.sh"

# The README's commands, word for word, run from a folder whose build/ is this build.
readme_command() {  # start of the command
    local line
    line=$(grep -m 1 -E "^    $1" "$source_dir/README.md") || fail "the README has no command '$1...'"
    echo "${line#    }"
}
install_command=$(readme_command 'cmake --install build .*~/\.local')
uninstall_command=$(readme_command 'cmake --build build --target uninstall')
keep_manifest
odd=$WORK/"a b'\$[1]ñ"
home=$odd/home
clone=$odd/clone
mkdir -p "$home" "$clone"
ln -s "$build_dir" "$clone/build"
in_clone() {  # command
    (cd "$clone" && env -u XDG_DATA_HOME HOME="$home" bash -c "$1") >"$WORK/command.log" 2>&1 ||
        fail "'$1': $(cat "$WORK/command.log")"
}

in_clone "$install_command"
local_prefix=$home/.local
expected_tree bin | sort -k2 >"$WORK/expected"
(cd "$local_prefix" && find . ! -type d -printf '%m %P\n') | sort -k2 >"$WORK/installed"
diff -u "$WORK/expected" "$WORK/installed" || fail "the tree in ~/.local differs from the expected one"

# The player's folder is ~/.local/share/kiro, the installed files stay apart from it.
start_x
start_launcher "$local_prefix/bin/kiro" -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy
wait_title_screen
player_dir=$local_prefix/share/kiro
expect_eq "game's working folder" "$(readlink "/proc/$(game_pid)/cwd")" "$player_dir"
expect_links "$player_dir" "$local_prefix/$data_subdir"
escape_title
expect_status "status after Esc on the title screen" 0

# The uninstall leaves the player's folder alone, and nothing else of the install. ~/.cache is
# not the game's: on SDL 1.2 over SDL 2, Mesa keeps its shader cache there.
in_clone "$uninstall_command"
left=$(cd "$home" && find . -path ./.cache -prune -o ! -type l -print | sort)
expected_left=$(printf '%s\n' . ./.local ./.local/share ./.local/share/kiro)
expect_eq "what the uninstall left in HOME, links aside" "$left" "$expected_left"
