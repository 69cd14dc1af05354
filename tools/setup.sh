# setup.sh -- installs the Debian packages kiro needs that are missing, then builds it
# Sourced by play.sh and test.sh, which install the lists they need.

kiro_build_packages=(cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev
                     libsdl-mixer1.2-dev libpng-dev libjpeg-dev libxcb1-dev fonts-dejavu-extra)
kiro_test_packages=(libgtest-dev xvfb xauth xdotool imagemagick x11-utils desktop-file-utils appstream dpkg-dev file procps man-db lintian acl
                    clang libclang-rt-dev libx11-dev gdb sway grim jq libwayland-dev libxkbcommon-dev
                    pulseaudio-utils dbus-daemon)
# Commands the tests and the newcomer's trial use that Debian 12, 13 and testing all have in
# util-linux, which every system holds; a system that ships one apart gets the package of its
# name, and only where the command is missing.
kiro_test_commands=(setpriv)

# The sound servers the sound journeys play through. A system that has one already, as a desktop
# has, gets neither: a second would contend with it for the sound socket at the next login.
kiro_sound_server_packages=(pulseaudio pipewire pipewire-pulse wireplumber)

kiro_missing_sound_servers() {
    dpkg-query -W -f='${Status}\n' pulseaudio pipewire-pulse 2>/dev/null | grep -q 'install ok installed' ||
        echo "${kiro_sound_server_packages[@]}"
}

# kiro_missing_commands COMMAND...: those of them not found, which are also their packages' names.
kiro_missing_commands() {
    local c
    for c in "$@"; do
        command -v "$c" >/dev/null || echo "$c"
    done
}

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

# The SDL 1.2 the build finds, e.g. 1.2.15 (the classic library) or 1.2.68 (the one over SDL 2).
kiro_system_sdl_version() {
    pkg-config --modversion sdl
}

# kiro_sdl_is_compat VERSION: true for SDL 1.2 over SDL 2, whose versions start at 1.2.50.
KIRO_COMPAT_FIRST_PATCH=50
kiro_sdl_is_compat() {
    [ "${1##*.}" -ge "$KIRO_COMPAT_FIRST_PATCH" ]
}

# Everything ./test.sh needs.
kiro_install_test_set_up() {
    kiro_install_missing "${kiro_build_packages[@]}" "${kiro_test_packages[@]}" \
        $(kiro_missing_commands "${kiro_test_commands[@]}") $(kiro_missing_sound_servers)
}
