#!/usr/bin/env bash
# The MariaDB of scripts/run.sh, set up and started: a private server on
# 127.0.0.1 port PORT with its data in STATE/mariadb, kept between runs; on
# its first run the database `vadidezu` (character set euckr) with the
# schema and the demo data, and the program's account `vadidezu` (data
# rights on that database only, for 127.0.0.1 and localhost) with a random
# password in STATE/db-password. The server's own administrator is the
# operating-system user who runs this, over the socket only. Ends by
# printing how to connect and how to stop the server.
# usage: local-database.sh STATE PORT
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
STATE=$1
PORT=$2
DB_NAME=vadidezu
DB_USER=vadidezu
DB_DIR=$STATE/mariadb
DATA=$DB_DIR/data
PW_FILE=$STATE/db-password
. scripts/socket-path.sh
SOCK=$(socket_path_within_limit "$DB_DIR/mysqld.sock" "${XDG_RUNTIME_DIR:-/tmp}/vadidezu-mariadb-$(id -u).sock")
ME=$(id -un)

. scripts/quote.sh

# The server's memory, sized to the machine when the server starts: a share
# of the memory (the RAM, or this session's control-group limit when that is
# smaller), within a floor and a ceiling, in MB. The buffer pool caches the
# tables; temporary tables larger than their size go to disk (the reports
# group in them). Change the shares or the bounds here; a running server
# keeps its sizes until it is stopped and this script starts it again.
BUFFER_POOL_SHARE=4    # a quarter of the memory
BUFFER_POOL_MIN_MB=128
BUFFER_POOL_MAX_MB=4096
TMP_TABLE_SHARE=16     # a sixteenth
TMP_TABLE_MIN_MB=32
TMP_TABLE_MAX_MB=512

# The memory this session may use, in MB (0 when it cannot be read).
machine_memory_mb() {
  local kb mb cg limit
  kb=$(awk '/^MemTotal:/ { print $2; exit }' /proc/meminfo 2>/dev/null || true)
  case "$kb" in ''|*[!0-9]*) kb=0 ;; esac
  mb=$((kb / 1024))
  cg=$(sed -n 's/^0:://p' /proc/self/cgroup 2>/dev/null || true)
  limit=$(cat "/sys/fs/cgroup${cg%/}/memory.max" 2>/dev/null || true)
  case "$limit" in
    ''|*[!0-9]*) ;; # "max" or none: no limit
    *) if [ "$mb" -eq 0 ] || [ $((limit / 1048576)) -lt "$mb" ]; then mb=$((limit / 1048576)); fi ;;
  esac
  echo "$mb"
}

clamp() { # value floor ceiling
  local v=$1
  [ "$v" -lt "$2" ] && v=$2
  [ "$v" -gt "$3" ] && v=$3
  echo "$v"
}

# The server's sizes: "POOL TMP", in MB.
server_memory_mb() {
  local mem pool tmp
  mem=$(machine_memory_mb)
  pool=$(clamp $((mem / BUFFER_POOL_SHARE)) "$BUFFER_POOL_MIN_MB" "$BUFFER_POOL_MAX_MB")
  pool=$((pool / 128 * 128)) # whole 128 MB chunks, as the server sizes it
  tmp=$(clamp $((mem / TMP_TABLE_SHARE)) "$TMP_TABLE_MIN_MB" "$TMP_TABLE_MAX_MB")
  echo "$pool $tmp"
}

# The server's own administrator is the operating-system user who runs this
# script, admitted over the socket only (no password exists to leak).
sql() { mariadb --no-defaults --socket="$SOCK" -u"$ME" "$@"; }
server_up() { mariadb-admin --no-defaults --socket="$SOCK" -u"$ME" ping >/dev/null 2>&1; }

echo "== database server =="
# The server lives in /usr/sbin, which is not on an ordinary user's PATH.
MARIADBD=$(PATH="$PATH:/usr/sbin:/sbin" command -v mariadbd || true)
if [ -z "$MARIADBD" ]; then
  echo "mariadbd not found: is the package mariadb-server installed?" >&2
  exit 1
