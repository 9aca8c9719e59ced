#!/bin/sh
# Installs the Debian packages that building, running and testing tonvela
# need, but only those that are missing. Run as root (or through sudo).
set -eu

# Fonts: Noto CJK draws Chinese and Latin; DejaVu Sans draws the Arabic
# script (Uyghur names and addresses) and Hebrew. Thai, Devanagari, Tibetan
# and Mongolian have no font here: Qt draws its missing-glyph box for them,
# measured like any glyph, so reports keep their layout and the tests of
# those scripts run on it; a practice that writes them installs Debian's
# Noto fonts for them (fonts-noto-core, fonts-noto-extra) or, for Thai,
# fonts-thai-tlwg.
PACKAGES="
cmake ninja-build g++ pkg-config ccache clang libclang-rt-14-dev
qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools qttranslations5-l10n
libqt5serialport5-dev libqt5svg5-dev libqt5x11extras5-dev libqt5sql5-sqlite libqt5sql5-odbc
libpoppler-qt5-dev poppler-utils libxml2-utils
libsqlite3-dev sqlite3 libssl-dev openssl zlib1g-dev libjpeg62-turbo-dev
libudev-dev libcurl4-openssl-dev libxcb1-dev libx11-dev libxtst-dev
unixodbc unixodbc-dev tdsodbc odbc-postgresql libsqliteodbc
cups-daemon cups-client printer-driver-cups-pdf curl
fonts-noto-cjk fonts-dejavu-core xvfb xauth socat
libgtest-dev libbenchmark-dev
python3 python3-xlrd python3-cryptography python3-pyftpdlib python3-hl7
python3-pil
"

# The remote database channel opens the driver named "SQL Server" (the
# setting Transfer/DBDriver); on Linux that is FreeTDS. Registered once, and
# never over a registration the practice made itself.
register_sql_server_driver() {
    command -v odbcinst >/dev/null 2>&1 || return 0
    if odbcinst -q -d -n "SQL Server" >/dev/null 2>&1; then
        return 0
    fi
    lib=$(dpkg -L tdsodbc 2>/dev/null | grep '/libtdsodbc\.so$' | head -n 1)
    [ -n "$lib" ] || return 0
    template=$(mktemp)
    printf '[SQL Server]\nDescription=FreeTDS driver for SQL Server\nDriver=%s\n' "$lib" >"$template"
    if [ "$(id -u)" -eq 0 ]; then
        odbcinst -i -d -f "$template" >/dev/null
    elif command -v sudo >/dev/null 2>&1; then
        sudo odbcinst -i -d -f "$template" >/dev/null
    fi
    rm -f "$template"
}

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    register_sql_server_driver
    exit 0
fi

echo "tonvela: installing missing packages:$missing"
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO=sudo
    else
        echo "tonvela: these packages are missing; as root, run:" >&2
        echo "    apt-get update && apt-get install -y$missing" >&2
        exit 1
    fi
else
    SUDO=""
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
register_sql_server_driver
