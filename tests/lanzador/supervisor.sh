#!/usr/bin/env bash
# supervisor.sh -- the launcher keeps the signals its caller ignored, ends by the signal that ended the game, leaves nothing when its whole group is killed, does not stop for a closed standard output, and is held at most 2 s by one nobody reads
. "$(dirname "$0")/comun.sh"

# SIGQUIT would leave a core of the game in the player's folder.
ulimit -c 0
scratch_dir=$WORK/tmp
mkdir "$scratch_dir"
launcher=$prefix/bin/kiro
game=$prefix/libexec/kiro/kiro
headless=(SDL_VIDEODRIVER=dummy XDG_DATA_HOME="$WORK/data" TMPDIR="$scratch_dir")
# The mixer fails on a device that does not exist, and the launcher starts the game again on dummy.
declare -A sound=([with]=SDL_AUDIODRIVER=dummy [without]="SDL_AUDIODRIVER=alsa AUDIODEV=kiro-no-such-device")

signal_status() {  # signal
    echo $((128 + $(kill -l "$1")))
}

# The process of the program EXE in SESSION whose environment holds SETTING.
find_process() {  # session exe setting
    local pid
    for pid in $(pgrep -s "$1"); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$2" ] || continue
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF -- "$3" || continue
        echo "$pid"
        return 0
    done
    return 1
}
wait_process() {  # what session exe setting; sets found
    local tries=0
    until found=$(find_process "$2" "$3" "$4"); do
        (( ++tries < poll_tries )) || fail "$1: no $3 with $4 in the session: $(ps -o pid,stat,args -s "$2")"
        sleep "$POLL"
    done
}
expect_nothing_left() {  # what session
    launcher_pid=$2
    wait_session_ended "$1"
    expect_eq "$1: left in TMPDIR" "$(ls -A "$scratch_dir")" ""
}

# ---- Signals the caller ignored stay ignored, in the launcher and in the game ----

# A stand-in game that writes down the signals it ignores, then waits.
copy=$WORK/copy
cp -a "$prefix" "$copy"
ignored=$WORK/ignored
printf '#!/bin/sh\ngrep "^SigIgn:" /proc/self/status >"$KIRO_IGNORED"\nexec sleep 1000\n' >"$copy/libexec/kiro/kiro"
ignores() {  # signal: true when the stand-in game ignores it
    local mask
    mask=$(awk '{print $2}' "$ignored")
    (( (0x$mask >> ($(kill -l "$1") - 1)) & 1 ))
}
stand_in=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$WORK/data" KIRO_IGNORED="$ignored")
# nohup ignores HUP; a script's command run with & ignores INT and QUIT.
callers=(
    "nohup|HUP|nohup"
    "a script's &|INT QUIT|bash -c '\"\$0\" & wait'"
)
for caller in "${callers[@]}"; do
    IFS='|' read -r name signals how <<<"$caller"
    rm -f "$ignored"
    eval "exec setsid env --default-signal=INT,QUIT ${stand_in[*]@Q} $how ${copy@Q}/bin/kiro" \
        >"$WORK/out" 2>"$WORK/err" </dev/null &
    session=$!
    at_exit "kill -KILL -- -$session 2>/dev/null || true"
    tries=0
    until [ -s "$ignored" ]; do
        (( ++tries < poll_tries )) || fail "$name: the stand-in game did not start: $(cat "$WORK/err")"
        sleep "$POLL"
    done
    launcher_pid=$(find_process "$session" "$copy/bin/kiro" "KIRO_IGNORED=$ignored") ||
        fail "$name: no launcher"
    for signal in $signals; do
        ignores "$signal" || fail "$name: the game does not ignore SIG$signal: $(cat "$ignored")"
        kill -s "$signal" -- "-$session"
    done
    sleep 1
    running "$launcher_pid" || fail "$name: a signal the caller ignored ended the launcher"
    find_process "$session" "$copy/libexec/kiro/kiro" "KIRO_IGNORED=$ignored" >/dev/null ||
        find_process "$session" /usr/bin/sleep "KIRO_IGNORED=$ignored" >/dev/null ||
        fail "$name: a signal the caller ignored ended the game"
    kill -s TERM "$launcher_pid"
    expect_nothing_left "$name" "$session"
done

# ---- The launcher ends by the signal that ended the game ----

