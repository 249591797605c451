# Sourced by the scripts that print a command to copy: a path as the shell
# reads it back, blanks, brackets and quotes and all, in single quotes.
quoted() { # PATH
  local q="'\\''"
  printf "'%s'" "${1//\'/$q}"
}
