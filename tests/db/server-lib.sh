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
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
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

# Stops server PID and removes its SOCKET: a normal shutdown (SIGTERM),
# the hard way after 5 s. A throwaway server loses nothing so, and one
# stopped in the first moments of its start takes the signal and then
# never ends by itself.
stop_server_process() { # PID SOCKET
  local pid=$1 sock=$2 i=0
  kill -TERM "$pid" 2>/dev/null || true
  while [ -n "$(process_start_time "$pid")" ]; do
    i=$((i+1))
    if [ $i -eq 20 ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    sleep 0.25
  done
  [ -z "$sock" ] || rm -f "$sock"
}

# Stops the server of folder D, if it runs (stop_server_process). Its
# socket goes with it.
stop_server_of() { # D
  local d=$1 pid
  # mysqld.pid: a server started before server.pid was written
  pid=$(cat "$d/server.pid" 2>/dev/null || cat "$d/mysqld.pid" 2>/dev/null || true)
  serves_folder "$pid" "$d" || return 0
  stop_server_process "$pid" "$(cat "$d/socket" 2>/dev/null || true)"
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

# The servers of folder D found by their command line, so one still
# starting (no pid file yet) too; not an install's bootstrap run.
servers_in_folder() { # D
  local f pid
  # The pattern from a file: one in grep's own arguments would find grep.
  for f in $(grep -lsxzF -f <(printf '%s\n' "--datadir=$1/data") /proc/[0-9]*/cmdline); do
    pid=${f#/proc/}; pid=${pid%/cmdline}
    ! is_server_process "$pid" || echo "$pid"
  done
}

# Whether PID is a MariaDB server, not an install's bootstrap run.
is_server_process() { # PID
  local comm args
  { read -r comm <"/proc/$1/comm"; } 2>/dev/null && [ "$comm" = mariadbd ] || return 1
  # Empty when it has just ended.
  args=$(tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline")
  [ -n "$args" ] && ! grep -qxF -- --bootstrap <<<"$args"
}

# The socket a server process was told to use, from its command line.
server_process_socket() { # PID
  tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline" | sed -n 's/^--socket=//p'
}

# As stop_server_when_orphaned, for a server that SCRIPT-PID (a script
# that starts a server and leaves it running, as scripts/local-database.sh
# does) starts in folder D: started before the script, so a test stopped
# while the script runs leaves no server either. When WATCHED-PID is gone,
# the script goes too, and every server of D is stopped. Ends then, or
# once the script has ended and no server of D runs.
stop_folder_server_when_orphaned() { # D WATCHED-PID SCRIPT-PID
  local d=$1 watched=$2 script=$3 watched_start script_start pid round
  trap '' INT TERM HUP
  watched_start=$(process_start_time "$watched")
  script_start=$(process_start_time "$script")
  while [ -n "$watched_start" ] && [ "$(process_start_time "$watched")" = "$watched_start" ]; do
    if [ "$(process_start_time "$script")" != "$script_start" ] && [ -z "$(servers_in_folder "$d")" ]; then
      return 0
    fi
    sleep 1
  done
  if [ -n "$script_start" ] && [ "$(process_start_time "$script")" = "$script_start" ]; then
    kill -KILL "$script" 2>/dev/null || true
  fi
  # Twice: a server the script was forking as it went may show a moment
  # later.
  for round in 1 2; do
    for pid in $(servers_in_folder "$d"); do
      stop_server_process "$pid" "$(server_process_socket "$pid")"
    done
    [ $round -eq 2 ] || sleep 1
  done
}

# What mariadb-install-db cannot take in its data folder's path: it splits
# the path at blanks and expands wildcards in it (an unquoted chown), and
# its echo reads backslashes.
unsafe_for_install='[][[:space:]*?\\]'

# Where start-server.sh makes the blank-free link for the install of a
# server whose folder has blanks: PREFIX + the script's pid + its start
# time + a random tail. A runtime folder the install could not take either
# gives way to /tmp.
install_link_prefix() {
  local dir=${XDG_RUNTIME_DIR:-/tmp}
  [[ ! $dir =~ $unsafe_for_install ]] || dir=/tmp
  echo "$dir/vdz-install-"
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
