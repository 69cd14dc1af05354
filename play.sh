#!/usr/bin/env bash
# play.sh -- installs what is missing, builds kiro and starts it
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
kiro_install_missing "${kiro_build_packages[@]}"
kiro_build -DKIRO_TESTS=OFF
# The build folder is the game's folder; the supervisor says why when the game could not start.
cd build
exec ./kiro-play
