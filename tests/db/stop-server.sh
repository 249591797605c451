#!/usr/bin/env bash
# usage: stop-server.sh DIR
# Stops the test server start-server.sh started in DIR, if it still runs.
. "$(dirname "$0")/server-lib.sh"
stop_server_of "$1"
exit 0
