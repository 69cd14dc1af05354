#!/usr/bin/env bash
# play.sh -- installs what is missing, builds kiro and starts it
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
. tools/run-game.sh
kiro_install_missing "${kiro_build_packages[@]}"
kiro_build -DKIRO_TESTS=OFF
cd build
kiro_run_game ./kiro
