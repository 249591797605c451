#!/usr/bin/env bash
# Set up and run on a fresh Debian 12 machine. Run it as the desktop user who
# will use the programs (it asks sudo only for the packages; as root the
# programs, their settings and the database would be root's):
# installs what the build needs, builds the programs (Release, build/app),
# starts a private MariaDB (its memory sized to the machine) that keeps its
# data between runs, creates the database `vadidezu` with the demo data on
# the first run, and tells how to connect. Running it again rebuilds and
# starts the server when it is down; the data stay as they are.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)

PORT=3316 # not 3306, so it never meets a system MariaDB
DB_NAME=vadidezu
DB_USER=vadidezu
STATE=${XDG_DATA_HOME:-$HOME/.local/share}/vadidezu
PW_FILE=$STATE/db-password
ME=$(id -un)
# The program's output (Qt's warnings, a crash's last words) goes here; the
# previous start's stays beside it as vadidezu.log.1.
LOG=$STATE/vadidezu.log

echo "== installing packages =="
bash scripts/install-deps.sh
# The toolbar's calculator: the desktop's own when it has one, else a small one.
has_calculator() {
  local c
  for c in gnome-calculator galculator kcalc mate-calc xcalc qalculate-gtk; do
    command -v "$c" >/dev/null 2>&1 && return 0
  done
  return 1
}
if ! has_calculator; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends galculator
fi

echo "== building (Release, build/app) =="
if ! mkdir -p "$ROOT/build/app" 2>/dev/null || [ ! -w "$ROOT/build/app" ]; then
  echo "$ME cannot write $ROOT/build/app (made by another user, an earlier run with sudo?)." >&2
  echo "Give the folder to $ME (sudo chown -R $ME $ROOT) or use a clone of your own." >&2
  exit 1
fi
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
. scripts/cmake-root.sh
. scripts/quote.sh
CMAKE_ROOT=$(cmake_root_for "$ROOT")
if [ "$CMAKE_ROOT" != "$ROOT" ]; then
  echo "This clone's path holds a character CMake cannot take (# ; \" \\): it is built through the link $CMAKE_ROOT (the programs land in $ROOT/build/app all the same)."
fi
cmake -S "$CMAKE_ROOT" -B "$CMAKE_ROOT/build/app" -DCMAKE_BUILD_TYPE=Release \
  -DVDZ_BUILD_TESTS=OFF -DVDZ_BUILD_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$CMAKE_ROOT/build/app" -j "$(nproc)"

# What the script makes (the server's files, the log below) is this user's alone.
umask 077
bash scripts/local-database.sh "$STATE" "$PORT"

# --- Open the program here (added by a later change) ---
# Vadidezu reads where its database is from the connection settings of this
# user; write them for the local database in direct mode (the login window
# follows at start), the password straight from its file.
BIN=$ROOT/build/app/bin
"$BIN/vdz-connect" direct --host 127.0.0.1 --port "$PORT" --user "$DB_USER" \
  --database "$DB_NAME" --password-file "$PW_FILE"

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
  echo "Note: this ran as root through sudo, so the database, the settings and the"
  echo "programs are root's. Run it as $SUDO_USER instead (without sudo): it asks"
  echo "sudo for the packages only."
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if [ -f "$LOG" ]; then mv -f "$LOG" "$LOG.1"; fi
  setsid "$BIN/vadidezu" </dev/null >"$LOG" 2>&1 &
  echo "Vadidezu is opening: log in as ADMIN with an empty password (see README, Demo data)."
  echo "Its output goes to $LOG."
else
  echo "No display here. Start Vadidezu on a desktop session with:"
  echo "  $(quoted "$BIN/vadidezu")"
fi
