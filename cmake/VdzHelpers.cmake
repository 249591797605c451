# In a batch, a file's own types (anonymous namespace) used by classes it
# declares read to GCC as a header's: the warning says nothing there.
function(vdz_quiet_unity name)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# file(GLOB) reads [ ] * ? anywhere in a pattern, the folder's own path
# included: from a clone in "a [1]" a glob found nothing. The patterns are
# relative to the current source folder, whose path is matched as it
# stands.
function(vdz_glob out)
  string(REGEX REPLACE "([][*?])" "[\\1]" base "${CMAKE_CURRENT_SOURCE_DIR}")
  set(patterns)
  foreach(p IN LISTS ARGN)
    list(APPEND patterns "${base}/${p}")
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${patterns})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One library per subsystem folder. Sources are collected from the folder
# (and its ui/ subfolder) so that adding a file needs no CMake edit.
# LIBS: what its headers show to its users; PRIVATE_LIBS: what only its
# sources use. Both follow the layer table that layering_tests checks.
function(vdz_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS;DIRS" ${ARGN})
  set(patterns *.cpp *.h *.ui)
  set(qrc_patterns *.qrc)
  foreach(d IN LISTS ARG_DIRS)
    list(APPEND patterns ${d}/*.cpp ${d}/*.h ${d}/*.ui)
    list(APPEND qrc_patterns ${d}/*.qrc)
  endforeach()
  vdz_glob(srcs ${patterns})
  vdz_glob(qrcs ${qrc_patterns})
  # rcc called as a plain command: the automatic one's generated step left
  # brackets, quotes, '&' and '$' of the build folder's path to the shell.
  if(qrcs)
    set(rcc_srcs)
    qt_add_resources(rcc_srcs ${qrcs})
    list(APPEND srcs ${rcc_srcs})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # Compiled in batches, like the tests: Qt's headers are read once a batch.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  vdz_quiet_unity(${name})
endfunction()

# A GoogleTest executable whose cases CTest runs one by one, offscreen.
# DB: the cases need the throwaway MariaDB server the suite starts. Suites
# named ShortWait* run on the short-wait server only
# (vdz_gtest_on_short_wait_server).
function(vdz_add_gtest name)
  cmake_parse_arguments(ARG "DB" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vdz_testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  # Test files are compiled in batches, so GoogleTest and Qt headers are read
  # once per batch rather than once per file: the cold build on a small
  # machine is dominated by them.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  vdz_quiet_unity(${name})
  # Sanitizer options come from the test main (gtest discovery keeps one variable only).
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_DB)
    list(APPEND props FIXTURES_REQUIRED vdz_db)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-ShortWait*"
                       PROPERTIES ${props})
endfunction()

# Runs the tests of a DB test program that match FILTER (a gtest filter,
# "Suite.*:Other.*") once more against the second test server, which writes
# a statement-based binary log (fixture vdz_db_binlog): InnoDB keeps
# REPEATABLE READ there and locks differently. They show as "binlog:Suite.Case".
function(vdz_gtest_on_binlog_server name filter)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "binlog:"
                       TEST_FILTER "${filter}" TEST_LIST ${name}_BINLOG_TESTS
                       PROPERTIES ENVIRONMENT "VDZ_TEST_SERVER=binlog" FIXTURES_REQUIRED vdz_db_binlog)
endfunction()

# Runs the suites named ShortWait* of a DB test program, and only those,
# against the third test server, whose usual wait for a lock is 2 s from
# its start (fixture vdz_db_shortwait).
function(vdz_gtest_on_short_wait_server name)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "ShortWait*"
                       TEST_LIST ${name}_SHORTWAIT_TESTS
                       PROPERTIES ENVIRONMENT "VDZ_TEST_SERVER=shortwait"
                       FIXTURES_REQUIRED vdz_db_shortwait)
endfunction()
