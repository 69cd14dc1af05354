# comun.sh -- what the install tests share beside tests/base.sh: the fixture's install and package, the run-time files, the install's tree and records
# Sourced by each test, and by tests/lanzador/comun.sh for the launcher's tests; CTest passes
# KIRO_SOURCE_DIR, KIRO_BUILD_DIR, KIRO_PREFIX (the fixture's install), KIRO_PACKAGE_DIR (the
# fixture's .deb) and KIRO_VERSION.
set -euo pipefail
. "${KIRO_SOURCE_DIR:?}/tests/base.sh"

source_dir=$KIRO_SOURCE_DIR
build_dir=${KIRO_BUILD_DIR:?}
prefix=${KIRO_PREFIX:?}
package_dir=${KIRO_PACKAGE_DIR:?}

# What the game reads from its working directory, which the launcher links exactly, and the
# icon's sizes, as CMake lists them.
mapfile -t runtime_files <"$build_dir/runtime_files.txt"
mapfile -t icon_sizes <"$build_dir/icon_sizes.txt"
data_subdir=share/games/kiro

# Polls are bounded so a broken game fails the test instead of hanging it; the bounds are
# generous: poll_tries looks POLL apart, and as long for Xvfb to start.
POLL=0.1
poll_tries=600
WAIT_X=60

# CMake wraps its messages; the words of a log on one line, one space between them.
flatten() {  # file
    tr -s ' \n' '  ' <"$1" >"$1.flat"
    echo "$1.flat"
}

# Every file of a tree with its checksum, by path relative to the tree.
checksums() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# An install from a test rewrites the build's install_manifest.txt and the record of its prefix,
# and the uninstall acts on every record; the builder's own are set aside for the test and come
# back afterwards, so an uninstall never removes the builder's installs, nor keeps a test's record.
keep_manifest() {
    local manifest=$build_dir/install_manifest.txt records=$build_dir/install_records
    if [ -e "$manifest" ]; then
        cp -p "$manifest" "$WORK/manifest.kept"
        at_exit "mv -f $(printf %q "$WORK/manifest.kept") $(printf %q "$manifest")"
    else
        at_exit "rm -f $(printf %q "$manifest")"
    fi
    # The test's records go, only the files an install names so and their folder.
    at_exit "rm -f $(printf %q "$records")/*.record && { [ ! -d $(printf %q "$records") ] || rmdir $(printf %q "$records"); }"
    if [ -e "$records" ]; then
        mv "$records" "$WORK/records.kept"
        at_exit "mv $(printf %q "$WORK/records.kept") $(printf %q "$records")"
    fi
}

# The files every install makes, relative to its prefix, with their modes: "MODE PATH" lines.
expected_tree() {  # launcher_folder
    echo "755 $1/kiro"
    echo "755 libexec/kiro/kiro"
    for file in "${runtime_files[@]}"; do
        echo "644 $data_subdir/$file"
    done
    echo "644 share/applications/kiro.desktop"
    for size in "${icon_sizes[@]}"; do
        echo "644 share/icons/hicolor/${size}x${size}/apps/kiro.png"
    done
    echo "644 share/metainfo/org.example.kiro.metainfo.xml"
    echo "644 share/man/man6/kiro.6.gz"
    echo "644 share/doc/kiro/copyright"
    echo "644 share/doc/kiro/changelog.gz"
}
