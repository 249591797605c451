#!/usr/bin/env bash
# Starts a throwaway MariaDB on loopback for the test suite.
# usage: start-server.sh DIR PORT USER PASSWORD [--statement-binlog]
#
# --statement-binlog: the server writes a statement-based binary log, as a
# chain's server that feeds a replica may (InnoDB then keeps REPEATABLE READ
# for the writes, and takes the locks that log needs). Functions and
# triggers stay creatable by the tests' account, which has no SUPER.
#
# The server's administrator is the operating-system user running this
# script, admitted over the socket only: no password exists. The tests'
# account may do anything inside the databases the tests make (named
# vdzt_..., see tests/support/testdb.cpp) and nothing outside them: no FILE,
# no GRANT, no server-wide rights. It still sees and kills its own sessions,
# which is all the connection-loss tests need. Files the server may read or
# write go to a folder of its own.
set -eu
# The server lives in /usr/sbin, which is not on an ordinary user's PATH.
export PATH="$PATH:/usr/sbin:/sbin"
D=$1; PORT=$2; USER=$3; PASS=$4
BINLOG=(--skip-log-bin)
if [ "${5:-}" = "--statement-binlog" ]; then
  BINLOG=(--log-bin="$D/data/binlog" --binlog-format=STATEMENT --log-bin-trust-function-creators=1 --server-id=1)
fi
SOCK=$D/mysqld.sock
ME=$(id -un)
admin() { mariadb-admin --no-defaults -u"$ME" --socket="$SOCK" "$@"; }
OLD=$(cat "$D/mysqld.pid" 2>/dev/null || true)
if [ -n "$OLD" ] && kill -0 "$OLD" 2>/dev/null; then
  admin shutdown >/dev/null 2>&1 || true
  i=0
  while kill -0 "$OLD" 2>/dev/null; do
    i=$((i+1)); [ $i -le 240 ] || break; sleep 0.25
  done
fi
port_taken_note() {
  echo "Port $PORT is taken by another program: choose free ports with" >&2
  echo "VDZ_TEST_DB_PORT (and VDZ_TEST_BINLOG_DB_PORT), see README." >&2
}
if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
  echo "Cannot start the test MariaDB: something already listens on 127.0.0.1:$PORT." >&2
  port_taken_note
  exit 1
fi
umask 077
rm -rf "$D"; mkdir -p "$D/data" "$D/files" "$D/tmp"
# Each server its own temporary folder: a starting server deletes every
# temporary table file it finds in its folder, so two sharing /tmp (the
# suite starts two at once) may delete each other's.
mariadb-install-db --no-defaults --user="$ME" --datadir="$D/data" --tmpdir="$D/tmp" \
  --auth-root-authentication-method=socket --skip-test-db >"$D/install.log" 2>&1 \
  || { cat "$D/install.log"; exit 1; }
mariadbd --no-defaults --user="$ME" --datadir="$D/data" --socket="$SOCK" --port="$PORT" \
  --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$D/mysqld.pid" \
  --log-error="$D/mysqld.err" --secure-file-priv="$D/files" --tmpdir="$D/tmp" \
  --innodb-buffer-pool-size=64M --max-connections=500 \
  --innodb-flush-log-at-trx-commit=0 --sync-binlog=0 "${BINLOG[@]}" \
  </dev/null >/dev/null 2>&1 &
SERVER=$!
# A server that cannot start (its port taken, say) ends at once: say so
# then, not after the whole wait.
i=0
until admin ping >/dev/null 2>&1; do
  if ! kill -0 "$SERVER" 2>/dev/null; then
    echo "The test MariaDB for port $PORT stopped while starting; its log ($D/mysqld.err):" >&2
    tail -n 20 "$D/mysqld.err" >&2
    if grep -q "Address already in use\|Can't start server: Bind" "$D/mysqld.err" 2>/dev/null; then
      port_taken_note
    fi
    exit 1
  fi
  i=$((i+1)); [ $i -le 240 ] || { echo "The test MariaDB for port $PORT did not answer within 60 s:" >&2; cat "$D/mysqld.err" >&2; exit 1; }
  sleep 0.25
done
mariadb --no-defaults -u"$ME" --socket="$SOCK" <<SQL
CREATE USER '$USER'@'127.0.0.1' IDENTIFIED BY '$PASS';
CREATE USER '$USER'@'localhost' IDENTIFIED BY '$PASS';
GRANT ALL PRIVILEGES ON \`vdzt\\_%\`.* TO '$USER'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`vdzt\\_%\`.* TO '$USER'@'localhost';
FLUSH PRIVILEGES;
SQL
echo "MariaDB ready on 127.0.0.1:$PORT"
