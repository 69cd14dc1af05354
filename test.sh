#!/usr/bin/env bash
# test.sh -- installs what is missing, builds kiro with its tests and runs them all
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
kiro_install_missing "${kiro_build_packages[@]}" "${kiro_test_packages[@]}"
kiro_build -DKIRO_TESTS=ON
cd build
ctest --output-on-failure -j "$(nproc)"
