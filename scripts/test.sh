#!/usr/bin/env bash
# The whole test suite from a fresh clone: install, build once with
# AddressSanitizer + UndefinedBehaviorSanitizer, run every test there. One
# checked build rather than a plain one beside it: on a 2-core machine the
# second build alone took longer than all the tests. CTest starts and stops
# its own MariaDB on loopback. Each phase prints its time, so a slow machine
# shows where the minutes go.
set -eu
# A job that a shell without job control (a script, a runner) starts in the
# background begins with SIGINT ignored, and a shell cannot trap a signal
# ignored at its start: a Ctrl-C to its group would still end the tests
# (ctest starts them with the default) while the run went on and ended in
# failures. Start again with SIGINT at its default, so a stop is a stop.
sigign=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$$/status" 2>/dev/null || true)
if [ -n "$sigign" ] && (( 0x$sigign & 2 )); then
  exec env --default-signal=INT bash "$0" "$@"
fi
cd "$(dirname "$0")/.."
ROOT=$(pwd)
. scripts/cmake-root.sh
CMAKE_ROOT=$(cmake_root_for "$ROOT")
if [ "$CMAKE_ROOT" != "$ROOT" ]; then
  echo "== this clone's path holds a character CMake cannot take (# ; \" \\): it is built through the link $CMAKE_ROOT =="
fi

BUILD=$CMAKE_ROOT/build/sanitize
# The test programs keep their temporary folders in the build (see
# tests/support/testmain.cpp), where a run stopped part way leaves some:
# cleared before and after the run.
TEST_TMP=$BUILD/test-tmp
# Every process the run starts carries its name in VDZ_TEST_RUNS (a list:
# a run started inside another keeps the outer one's too), so the stop
# finds them wherever they went: a session of their own, a parent gone,
# stopped (tests/db/stop-run.sh).
RUN=$$-$(date +%s%N)
export VDZ_TEST_RUNS="${VDZ_TEST_RUNS:+$VDZ_TEST_RUNS }$RUN"
# Whatever way the run ends (Ctrl-C, ctest killed, a failed step), nothing
# it started stays behind, test servers included (the stop leaves any other
# clone's alone), and nothing outside the build: the links to the tests'
# folders (tests/support/socketfolder.h) go once their folders have. The
# clean-up runs to its end and keeps the status the run ended with.
end_run() {
  local status=$? d
  trap '' INT TERM HUP
  set +e
  env -u VDZ_TEST_RUNS bash tests/db/stop-run.sh "$RUN"
  for d in "$BUILD"/test-mariadb*/; do
    [ ! -d "$d" ] || bash tests/db/stop-server.sh "${d%/}"
  done
  rm -rf "$TEST_TMP"
  find -H "${XDG_RUNTIME_DIR:-/tmp}" /tmp -maxdepth 1 -name 'vdz-link-*' -user "$(id -u)" -xtype l -delete 2>/dev/null
  exit "$status"
}
trap end_run EXIT
stopped() {
  echo "== stopped =="
  exit 130
}
# Set before the install and the build, so a Ctrl-C there is a stop too.
trap stopped INT
trap 'exit 143' TERM HUP

START=$(date +%s)
PHASE_START=$START
phase_done() { # name
  local now; now=$(date +%s)
  echo "== time: $1 $((now - PHASE_START)) s (total $((now - START)) s) =="
  PHASE_START=$now
}

bash scripts/install-deps.sh
phase_done install

JOBS=$(nproc)
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Clones in other folders share the cache. ccache reads a '$' in its
  # setting as a variable and has no way to write one: such a clone keeps
  # its own entries.
  case $CMAKE_ROOT in
    *'$'*) ;;
    *) export CCACHE_BASEDIR="$CMAKE_ROOT" CCACHE_NOHASHDIR=1 ;;
  esac
fi

build() { # dir port extra-cmake-args...
  local dir=$1 port=$2; shift 2
  cmake -S "$CMAKE_ROOT" -B "$CMAKE_ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVDZ_TEST_DB_PORT="$port" \
    "${LAUNCHER[@]}" "$@" >/dev/null
  cmake --build "$CMAKE_ROOT/$dir" -j "$JOBS"
}

# -O1 with line tables only: the checks are the same, the tests run about a
# third faster and the objects are smaller than at -O0 with full debug data.
# The tests' and benchmarks' own code is compiled at -O0 and without the
# undefined-behaviour checks (the program's code keeps both): that halves the
# build's time, and runs a small share of the tests' time. The benchmarks
# are built too, so they keep compiling; they are not run here.
# The test servers' ports: 33307, 33307 + 50 and 33307 + 25 unless the
# environment names others (all passed on each run, so a changed choice takes).
TEST_PORT=${VDZ_TEST_DB_PORT:-33307}
# A warning is an error here: the suite's build stays free of them.
build build/sanitize "$TEST_PORT" -DVDZ_TEST_BINLOG_DB_PORT="${VDZ_TEST_BINLOG_DB_PORT:-}" \
  -DVDZ_TEST_SHORTWAIT_DB_PORT="${VDZ_TEST_SHORTWAIT_DB_PORT:-}" -DVDZ_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVDZ_WERROR=ON -DVDZ_UNOPTIMISED_TEST_CODE=ON \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
phase_done "build (sanitizer)"


rm -rf "$TEST_TMP"
rm -f "$BUILD"/test-mariadb*.start-failed
status=0
echo "== tests (sanitizer build) =="
# Each case that works the machine takes one of its cores (a ctest
# resource); the cases that mostly wait (tests/CMakeLists.txt) run beside
# them, a few per core.
CORES=$BUILD/cores.json
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "all", "slots": %d}]}]}\n' "$JOBS" >"$CORES"
(cd "$BUILD" && ctest --output-on-failure -j $((JOBS * 4)) --resource-spec-file "$CORES" --timeout 600) || status=$?
# ctest ended by a SIGINT sent to it alone: stopped all the same.
[ "$status" -ne 130 ] || stopped
[ "$status" -eq 0 ] || status=1
# A server that could not start said why near its start, far above; its
# tests show only as "Not Run" in the summary. Say it again here.
for f in "$BUILD"/test-mariadb*.start-failed; do
  [ -s "$f" ] || continue
  echo "== a test server did not start, so the tests that need it did not run: =="
  cat "$f"
done
phase_done "tests (sanitizer)"
exit $status
