#!/usr/bin/env bash
# usage: stop-server.sh DIR
# Stops the test server start-server.sh started in DIR, if it still runs,
# and removes the install links whose start-server.sh is gone (one killed
# together with ctest during an install).
. "$(dirname "$0")/server-lib.sh"
stop_server_of "$1"
remove_stale_install_links
exit 0
