#!/usr/bin/env bash
# play.sh -- installs what is missing, builds kiro and starts it
set -euo pipefail

usage='usage: ./play.sh [--help]'
if [ $# -gt 0 ]; then
    if [ "$*" = --help ] || [ "$*" = -h ]; then
        cat <<EOT
$usage
Installs the Debian packages kiro needs that are missing (through apt-get, with sudo when you
are not root), builds the game into build/ and starts it there; cd build && ./kiro starts it
again. Its high scores are kept in build/maxi.pun.
EOT
        exit 0
    fi
    echo "play.sh: unknown argument: $*" >&2
    echo "$usage" >&2
    exit 2
fi

cd "$(dirname "$0")"
. tools/setup.sh
kiro_install_missing "${kiro_build_packages[@]}"
kiro_build -DKIRO_TESTS=OFF
# The build folder is the game's folder; the supervisor says why when the game could not start.
cd build
exec ./kiro-play