# As a shell sees it, at once or in a loop: a loop stopped by INT from its terminal stops.
for signal in INT TERM HUP QUIT; do
    setsid env --default-signal=INT,QUIT "${headless[@]}" ${sound[with]} \
        bash -c '"$0"; echo "status $?" >"$1"' "$launcher" "$WORK/status" >"$WORK/out" 2>"$WORK/err" </dev/null &
    session=$!
    at_exit "kill -KILL -- -$session 2>/dev/null || true"
    wait_process "SIG$signal" "$session" "$game" "${sound[with]}"
    launcher_pid=$(ps -o ppid= -p "$found" | tr -d ' ')
    kill -s "$signal" "$launcher_pid"
    expect_nothing_left "SIG$signal" "$session"
    expect_eq "the status a shell sees after SIG$signal" "$(cat "$WORK/status")" "status $(signal_status "$signal")"
done
setsid env --default-signal=INT,QUIT "${headless[@]}" ${sound[with]} \
    bash -c 'while :; do "$0"; echo "again" >>"$1"; done' "$launcher" "$WORK/loop" >"$WORK/out" 2>"$WORK/err" </dev/null &
session=$!
wait_process "the loop" "$session" "$game" "${sound[with]}"
kill -s INT -- "-$session"
expect_nothing_left "SIGINT to a shell loop" "$session"
[ ! -e "$WORK/loop" ] || fail "the shell loop went on after SIGINT"

# ---- Killed with its whole group, or without a standard output, with and without sound ----

for kind in with without; do
    what="SIGKILL to the group, $kind a sound device"
    setsid env --default-signal=INT,QUIT "${headless[@]}" ${sound[$kind]} "$launcher" \
        >"$WORK/out" 2>"$WORK/err" </dev/null &
    session=$!
    at_exit "kill -KILL -- -$session 2>/dev/null || true"
    # Without a sound device, the game started again without sound.
    wait_process "$what" "$session" "$game" "${sound[with]}"
    kill -s KILL -- "-$session"
    expect_nothing_left "$what" "$session"

    for output in closed "read by head -c 1"; do
        what="standard output $output, $kind a sound device"
        if [ "$output" = closed ]; then
            setsid env --default-signal=INT,QUIT "${headless[@]}" ${sound[$kind]} \
                bash -c '"$0" >&-; echo "status $?" >"$1"' "$launcher" "$WORK/status" 2>"$WORK/err" </dev/null &
        else
            setsid env --default-signal=INT,QUIT "${headless[@]}" ${sound[$kind]} \
                bash -c '"$0" | head -c 1 >/dev/null; echo "status ${PIPESTATUS[0]}" >"$1"' "$launcher" "$WORK/status" \
                2>"$WORK/err" </dev/null &
        fi
        session=$!
    at_exit "kill -KILL -- -$session 2>/dev/null || true"
        wait_process "$what" "$session" "$game" "${sound[with]}"
        launcher_pid=$(ps -o ppid= -p "$found" | tr -d ' ')
        sleep 1
        running "$found" || fail "$what: the game ended: $(cat "$WORK/err")"
        kill -s TERM "$launcher_pid"
        expect_nothing_left "$what" "$session"
        expect_eq "$what: status" "$(cat "$WORK/status")" "status $(signal_status TERM)"
    done
done

# ---- Once the game has ended, an output nobody reads holds the launcher two seconds at most ----

# A stand-in game that writes more than the launcher keeps and the pipes hold, then ends.
ended=$WORK/ended
printf '#!/bin/sh\nhead -c 160000 /dev/zero\ntouch "$KIRO_ENDED"\n' >"$copy/libexec/kiro/kiro"
unread=$WORK/unread
mkfifo "$unread"
sleep 1000 <"$unread" &
reader=$!
at_exit "kill $reader 2>/dev/null || true"
setsid env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$WORK/data" KIRO_ENDED="$ended" \
    "$copy/bin/kiro" >"$unread" 2>"$WORK/err" </dev/null &
launcher_pid=$!
at_exit "kill -KILL -- -$launcher_pid 2>/dev/null || true"
tries=0
until [ -e "$ended" ]; do
    (( ++tries < poll_tries )) || fail "the stand-in game did not end: $(cat "$WORK/err")"
    sleep 0.01
done
game_ended=$(now_ms)
wait_launcher
took=$(( $(now_ms) - game_ended ))
expect_status "status with an output nobody reads" 0
((took <= end_bound_ms)) || fail "an output nobody reads held the launcher $took ms after the game's end"
echo "an output nobody reads held the launcher $took ms after the game's end"
