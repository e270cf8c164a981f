#!/bin/sh
# Installs the Debian packages the build and the tests need, and only those that are missing,
# so a second run installs nothing and needs no network.
set -eu
packages="cmake g++ make ninja-build qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
libgl-dev libicu-dev fonts-dejavu-core fonts-material-design-icons-iconfont git unzip xvfb xauth
util-linux procps dbus-daemon"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Run as root, or install them with: sudo apt-get install$missing" >&2
    exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
