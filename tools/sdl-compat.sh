# sdl-compat.sh -- a private SDL 1.2 on SDL 2 (Debian's libsdl1.2-compat) to build and run kiro on, leaving the system's SDL 1.2 alone
# Sourced (`. tools/sdl-compat.sh`): prepares build-sdl-compat/ when needed, exports PKG_CONFIG_PATH
# and LD_LIBRARY_PATH, and defines kiro_compat_cmake and kiro_compat_linked.
# Run (`bash tools/sdl-compat.sh`): prepares it and prints those exports.
#
# The packages are downloaded and unpacked, never installed: installing libsdl1.2-compat-dev
# would remove libsdl1.2-dev from the system. A build tree configured with this environment
# links libSDL from the private root; LD_LIBRARY_PATH then gives that library to the game and to
# SDL_image, SDL_ttf and SDL_mixer, which load libSDL-1.2.so.0 by name, alike.

KIRO_COMPAT_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KIRO_COMPAT_DIR=$KIRO_COMPAT_SOURCE/build-sdl-compat   # under /build*/, which git ignores
KIRO_COMPAT_LIBDIR=$KIRO_COMPAT_DIR/root/usr/lib/x86_64-linux-gnu
KIRO_COMPAT_PACKAGES=(libsdl1.2-compat libsdl1.2-compat-shim libsdl1.2-compat-dev)

# kiro_pc_value PATH: PATH as a value in a .pc file, where pkg-config splits the flags at spaces
# and reads quotes and backslashes.
kiro_pc_value() {
    printf '%s' "$1" | sed -e 's/[\\ '\''"]/\\&/g'
}

kiro_compat_prepare() {
    local debs=$KIRO_COMPAT_DIR/debs root=$KIRO_COMPAT_DIR/root pc=$KIRO_COMPAT_DIR/pc

    # The compatibility layer loads the system's SDL 2 at run time.
    . "$KIRO_COMPAT_SOURCE/tools/setup.sh"
    if kiro_sdl_is_compat "$(kiro_system_sdl_version)"; then
        echo "the system's SDL 1.2 is already the one over SDL 2: there is no other to unpack" >&2
        return 1
    fi
    kiro_install_missing libsdl2-2.0-0 || return 1

    mkdir -p "$debs" || return 1
    local p deb missing=()
    for p in "${KIRO_COMPAT_PACKAGES[@]}"; do
        for deb in "$debs/${p}"_*.deb; do
            [ -e "$deb" ] || missing+=("$p")
        done
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Downloading: ${missing[*]}" >&2
        # A machine that had everything installed may never have fetched the package lists.
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        (cd "$debs" && apt-get download -q "${missing[@]}") ||
            { "${sudo[@]}" apt-get update -q && (cd "$debs" && apt-get download -q "${missing[@]}"); } ||
            return 1
    fi

    # Unpacked afresh whenever a package is newer than the root, so the root is always theirs.
    if [ ! -e "$pc/sdl.pc" ] || [ -n "$(find "$debs" -name '*.deb' -newer "$pc/sdl.pc")" ]; then
        rm -rf "$root" "$pc"
        mkdir -p "$root" "$pc" || return 1
        for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$root" || return 1; done
        local line
        while IFS= read -r line; do
            case $line in
                prefix=*) line=prefix=$(kiro_pc_value "$root/usr") ;;
                libdir=*) line=libdir=$(kiro_pc_value "$KIRO_COMPAT_LIBDIR") ;;
                includedir=*) line=includedir=$(kiro_pc_value "$root/usr/include") ;;
            esac
            printf '%s\n' "$line"
        done <"$KIRO_COMPAT_LIBDIR/pkgconfig/sdl12_compat.pc" >"$pc/sdl.pc" || return 1
    fi

    KIRO_COMPAT_PKG_CONFIG_PATH=$pc${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
    KIRO_COMPAT_LD_LIBRARY_PATH=$KIRO_COMPAT_LIBDIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
}

# kiro_compat_cmake BUILD_DIR [CMAKE_ARGS...]: configures a build tree on the private SDL. It
# gets no RPATH to the private root, so its programs are byte for byte those an install puts in
# place; LD_LIBRARY_PATH finds the library for both.
kiro_compat_cmake() {
    cmake -S "$KIRO_COMPAT_SOURCE" -B "$1" -DCMAKE_SKIP_BUILD_RPATH=ON "${@:2}"
}

# kiro_compat_linked PROGRAM: true when PROGRAM, run with this environment, gets the private SDL;
# without it, a build tree on the private SDL would quietly run on the system's.
kiro_compat_linked() {
    ldd "$1" | grep -qF "=> $KIRO_COMPAT_LIBDIR/libSDL-1.2.so.0 "
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    kiro_compat_prepare >&2
    printf 'export PKG_CONFIG_PATH=%q\nexport LD_LIBRARY_PATH=%q\n' \
        "$KIRO_COMPAT_PKG_CONFIG_PATH" "$KIRO_COMPAT_LD_LIBRARY_PATH"
else
    kiro_compat_prepare && export PKG_CONFIG_PATH=$KIRO_COMPAT_PKG_CONFIG_PATH \
        LD_LIBRARY_PATH=$KIRO_COMPAT_LD_LIBRARY_PATH
fi
