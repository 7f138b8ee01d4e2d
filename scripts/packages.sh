#!/usr/bin/env bash
# Installs the Debian packages Quorvane builds, runs and tests with, when any is missing.
#
#   scripts/packages.sh            what building and testing need
#   scripts/packages.sh --desktop  that, and the desktop applications the program hands its
#                                  documents (.docx, .dotx) and workbooks (.xlsx) to
#
# The document and export tests convert with LibreOffice Writer and Calc headless. Each comes
# in two builds that exclude each other: the lean one without a GUI (enough for the tests, so
# a test machine installs that one) and the desktop one, which converts just as well. A desktop
# installs Writer and Calc with their application entries, which register them for the
# OOXML types, and xdg-utils, through which the program asks which application opens a file.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
    libxlsxwriter-dev libzip-dev libcups2-dev libsodium-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql cups cups-bsd cups-client printer-driver-cups-pdf
    xvfb xauth fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming fontconfig
    sqlite3 poppler-utils clang-format
)
DESKTOP=(libreoffice-writer libreoffice-calc xdg-utils desktop-file-utils)

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

case ${1:-} in
--desktop) PACKAGES+=("${DESKTOP[@]}") ;;
"")
    if ! installed libreoffice-writer; then
        PACKAGES+=(libreoffice-writer-nogui)
    fi
    if ! installed libreoffice-calc; then
        PACKAGES+=(libreoffice-calc-nogui)
    fi
    ;;
*)
    echo "usage: $0 [--desktop]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${PACKAGES[@]}"; do
    if ! installed "$package"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
    SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
# The desktop Writer and Calc replace their no-GUI builds, which apt removes on the way.
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
