# Sourced by scripts/run.sh and tests/db/server-lib.sh: where a MariaDB
# server's unix socket may go.

# PREFERRED when it fits in a socket path (108 bytes with its closing zero;
# a few spare), FALLBACK otherwise. Counted in bytes, not characters: a
# folder of Korean letters (a Korean desktop is 바탕화면) takes three bytes
# a letter.
socket_path_within_limit() { # PREFERRED FALLBACK
  local bytes
  bytes=$(printf %s "$1" | LC_ALL=C wc -c)
  if [ "$bytes" -gt 100 ]; then
    echo "$2"
  else
    echo "$1"
  fi
}
