# Sourced by start-server.sh and stop-server.sh: what both need to know
# about a test server living in folder D.
#
# D/server.pid   the server's process id, written when it is started
# D/socket       its socket's path: D/mysqld.sock, or a short one elsewhere
#                when that would pass the 108 bytes a socket path may have
# D/watcher.pid  the watcher that stops it when ctest is gone (below)
#
# A server is stopped by its process id after checking that the process
# still serves D: the port and a short socket may by then belong to another
# clone's server, which must be left alone.

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/socket-path.sh"

# The socket for a server in D on PORT.
server_socket_for() { # D PORT
  socket_path_within_limit "$1/mysqld.sock" "${XDG_RUNTIME_DIR:-/tmp}/vdz-test-$(id -u)-$2.sock"
}

# The start time of process PID (clock ticks since boot), empty when it is
# gone or has ended (a zombie waiting to be reaped counts as ended).
process_start_time() { # PID
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) } # past the command name, which may hold anything
  # shellcheck disable=SC2086
  set -- $stat
  [ "$1" != Z ] && [ "$1" != X ] && echo "${20}"
  return 0
}

# Whether PID is the running server of folder D.
serves_folder() { # PID D
  [ -n "$1" ] && [ -n "$(process_start_time "$1")" ] \
    && tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline" | grep -qxF -- "--datadir=$2/data"
}

# Stops the server of folder D, if it runs: a normal shutdown (SIGTERM), the
# hard way after a minute. Its socket goes with it.
stop_server_of() { # D
  local d=$1 pid sock i=0
  # mysqld.pid: a server started before server.pid was written
  pid=$(cat "$d/server.pid" 2>/dev/null || cat "$d/mysqld.pid" 2>/dev/null || true)
  serves_folder "$pid" "$d" || return 0
  sock=$(cat "$d/socket" 2>/dev/null || true)
  kill -TERM "$pid" 2>/dev/null || true
  while [ -n "$(process_start_time "$pid")" ]; do
    i=$((i+1))
    if [ $i -eq 240 ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    sleep 0.25
  done
  [ -z "$sock" ] || rm -f "$sock"
  # The watcher has nothing left to watch.
  pid=$(cat "$d/watcher.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ "$pid" != "$BASHPID" ] \
    && tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qxF -- "$d"; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
}

# Runs in the background beside the server: when the process that started
# it (ctest, a test script) is gone without stopping it, as after SIGKILL,
# it stops the server. It ends with the server in any case.
stop_server_when_orphaned() { # D SERVER-PID WATCHED-PID
  local d=$1 server=$2 watched=$3 server_start watched_start
  # What ends ctest (Ctrl-C, a closed terminal, a kill of its group) must
  # not end the watcher before it has stopped the server.
  trap '' INT TERM HUP
  server_start=$(process_start_time "$server")
  watched_start=$(process_start_time "$watched")
  while [ -n "$server_start" ] && [ "$(process_start_time "$server")" = "$server_start" ]; do
    if [ "$(process_start_time "$watched")" != "$watched_start" ]; then
      stop_server_of "$d"
      return 0
    fi
    sleep 1
  done
}

# Where start-server.sh makes the blank-free link for the install of a
# server whose folder has blanks: PREFIX + the script's pid + its start
# time + a random tail.
install_link_prefix() {
  echo "${XDG_RUNTIME_DIR:-/tmp}/vdz-install-"
}

# Removes the install links of this user whose script is gone (killed
# outright, so its own clean-up never ran). A link of an older script,
# whose name tells no owner, goes once it is an hour old: an install takes
# a minute at most.
remove_stale_install_links() {
  local prefix dir owner pid start
  prefix=$(install_link_prefix)
  for dir in "$prefix"*; do
    [ -d "$dir" ] && [ -O "$dir" ] || continue
    owner=${dir#"$prefix"}
    if [[ $owner =~ ^([0-9]+)-([0-9]+)-[^-]+$ ]]; then
      pid=${BASH_REMATCH[1]} start=${BASH_REMATCH[2]}
      [ "$(process_start_time "$pid")" = "$start" ] && continue
    elif [ -z "$(find "$dir" -maxdepth 0 -mmin +60 2>/dev/null)" ]; then
      continue
    fi
    rm -rf "$dir"
  done
}
