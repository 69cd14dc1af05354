#!/usr/bin/env bash
# arranque.sh -- the real kiro's start-up failures: its messages and exit statuses
# Usage: arranque.sh KIRO RUNTIME_DIR
set -u
kiro=$1
runtime=$2
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fallos=0

# check NAME FILES STATUS STDOUT [AUDIO_DRIVER]: runs kiro in a folder holding only FILES
# (names linked from the build) and compares its exit status and its whole standard output.
check() {
    local name=$1 files=$2 status=$3 expected=$4 audio=${5:-dummy}
    local dir
    dir=$(mktemp -d)
    for f in $files; do ln -s "$runtime/$f" "$dir/$f"; done
    local out rc
    out=$(cd "$dir" && SDL_AUDIODRIVER=$audio timeout 20 "$kiro" 2>/dev/null; echo "rc=$?")
    rm -rf "$dir"
    if [ "$out" != "${expected}rc=$status" ]; then
        printf 'FAIL %s\n--- expected (status %s)\n%s\n--- got\n%s\n' "$name" "$status" "$expected" "$out"
        fallos=$((fallos + 1))
    else
        echo "ok   $name"
    fi
}

# Expected outputs are exact: the mixer's message has no line end.
depth=$'Profundidad bit=32  byte=4\n'
check "empty folder" "" 2 "${depth}"$'Error al cargar nave0.jpg\n'
check "no sprite sheet" "nave0.jpg letra.ttf" 2 "${depth}"$'Error al cargar nave.png\n'
check "no font" "nave0.jpg nave.png" 2 "${depth}"$'Error cargando Font\n'
check "no usable audio" "nave0.jpg nave.png letra.ttf" 1 "${depth}Error SDL Mixer_Init:" nonexistent

[ "$fallos" -eq 0 ]
