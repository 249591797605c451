#!/usr/bin/env bash
# Installs what building, running and testing the suite needs (Debian 12).
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# Another apt (an automatic upgrade at boot, say) may hold the package
# lock: wait for it instead of failing at once.
APT_WAIT=(-o DPkg::Lock::Timeout=900)
$SUDO apt-get "${APT_WAIT[@]}" update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get "${APT_WAIT[@]}" install -y --no-install-recommends \
  g++ cmake pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins libgl-dev \
  qt6-translations-l10n \
  qt6-charts-dev qt6-webengine-dev \
  libmariadb-dev mariadb-server mariadb-client \
  mdbtools mdbtools-dev libxlsxwriter-dev libfreexl-dev libzip-dev \
  libssl-dev libsmbclient-dev poppler-utils \
  socat xvfb xauth libxcb1-dev fonts-nanum dbus
