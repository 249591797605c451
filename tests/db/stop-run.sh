#!/usr/bin/env bash
# usage: stop-run.sh RUN
# Ends every process of the test run RUN (scripts/test.sh): each one whose
# environment names the run in VDZ_TEST_RUNS, wherever it went: a session
# or group of its own (a server started with setsid), a parent gone (what
# a test started, once ctest alone was stopped), stopped (a frozen till,
# which acts on no signal but SIGKILL). All are killed outright, servers
# too: the run's servers are throwaway, and a server stopped as it starts
# may never end by itself. A server's socket is removed with it. Run it
# without VDZ_TEST_RUNS, or it finds itself.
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
killed=()
# Again until none is left: one may have started another as it was ended.
for round in $(seq 20); do
  pids=$(run_processes)
  [ -n "$pids" ] || break
  # shellcheck disable=SC2206
  killed+=($pids)
  sockets=()
  for pid in $pids; do
    ! is_server_process "$pid" || sockets+=("$(server_process_socket "$pid")")
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null
  for sock in ${sockets[@]+"${sockets[@]}"}; do
    [ -z "$sock" ] || rm -f "$sock"
  done
  # What was killed leaves the list once it has ended.
  [ "$round" -eq 1 ] || sleep 0.1
done
# Until they have ended (a killed process takes a moment on a busy
# machine): then the install links of the start scripts killed are seen
# to be nobody's, and go.
for i in $(seq 50); do
  left=
  for pid in ${killed[@]+"${killed[@]}"}; do
    [ -z "$(process_start_time "$pid")" ] || { left=$pid; break; }
  done
  [ -n "$left" ] || break
  sleep 0.1
done
remove_stale_install_links
exit 0
