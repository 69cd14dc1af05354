#!/usr/bin/env bash
# validacion.sh -- the installed desktop entry, AppStream metainfo and manual page pass their checkers
. "$(dirname "$0")/comun.sh"

share=$prefix/share
desktop_file=$share/applications/kiro.desktop
metainfo=$share/metainfo/org.example.kiro.metainfo.xml

desktop-file-validate "$desktop_file" >"$WORK/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
expect_eq "desktop-file-validate's remarks" "$(cat "$WORK/desktop.log")" ""
expect_contains "the desktop entry" "$desktop_file" "Categories=Game;ArcadeGame;"
expect_contains "the desktop entry" "$desktop_file" "Exec=kiro"
[ -x "$prefix/bin/kiro" ] || fail "the desktop entry's program is not installed as bin/kiro"

appstreamcli validate --no-net "$metainfo" >"$WORK/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
# The tree check also ties the metainfo to the installed desktop entry and icons.
appstreamcli validate-tree --no-net "$prefix" >"$WORK/tree.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$WORK/tree.log")"
expect_contains "the metainfo" "$metainfo" '<content_rating type="oars-1.1">'
expect_contains "the metainfo" "$metainfo" '<image>https://example.org/'
expect_contains "the metainfo" "$metainfo" '<project_license>GPL-3.0-or-later</project_license>'

# One version and one release date: the metainfo's latest release, the manual page's header and
# NEWS's first entry say the same.
news_heading=$(head -n 1 "$source_dir/NEWS")
[[ $news_heading =~ ^kiro\ ([^ ]+)\ \(([0-9-]+)\)$ ]] || fail "NEWS opens with '$news_heading'"
expect_eq "NEWS's latest version" "${BASH_REMATCH[1]}" "$KIRO_VERSION"
release_date=${BASH_REMATCH[2]}
expect_contains "the metainfo's latest release" "$metainfo" "<release version=\"$KIRO_VERSION\" date=\"$release_date\"/>"
expect_eq "the manual page's header" "$(zcat "$share/man/man6/kiro.6.gz" | grep '^\.TH ')" \
    ".TH KIRO 6 $release_date \"kiro $KIRO_VERSION\" \"Games\""

# The menu entry and the software centres search by the same words.
desktop_keywords=$(sed -n 's/^Keywords=//p' "$desktop_file" | tr ';' '\n' | sed '/^$/d' | sort)
metainfo_keywords=$(sed -n 's:.*<keyword>\(.*\)</keyword>.*:\1:p' "$metainfo" | sort)
[ -n "$desktop_keywords" ] || fail "the desktop entry has no keywords"
expect_eq "the metainfo's keywords" "$metainfo_keywords" "$desktop_keywords"

# man's own lint: any warning from the formatter fails.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man6/kiro.6.gz" >/dev/null 2>"$WORK/man.log"
expect_eq "warnings of the manual page" "$(cat "$WORK/man.log")" ""
man_text=$(MANWIDTH=80 man -l "$share/man/man6/kiro.6.gz" 2>/dev/null | col -b)
for section in NAME SYNOPSIS CONTROLS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -qx "$section" <<<"$man_text" || fail "the manual page has no $section section"
done
for word in SDL_AUDIODRIVER XDG_DATA_HOME maxi.pun; do
    grep -qF "$word" <<<"$man_text" || fail "the manual page does not mention $word"
done