fi
umask 077
mkdir -p "$DB_DIR"
if [ ! -d "$DATA/mysql" ]; then
  rm -rf "$DATA"; mkdir -p "$DATA"
  mariadb-install-db --no-defaults --user="$ME" --datadir="$DATA" \
    --auth-root-authentication-method=socket --skip-test-db >"$DB_DIR/install.log" 2>&1 \
    || { cat "$DB_DIR/install.log"; exit 1; }
fi
if server_up; then
  echo "already running on 127.0.0.1:$PORT"
else
  read -r POOL_MB TMP_MB <<<"$(server_memory_mb)"
  # setsid: the server outlives this shell and its terminal.
  setsid "$MARIADBD" --no-defaults --user="$ME" --datadir="$DATA" --socket="$SOCK" \
    --port="$PORT" --bind-address=127.0.0.1 --skip-name-resolve \
    --pid-file="$DB_DIR/mysqld.pid" --log-error="$DB_DIR/mysqld.err" \
    --character-set-server=euckr --collation-server=euckr_korean_ci \
    --innodb-buffer-pool-size="${POOL_MB}M" \
    --tmp-table-size="${TMP_MB}M" --max-heap-table-size="${TMP_MB}M" \
    </dev/null >/dev/null 2>&1 &
  i=0
  until server_up; do
    i=$((i+1))
    if [ $i -gt 240 ]; then
      echo "MariaDB did not start; its log:" >&2
      tail -n 30 "$DB_DIR/mysqld.err" >&2 || true
      exit 1
    fi
    sleep 0.25
  done
  echo "started on 127.0.0.1:$PORT (buffer pool ${POOL_MB} MB, temporary tables ${TMP_MB} MB)"
fi

# The program's account gets a random password, kept readable by this user only.
if [ ! -s "$PW_FILE" ]; then
  head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-32 >"$PW_FILE"
fi
chmod 600 "$PW_FILE"
DB_PW=$(cat "$PW_FILE")

sql <<SQL
CREATE DATABASE IF NOT EXISTS \`$DB_NAME\` DEFAULT CHARACTER SET euckr COLLATE euckr_korean_ci;
CREATE USER IF NOT EXISTS '$DB_USER'@'127.0.0.1' IDENTIFIED BY '$DB_PW';
CREATE USER IF NOT EXISTS '$DB_USER'@'localhost' IDENTIFIED BY '$DB_PW';
ALTER USER '$DB_USER'@'127.0.0.1' IDENTIFIED BY '$DB_PW';
ALTER USER '$DB_USER'@'localhost' IDENTIFIED BY '$DB_PW';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`$DB_NAME\`.* TO '$DB_USER'@'127.0.0.1';
GRANT SELECT, INSERT, UPDATE, DELETE ON \`$DB_NAME\`.* TO '$DB_USER'@'localhost';
FLUSH PRIVILEGES;
SQL

# Tables and demo data only on the first run: later runs keep what was entered.
has_tables=$(sql -N -e "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$DB_NAME'")
if [ "$has_tables" = "0" ]; then
  echo "== loading the schema and the demo data =="
  if ! cat "$ROOT/db/schema.sql" "$ROOT/db/pointaccount.sql" "$ROOT/db/demo.sql" | sql --default-character-set=utf8mb4 "$DB_NAME"; then
    # Leave no half-filled database behind, so the next run loads it afresh.
    sql -e "DROP DATABASE \`$DB_NAME\`; CREATE DATABASE \`$DB_NAME\` DEFAULT CHARACTER SET euckr COLLATE euckr_korean_ci;"
    echo "loading the database failed" >&2
    exit 1
  fi
fi

cat <<EOF

Vadidezu database
  host      127.0.0.1
  port      $PORT
  database  $DB_NAME
  user      $DB_USER
  password  in $PW_FILE (readable by $ME only)
  data      $DATA
Demo logins: ADMIN (empty password, set one at once), SEOUL/seoul1234,
  BUSAN/busan1234, GANGNAM/gangnam1234, MAPO/mapo1234, HAEUNDAE/haeundae1234.
Stop the server: mariadb-admin --no-defaults --socket=$(quoted "$SOCK") -u$ME shutdown
EOF

