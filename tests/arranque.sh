#!/usr/bin/env bash
# arranque.sh -- the real kiro's start-up failures: its messages and exit statuses
# Usage: arranque.sh KIRO RUNTIME_DIR SDL_SONDA
set -u
kiro=$1
runtime=$2
sonda=$3
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fallos=0

# check NAME FILES STATUS STDOUT [AUDIO_DRIVER [VAR=VALUE...]]: runs kiro in a folder holding
# only FILES (names linked from the build) and compares its exit status and its whole standard
# output. Its standard error (SDL's and the libraries' complaints) is shown only on a failure:
# a sanitizer's report there ends the game with status 1 before its output is written.
check() {
    local name=$1 files=$2 status=$3 expected=$4 audio=${5:-dummy}
    local extra=("${@:6}")
    local dir err
    dir=$(mktemp -d) err=$(mktemp)
    for f in $files; do ln -s "$runtime/$f" "$dir/$f"; done
    local out rc
    out=$(cd "$dir" && env SDL_AUDIODRIVER="$audio" "${extra[@]}" timeout 20 "$kiro" 2>"$err"; echo "rc=$?")
    if [ "$out" != "${expected}rc=$status" ]; then
        printf 'FAIL %s\n--- expected (status %s)\n%s\n--- got\n%s\n--- its standard error\n%s\n' \
            "$name" "$status" "$expected" "$out" "$(cat "$err")"
        fallos=$((fallos + 1))
    else
        echo "ok   $name"
    fi
    rm -rf "$dir"
    rm -f "$err"
}

# Expected outputs are exact: the mixer's message has no line end.
depth=$'Profundidad bit=32  byte=4\n'
check "empty folder" "" 2 "${depth}"$'Error al cargar nave0.jpg\n'
check "no sprite sheet" "nave0.jpg letra.ttf" 2 "${depth}"$'Error al cargar nave.png\n'
check "no font" "nave0.jpg nave.png" 2 "${depth}"$'Error cargando Font\n'
all="nave0.jpg nave.png letra.ttf"
mixer_failure="${depth}Error SDL Mixer_Init:"
# A driver that exists but whose device does not: SDL starts, the mixer cannot open the device.
# ALSA with an empty configuration knows no device at all, whichever one SDL asks for (SDL 1.2
# and SDL 2 the one AUDIODEV names, SDL 3 its default) and whatever cards the machine has.
check "no sound device" "$all" 1 "$mixer_failure" alsa AUDIODEV=kiro-no-such-device ALSA_CONFIG_PATH=/dev/null
# A driver SDL does not have: the classic SDL 1.2 starts without sound and leaves the failure
# to the mixer, SDL 1.2 on SDL 2 refuses to start at all. Which one is SDL's to decide, so it is
# asked first; either way the game must end with status 1, printing nothing of its own before.
unknown=nonexistent
if SDL_AUDIODRIVER=$unknown "$sonda" arranca 2>/dev/null; then
    check "unknown sound driver, the mixer fails" "$all" 1 "$mixer_failure" "$unknown"
else
    check "unknown sound driver, SDL refuses to start" "$all" 1 "" "$unknown"
fi

[ "$fallos" -eq 0 ]
