#!/usr/bin/env bash
# A clone in a folder named as a desktop names a second new folder, and
# worse, builds as scripts/run.sh builds it: a copy of the source in
#   WORK/새 폴더 (2)/최신 버전 [1] & 'q' $x {b} 100% (...)/vadidezu
# (blanks, Korean letters, brackets of both kinds, '&', an apostrophe, '$',
# '%', over 110 bytes) is configured and built in place; one in a folder
# whose name also holds a '#', which CMake cannot take, through the link
# scripts/cmake-root.sh makes. Built: the steps a folder's name broke, not
# the whole program: the globs of every folder (a target left out fails),
# moc on the platform seams and on Pallux, rcc on Pallux's resources, the
# label controls whole.
# usage: oddfolders.sh SOURCE WORK
set -eu
SRC=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
# The links of cmake-root.sh go here, not to the user's cache.
export XDG_CACHE_HOME=$WORK/cache
# ccache reads a '$' in its base folder as a variable.
unset CCACHE_BASEDIR
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

ODD="새 폴더 (2)/최신 버전 [1] & 'q' \$x {b} 100% (복사본의 복사본, 우리 가게 포스 프로그램 최종)"
[ "$(printf %s "$ODD" | LC_ALL=C wc -c)" -gt 110 ] || { echo "the folder name is too short a test" >&2; exit 1; }

# A copy of the clone's files (not its builds) in FOLDER/vadidezu; prints
# the path CMake is given for it.
copy_to() { # FOLDER
  local clone=$1/vadidezu
  mkdir -p "$clone"
  (cd "$SRC" && tar --exclude=./build --exclude=./.git -cf - .) | (cd "$clone" && tar -xf -)
  (. "$SRC/scripts/cmake-root.sh" && cmake_root_for "$clone")
}

configure() { # CMAKE-ROOT
  cmake -S "$1" -B "$1/build/app" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE= \
    -DVDZ_BUILD_TESTS=OFF -DVDZ_BUILD_BENCH=OFF "${LAUNCHER[@]}" >"$WORK/configure.log" 2>&1 \
    || { cat "$WORK/configure.log"; echo "configuring $1 failed" >&2; exit 1; }
}

echo "== in place: $WORK/$ODD/vadidezu =="
root=$(copy_to "$WORK/$ODD")
[ "$root" = "$WORK/$ODD/vadidezu" ] || { echo "built elsewhere: $root" >&2; exit 1; }
configure "$root"
cmake --build "$root/build/app" --target vdz_platform_autogen vdz_messaging_autogen vdz_labelcontrols
make -C "$root/build/app/messaging" qrc_pallux.cpp.o
[ -s "$root/build/app/messaging/qrc_pallux.cpp" ] || { echo "rcc made nothing" >&2; exit 1; }

echo "== with a '#': through a link =="
root=$(copy_to "$WORK/$ODD #2")
case $root in
  *'#'*) echo "CMake was given the path with its '#': $root" >&2; exit 1 ;;
esac
[ "$(readlink "$root")" = "$WORK/$ODD #2/vadidezu" ] || { echo "$root is no link to the clone" >&2; exit 1; }
configure "$root"
cmake --build "$root/build/app" --target vdz_labelcontrols
# The build is the clone's own all the same.
[ -f "$WORK/$ODD #2/vadidezu/build/app/controls/label/libvdz_labelcontrols.a" ] \
  || { echo "the build is not in the clone's build/app" >&2; exit 1; }
echo "== both built =="
rm -rf "$WORK"
