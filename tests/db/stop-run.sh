#!/usr/bin/env bash
# usage: stop-run.sh RUN
# Ends every process of the test run RUN (scripts/test.sh): each one whose
# environment names the run in VDZ_TEST_RUNS, wherever it went: a session
# or group of its own (a server started with setsid), a parent gone (what
# a test started, once ctest alone was stopped), stopped (a frozen till,
# which acts on no signal but SIGKILL). A server is stopped as
# stop-server.sh stops one, and its socket removed; anything else is
# killed outright. Run it without VDZ_TEST_RUNS, or it finds itself.
. "$(dirname "$0")/server-lib.sh"
run=$1
# Read from their environment as it was when they started: what a process
# changed in it later does not show there.
run_processes() {
  local f pid
  for f in $(grep -lsxzE -- "VDZ_TEST_RUNS=(.* )?$run( .*)?" /proc/[0-9]*/environ); do
    pid=${f#/proc/}
    echo "${pid%/environ}"
  done
}
# Again until none is left: one may have started another as it was ended.
for round in $(seq 20); do
  servers=() others=()
  for pid in $(run_processes); do
    if is_server_process "$pid"; then servers+=("$pid"); else others+=("$pid"); fi
  done
  [ ${#servers[@]} -gt 0 ] || [ ${#others[@]} -gt 0 ] || exit 0
  [ ${#others[@]} -eq 0 ] || kill -KILL "${others[@]}" 2>/dev/null
  for pid in ${servers[@]+"${servers[@]}"}; do
    stop_server_process "$pid" "$(server_process_socket "$pid")" &
  done
  wait
  # What was killed is gone from the list once it has ended.
  sleep 0.1
done
exit 0
