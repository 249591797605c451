#!/usr/bin/env bash
# Starts a throwaway MariaDB on loopback for the test suite.
# usage: start-server.sh DIR PORT USER PASSWORD [--statement-binlog] [SERVER-OPTION...]
#
# --statement-binlog: the server writes a statement-based binary log, as a
# chain's server that feeds a replica may (InnoDB then keeps REPEATABLE READ
# for the writes, and takes the locks that log needs). Functions and
# triggers stay creatable by the tests' account, which has no SUPER.
# Any further option (--innodb-lock-wait-timeout=2, say) goes to the server
# as it is, after the suite's own, so it may change one of them.
#
# The server's administrator is the operating-system user running this
# script, admitted over the socket only: no password exists. The tests'
# account may do anything inside the databases the tests make (named
# vdzt_..., see tests/support/testdb.cpp) and nothing outside them: no FILE,
# no GRANT, no server-wide rights. It still sees and kills its own sessions,
# which is all the connection-loss tests need. Files the server may read or
# write go to a folder of its own.
#
# When the server cannot start, the reason also goes to DIR.start-failed,
# for the test script to repeat after the run's summary. A watcher started
# with the server stops it when the process that ran this script (ctest)
# ends without stopping it.
set -eu
# The server lives in /usr/sbin, which is not on an ordinary user's PATH.
export PATH="$PATH:/usr/sbin:/sbin"
D=$1; PORT=$2; USER=$3; PASS=$4
. "$(dirname "$0")/server-lib.sh"
BINLOG=(--skip-log-bin)
shift 4
if [ "${1:-}" = "--statement-binlog" ]; then
  BINLOG=(--log-bin="$D/data/binlog" --binlog-format=STATEMENT --log-bin-trust-function-creators=1 --server-id=1)
  shift
fi
EXTRA=("$@")
SOCK=$(server_socket_for "$D" "$PORT")
ME=$(id -un)
admin() { mariadb-admin --no-defaults -u"$ME" --socket="$SOCK" "$@"; }
FAILED=$D.start-failed
rm -f "$FAILED"
# Says why the server did not start (the lines on standard input), here
# and in $FAILED.
give_reason() { tee -a "$FAILED" >&2; }
LINK_DIR=
# Any other failure (a full disk, say) leaves a line there too. However the
# script ends, stopped included, the install's link goes with it.
on_exit() {
  local rc=$?
  [ -z "$LINK_DIR" ] || rm -rf "$LINK_DIR"
  if [ $rc -ne 0 ] && [ ! -s "$FAILED" ]; then
    echo "The test MariaDB for port $PORT did not start: start-server.sh ended with $rc." >>"$FAILED"
  fi
}
trap on_exit EXIT
# Stopped (Ctrl-C, a closed terminal, ctest ending it): ends here once the
# step running has, through on_exit.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
stop_server_of "$D"
port_taken_note() {
  echo "Port $PORT is taken by another program: choose free ports with"
  echo "VDZ_TEST_DB_PORT (and VDZ_TEST_BINLOG_DB_PORT, VDZ_TEST_SHORTWAIT_DB_PORT), see README."
}
if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
  { echo "Cannot start the test MariaDB: something already listens on 127.0.0.1:$PORT."
    port_taken_note; } | give_reason
  exit 1
fi
umask 077
rm -rf "$D"; mkdir -p "$D/data" "$D/files" "$D/tmp"
echo "$SOCK" >"$D/socket"
# Each server its own temporary folder: a starting server deletes every
# temporary table file it finds in its folder, so two sharing /tmp (the
# suite starts two at once) may delete each other's.
# A folder mariadb-install-db cannot take (unsafe_for_install: a clone in
# "우리가게 포스 프로그램", "a [1]") is given to it through a link without
# such characters.
# The link's folder is named after this script's process, so a run that
# was killed outright (SIGKILL: no trap runs) leaves one the next run can
# tell is nobody's.
remove_stale_install_links
INSTALL_D=$D
if [[ $D =~ $unsafe_for_install ]]; then
  LINK_DIR=$(mktemp -d "$(install_link_prefix)$$-$(process_start_time $$)-XXXXXX")
  ln -s "$D" "$LINK_DIR/d"
  INSTALL_D=$LINK_DIR/d
fi
installed=0
mariadb-install-db --no-defaults --user="$ME" --datadir="$INSTALL_D/data" --tmpdir="$INSTALL_D/tmp" \
  --auth-root-authentication-method=socket --skip-test-db >"$D/install.log" 2>&1 && installed=1
[ -z "$LINK_DIR" ] || rm -rf "$LINK_DIR"
LINK_DIR=
[ "$installed" = 1 ] \
  || { { echo "The test MariaDB for port $PORT: mariadb-install-db failed:"; cat "$D/install.log"; } | give_reason; exit 1; }
# A throwaway server never syncs to the disk: each test makes and drops
# databases, and a disk that other work keeps busy made every table's
# creation wait its turn there (a server killed on purpose loses nothing:
# what it wrote is with the operating system).
mariadbd --no-defaults --user="$ME" --datadir="$D/data" --socket="$SOCK" --port="$PORT" \
  --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$D/mysqld.pid" \
  --log-error="$D/mysqld.err" --secure-file-priv="$D/files" --tmpdir="$D/tmp" \
  --innodb-buffer-pool-size=64M --max-connections=500 \
  --innodb-flush-log-at-trx-commit=0 --sync-binlog=0 --innodb-flush-method=nosync --innodb-doublewrite=0 \
  "${BINLOG[@]}" ${EXTRA[@]+"${EXTRA[@]}"} \
  </dev/null >/dev/null 2>&1 &
SERVER=$!
echo "$SERVER" >"$D/server.pid"
# Its output nowhere, so ctest does not wait for it to end.
stop_server_when_orphaned "$D" "$SERVER" "$PPID" </dev/null >/dev/null 2>&1 &
echo "$!" >"$D/watcher.pid"
# A server that cannot start (its port taken, say) ends at once: say so
# then, not after the whole wait.
i=0
until admin ping >/dev/null 2>&1; do
  if ! kill -0 "$SERVER" 2>/dev/null; then
    { echo "The test MariaDB for port $PORT stopped while starting; its log ($D/mysqld.err):"
      tail -n 20 "$D/mysqld.err"
      if grep -q "Address already in use\|Can't start server: Bind" "$D/mysqld.err" 2>/dev/null; then
        port_taken_note
      fi; } | give_reason
    exit 1
  fi
  i=$((i+1))
  if [ $i -gt 240 ]; then
    { echo "The test MariaDB for port $PORT did not answer within 60 s:"; cat "$D/mysqld.err"; } | give_reason
    stop_server_of "$D"
    exit 1
  fi
  sleep 0.25
done
if ! out=$(mariadb --no-defaults -u"$ME" --socket="$SOCK" 2>&1 <<SQL
CREATE USER '$USER'@'127.0.0.1' IDENTIFIED BY '$PASS';
CREATE USER '$USER'@'localhost' IDENTIFIED BY '$PASS';
GRANT ALL PRIVILEGES ON \`vdzt\\_%\`.* TO '$USER'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`vdzt\\_%\`.* TO '$USER'@'localhost';
FLUSH PRIVILEGES;
SQL
); then
  { echo "The test MariaDB for port $PORT started, but the tests' account could not be made:"; echo "$out"; } | give_reason
  exit 1
fi
echo "MariaDB ready on 127.0.0.1:$PORT"
