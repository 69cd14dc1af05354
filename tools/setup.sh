# setup.sh -- installs the Debian packages kiro needs that are missing, then builds it
# Sourced by play.sh and test.sh; KIRO_PACKAGES lists what the caller needs.

kiro_build_packages=(cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev
                     libsdl-mixer1.2-dev libpng-dev libjpeg-dev fonts-dejavu-core)
kiro_test_packages=(libgtest-dev xvfb xauth xdotool imagemagick x11-utils desktop-file-utils appstream dpkg-dev file procps man-db lintian
                    clang libclang-rt-14-dev libx11-dev gdb)

kiro_install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

kiro_build() {
    cmake -S . -B build "$@"
    cmake --build build -j "$(nproc)"
}
