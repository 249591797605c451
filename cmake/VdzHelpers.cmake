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
  # and their templates made once per batch rather than once per file: the
  # cold build on a small machine is dominated by them.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  vdz_quiet_unity(${name})
  # Sanitizer options come from the test main (gtest discovery keeps one variable only).
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_DB)
    list(APPEND props FIXTURES_REQUIRED vdz_db)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-ShortWait*"
                       PROPERTIES ${props})
  vdz_share_cores(${name}_TESTS)
endfunction()

# Most cases work the machine; some spend their time waiting (for a path
# gone silent, a row held past the usual wait, a frozen till), which the
# program itself does by the clock. scripts/test.sh runs the waiting ones
# beside the others: each other case takes one of the resource "cores"
# (as many as the machine has), a waiting one none. The cases of the test
# list (a ctest variable, TEST_LIST of gtest_discover_tests) that do not
# match VDZ_WAITING_CASES are given their core once ctest has read them.
function(vdz_share_cores list)
  set_property(DIRECTORY APPEND PROPERTY VDZ_TEST_LISTS ${list})
  get_property(deferred DIRECTORY PROPERTY VDZ_CORES_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY VDZ_CORES_DEFERRED TRUE)
    # After the folder's own discoveries, which set the lists.
    cmake_language(DEFER CALL vdz_write_core_shares)
  endif()
endfunction()

function(vdz_write_core_shares)
  get_property(lists DIRECTORY PROPERTY VDZ_TEST_LISTS)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/vdz_core_shares.cmake")
  file(WRITE "${script}" "foreach(list IN ITEMS ${lists})
  foreach(case IN LISTS \${list})
    if(NOT case MATCHES [==[${VDZ_WAITING_CASES}]==])
      set_tests_properties(\"\${case}\" PROPERTIES RESOURCE_GROUPS cores:1)
    endif()
  endforeach()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# Runs the tests of a DB test program that match FILTER (a gtest filter,
# "Suite.*:Other.*") once more against the second test server, which writes
# a statement-based binary log (fixture vdz_db_binlog): InnoDB keeps
# REPEATABLE READ there and locks differently. They show as "binlog:Suite.Case".
function(vdz_gtest_on_binlog_server name filter)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "binlog:"
                       TEST_FILTER "${filter}" TEST_LIST ${name}_BINLOG_TESTS
                       PROPERTIES ENVIRONMENT "VDZ_TEST_SERVER=binlog" FIXTURES_REQUIRED vdz_db_binlog)
  vdz_share_cores(${name}_BINLOG_TESTS)
endfunction()

# Runs the suites named ShortWait* of a DB test program, and only those,
# against the third test server, whose usual wait for a lock is 2 s from
# its start (fixture vdz_db_shortwait).
function(vdz_gtest_on_short_wait_server name)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "ShortWait*"
                       TEST_LIST ${name}_SHORTWAIT_TESTS
                       PROPERTIES ENVIRONMENT "VDZ_TEST_SERVER=shortwait"
                       FIXTURES_REQUIRED vdz_db_shortwait)
  vdz_share_cores(${name}_SHORTWAIT_TESTS)
endfunction()
