#!/usr/bin/env bash
# usage: stop-server.sh DIR
D=$1
mariadb-admin --no-defaults -u"$(id -un)" --socket="$D/mysqld.sock" shutdown >/dev/null 2>&1 || true
exit 0
