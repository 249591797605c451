#!/usr/bin/env bash
# Installs what building, running and testing the suite needs (Debian 12).
# When every package is installed already it asks nothing (no apt, no
# sudo), so a plain account without sudo rights runs the suite as it is.
set -eu
PACKAGES=(
  g++ cmake pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins libgl-dev
  qt6-translations-l10n
  qt6-charts-dev qt6-webengine-dev
  libmariadb-dev mariadb-server mariadb-client
  mdbtools mdbtools-dev libxlsxwriter-dev libfreexl-dev libzip-dev
  libssl-dev libsmbclient-dev poppler-utils
  socat xvfb xauth libxcb1-dev fonts-nanum dbus
)
missing=()
for p in "${PACKAGES[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null)" = "ii " ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "== every package needed is installed =="
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Not installed: ${missing[*]}. This account has no sudo: install them as root," >&2
    echo "with: bash scripts/install-deps.sh" >&2
    exit 1
  fi
fi
# Another apt (an automatic upgrade at boot, say) may hold the package
# lock: wait for it instead of failing at once.
APT_WAIT=(-o DPkg::Lock::Timeout=900)
$SUDO apt-get "${APT_WAIT[@]}" update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get "${APT_WAIT[@]}" install -y --no-install-recommends "${PACKAGES[@]}"
