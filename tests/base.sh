# base.sh -- what the journeys, the install and launcher tests and the benchmarks share: messages, a scratch folder undone at exit, times, checks, private X servers
# Sourced first by tests/e2e/comun.sh, tests/instalacion/comun.sh and bench/comun.sh, each of
# which keeps what is its own. WAIT_X, POLL and X_SCREEN may be set before or after.

SCRIPT=$(basename "$0" .sh)   # the script's name in its messages
SKIPPED=77                    # the status of a script that cannot run here, which CTest counts as skipped

# fail MESSAGE: the script ends, failed, saying why.
fail() {
    echo "$SCRIPT: $*" >&2
    exit 1
}

# skip REASON: the script cannot run here; test.sh's summary gives the reason.
skip() {
    echo "$SCRIPT: skipped: $*"
    exit "$SKIPPED"
}

# ---- the scratch folder, and what is undone at exit

WORK=$(mktemp -d)
# at_exit CODE: a line of shell run at exit, after those given before it, whether or not they
# fail. AT_EXIT holds them in order, so a script may put one first. The X servers end after
# them, the scratch folder goes last; EXIT_STATUS is the script's status meanwhile.
AT_EXIT=()
at_exit() {
    AT_EXIT+=("$1")
}
on_exit() {
    EXIT_STATUS=$?
    set +eu
    local code pid
    for code in "${AT_EXIT[@]}"; do
        eval "$code"
    done
    for pid in "${X_PIDS[@]}"; do
        kill -CONT "$pid" 2>/dev/null
        kill "$pid" 2>/dev/null
    done
    rm -rf --one-file-system -- "$WORK"
    exit "$EXIT_STATUS"
}
trap on_exit EXIT

# ---- times, processes and checks

now_us() {
    echo "${EPOCHREALTIME/./}"
}

now_ms() {
    local us=${EPOCHREALTIME/./}
    echo $((us / 1000))
}

# link_runtime_files BUILD_DIR FOLDER: FOLDER holds links to the build's run-time files, as CMake
# lists them in the build folder, and is a folder the built kiro can run in.
link_runtime_files() {
    local f files
    mapfile -t files <"$1/runtime_files.txt"
    mkdir -p "$2"
    for f in "${files[@]}"; do
        ln -sf "$1/$f" "$2/$f"
    done
}

# running PID: true while the process runs. A child that has ended stays a zombie until waited
# for, which kill -0 still finds.
running() {
    local state
    state=$(ps -o stat= -p "$1") || return 1
    [[ $state != Z* ]]
}

# Checks, each failing the script with what it names.
expect_eq() {  # what actual expected
    [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

expect_contains() {  # what file text
    grep -qF -- "$3" "$2" || fail "$1 does not contain '$3': $(cat "$2")"
}

expect_lacks() {  # what file text
    ! grep -qF -- "$3" "$2" || fail "$1 contains '$3': $(cat "$2")"
}

# ---- private X servers

X_SCREEN=${X_SCREEN:-800x600x24}   # a new server's screen: its size and depth
WAIT_X=${WAIT_X:-20}               # seconds a new server may take to give its display
POLL=${POLL:-0.1}                  # seconds between two looks at what is awaited
X_PIDS=()                          # the servers still to end at exit
XVFB_PID=                          # the script's own server, which DISPLAY names

# new_x NAME [XVFB_OPTION...]: an Xvfb of X_SCREEN logging to WORK/NAME.log; sets X_PID, and
# X_DISPLAY once the server gives its display. -displayfd picks a free display number, so
# scripts running at once get servers of their own. Without -noreset the server resets whenever
# its last client leaves (a screenshot, a key), and a client that connects meanwhile is refused.
new_x() {
    local name=$1 deadline=$((SECONDS + WAIT_X))
    shift
    # Emptied here: a server of the same name before it left its number, which the loop below
    # could read before this one's shell opens the file.
    : >"$WORK/$name.display"
    Xvfb -displayfd 3 -screen 0 "$X_SCREEN" -noreset -nolisten tcp "$@" 3>"$WORK/$name.display" \
        >"$WORK/$name.log" 2>&1 &
    X_PID=$!
    X_PIDS+=("$X_PID")
    until [ -s "$WORK/$name.display" ]; do
        running "$X_PID" || fail "Xvfb ended: $(cat "$WORK/$name.log")"
        [ $SECONDS -lt $deadline ] || fail "Xvfb gave no display in $WAIT_X s: $(cat "$WORK/$name.log")"
        sleep "$POLL"
    done
    X_DISPLAY=:$(head -1 "$WORK/$name.display")
}

# start_x [XVFB_OPTION...]: the script's own X server, in DISPLAY; its log is WORK/xvfb.log.
start_x() {
    new_x xvfb "$@"
    XVFB_PID=$X_PID
    export DISPLAY=$X_DISPLAY
}

# end_x: the script's own X server ends now.
end_x() {
    local kept=() pid
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    for pid in "${X_PIDS[@]}"; do
        [ "$pid" = "$XVFB_PID" ] || kept+=("$pid")
    done
    X_PIDS=("${kept[@]}")
    XVFB_PID=
}
