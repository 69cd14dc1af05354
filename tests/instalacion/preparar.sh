#!/usr/bin/env bash
# preparar.sh -- installs the build into the prefix the other install tests read
. "$(dirname "$0")/comun.sh"

keep_manifest
rm -rf "$prefix"
cmake --install "$build_dir" --strip --prefix "$prefix" >"$WORK/install.log" || fail "cmake --install: $(cat "$WORK/install.log")"
