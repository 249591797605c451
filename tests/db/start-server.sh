#!/usr/bin/env bash
# Starts a throwaway MariaDB on loopback for the test suite.
# usage: start-server.sh DIR PORT USER PASSWORD
set -eu
D=$1; PORT=$2; USER=$3; PASS=$4
SOCK=$D/mysqld.sock
if [ -f "$D/mysqld.pid" ] && kill -0 "$(cat "$D/mysqld.pid")" 2>/dev/null; then
  mariadb-admin --no-defaults -uroot --socket="$SOCK" shutdown >/dev/null 2>&1 || true
  sleep 0.5
fi
rm -rf "$D"; mkdir -p "$D/data"
mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$D/data" \
  --auth-root-authentication-method=normal --skip-test-db >"$D/install.log" 2>&1 \
  || { cat "$D/install.log"; exit 1; }
mariadbd --no-defaults --user="$(id -un)" --datadir="$D/data" --socket="$SOCK" --port="$PORT" \
  --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$D/mysqld.pid" \
  --log-error="$D/mysqld.err" --innodb-buffer-pool-size=64M --max-connections=500 \
  --innodb-flush-log-at-trx-commit=0 --sync-binlog=0 --skip-log-bin \
  </dev/null >/dev/null 2>&1 &
i=0
until mariadb-admin --no-defaults -uroot --socket="$SOCK" ping >/dev/null 2>&1; do
  i=$((i+1)); [ $i -le 240 ] || { cat "$D/mysqld.err"; exit 1; }; sleep 0.25
done
mariadb --no-defaults -uroot --socket="$SOCK" <<SQL
CREATE USER '$USER'@'127.0.0.1' IDENTIFIED BY '$PASS';
CREATE USER '$USER'@'localhost' IDENTIFIED BY '$PASS';
GRANT ALL PRIVILEGES ON *.* TO '$USER'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$USER'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
echo "MariaDB ready on 127.0.0.1:$PORT"
