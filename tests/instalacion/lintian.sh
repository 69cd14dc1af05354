#!/usr/bin/env bash
# lintian.sh -- lintian finds no error and no warning in the .deb; each remaining remark is explained in docs/packaging.md
. "$(dirname "$0")/comun.sh"

debs=("$package_dir"/kiro_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $package_dir"
# lintian's own exit status only reports errors; every line it prints is looked at here.
lintian --info --pedantic "${debs[0]}" >"$WORK/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$WORK/lintian.log" >"$WORK/remarks" || true
errors_and_warnings=$(grep -E '^[EW]: ' "$WORK/remarks" || true)
expect_eq "lintian's errors and warnings" "$errors_and_warnings" ""
unknown=$(grep -vE '^[IP]: ' "$WORK/remarks" || true)
expect_eq "lintian's other output" "$unknown" ""

# The packaging notes name every info or pedantic tag that is left, with its reason.
while read -r _ _ tag _; do
    expect_contains "docs/packaging.md" "$source_dir/docs/packaging.md" "\`$tag\`"
done <"$WORK/remarks"
