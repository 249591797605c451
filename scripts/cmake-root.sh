# Sourced by scripts/run.sh and scripts/test.sh: the path under which CMake
# is given the clone.
#
# CMake cannot take a '#' in a build folder's path (its generated steps
# refuse it: "OUTPUT containing a "#" is not allowed"), nor a ';' (its list
# separator), a '"', a '\' or a control character in the clone's. A clone
# whose path holds one is given to it through a link without them,
# ${XDG_CACHE_HOME:-~/.cache}/vadidezu/clones/clone-HASH (HASH: of the
# clone's path, so each run finds its build again), or under
# /tmp/vadidezu-clones-UID when that folder's own path holds one too. The
# build folders stay the clone's own: build/app, build/sanitize.

# Whether CMake can take PATH as it stands.
cmake_takes_path() { # PATH
  case $1 in
    *'#'* | *';'* | *'"'* | *'\'* | *[[:cntrl:]]*) return 1 ;;
  esac
  return 0
}

# Prints the path to give CMake for the clone at ROOT: ROOT itself, or the
# link to it (made or renewed here).
cmake_root_for() { # ROOT
  local root=$1 base hash link
  if cmake_takes_path "$root"; then
    echo "$root"
    return 0
  fi
  base=${XDG_CACHE_HOME:-$HOME/.cache}/vadidezu/clones
  if ! cmake_takes_path "$base"; then
    base=/tmp/vadidezu-clones-$(id -u)
  fi
  mkdir -p -m 700 "$base"
  # A folder in /tmp that someone else made (or a link put there) is not ours.
  if [ -L "$base" ] || [ ! -O "$base" ]; then
    echo "$base is not this user's own folder; cannot link the clone there." >&2
    return 1
  fi
  hash=$(printf %s "$root" | sha256sum | cut -c1-16)
  link=$base/clone-$hash
  ln -sfn "$root" "$link"
  echo "$link"
}
