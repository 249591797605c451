#!/usr/bin/env bash
# usage: local-database.sh STATE PORT
# scripts/local-database.sh as a test runs it: the server it starts (and
# leaves running, in a session of its own) is stopped once the process that
# ran this is gone, also when it goes while the script still runs.
. "$(dirname "$0")/server-lib.sh"
stop_folder_server_when_orphaned "$1/mariadb" "$PPID" "$$" </dev/null >/dev/null 2>&1 &
exec bash "$(dirname "$0")/../../scripts/local-database.sh" "$@"
