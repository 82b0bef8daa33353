# SPDX-License-Identifier: MIT
# Sourced by scripts/run and scripts/test: installs the Debian packages that are missing.

# What building the program needs (python3 makes the converter's table of texts; libxkbcommon-dev
# only so that Qt's CMake files find what they look for and the configure stays quiet).
VISTREL_BUILD_PACKAGES="g++ cmake ninja-build pkg-config python3 qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-tools-dev
  qt6-l10n-tools libxcb1-dev libxcb-shm0-dev
  libxkbcommon-dev fonts-dejavu-core libjpeg62-turbo-dev libspng-dev libdeflate-dev"
# What the tests need besides: GoogleTest and Google Benchmark, clang with its fuzzer runtime,
# the peers that read what we write (Pillow, ImageMagick, netpbm, djpeg), hyperfine for the
# whole-process benchmarks, and a private X server with window managers (openbox, and icewm and
# xfwm4 besides), real input and clipboard tools for the window tests; Xorg with its dummy driver for
# several monitors; a headless Wayland session (sway with XWayland, PipeWire and the screenshot
# portal) with its own screenshot and clipboard tools; the validators of the menu entry and
# metainfo, man for the manual pages, and what builds and checks the Debian package.
VISTREL_TEST_PACKAGES="googletest libgtest-dev libbenchmark-dev hyperfine clang clang-format libclang-rt-14-dev
  python3 python3-pil python3-numpy imagemagick netpbm libgif-dev libjpeg-turbo-progs
  xvfb xauth openbox icewm xfwm4 x11-utils xdotool xclip libx11-dev poppler-utils
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils sway xwayland swaybg grim pipewire
  xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk dbus-x11 wl-clipboard pngcheck optipng
  desktop-file-utils appstream man-db dpkg-dev debhelper fakeroot lintian"

vistrel_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}
