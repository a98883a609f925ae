# One library target per folder, its sources picked up by name, and beside
# it one GoogleTest program for the folder's tests/ (when it has any).
#
#   plix_library(<target> LINKS <libs...> [TEST_LINKS <libs...>] [SHARED|STATIC|OBJECT] [QT]
#                [EXCLUDE <file names...>])
#
# QT: a Qt 6 Widgets target (moc on); its tests run on the offscreen platform.
#   plix_testkit(<target> LINKS <libs...>)
#
# Every project include names its folder from the top of the tree
# ("Korvex/core/db/KorvexDatabase.h"), so the top is the one include root.

# How test code is compiled (plix_tests).
set(PLIX_TEST_OPTIONS -O0 -g1 -U_FORTIFY_SOURCE)

function(plix_library target)
  cmake_parse_arguments(A "SHARED;STATIC;OBJECT;QT" "" "LINKS;TEST_LINKS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  set(kind "")
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_OBJECT)
    set(kind OBJECT)
  elseif(A_STATIC)
    set(kind STATIC)
  endif()
  add_library(${target} ${kind} ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # Library files are compiled a few to a unit as the tests are (below):
  # the standard library's and Qt's headers are parsed and their templates
  # instantiated once per unit instead of once per file. The files of a unit
  # share one unnamed namespace, so two files of a folder never give a
  # helper the same name.
  plix_unit_build(${target} 8 ${srcs})
  target_link_libraries(${target} PUBLIC ${A_LINKS})
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
    # Qt's headers are most of a Qt file's compile time; precompiling them
    # costs about what a dozen files spend parsing them.
    list(LENGTH srcs count)
    if(count GREATER_EQUAL 12)
      plix_shared_pch(${target} plix_pch_qt)
    endif()
    plix_tests(${target} ${target} Qt6::Test ${A_TEST_LINKS})
    if(TARGET ${target}_tests)
      set_target_properties(${target}_tests PROPERTIES AUTOMOC ON)
    endif()
  else()
    plix_tests(${target} ${target} ${A_TEST_LINKS})
  endif()
endfunction()

# The tests/ folder of the current folder as the program <name>_tests, whose
# main() (Platform/testkit/main) takes the locale of the environment.
function(plix_tests name)
  # The thread checker's pass runs the webcast libraries' tests only.
  if(PLIX_TSAN AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "/Common/")
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock plix_test_main)
    # Files the tests read (tests/data) are found through PLIX_TEST_DATA.
    target_compile_definitions(${name}_tests PRIVATE PLIX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    # Test code is compiled for the compiler's speed, not its own: optimising
    # GoogleTest's templates costs most of the build, and the code under test
    # keeps the build's own optimisation.
    # (-O0 has no fortified calls: the hardening's are taken back.)
    target_compile_options(${name}_tests PRIVATE ${PLIX_TEST_OPTIONS})
    # Test files share most of their template instances (GoogleTest's, the
    # fixtures', Qt's): compiled a few to a unit, each is instantiated once
    # per unit instead of once per file, about a third of the CPU time, which
    # is what a two-core machine waits for.
    plix_unit_build(${name}_tests 6 ${tests})
    # GoogleTest's headers, parsed once for all the test programs rather than
    # once per file, where a program has enough files to gain from it. A Qt
    # program is built position-independent, which a precompiled header must
    # match: those share a copy of their own.
    list(LENGTH tests count)
    if(count GREATER_EQUAL 8)
      if("Qt6::Test" IN_LIST ARGN)
        plix_shared_pch(${name}_tests plix_pch_gtest_qt)
      else()
        plix_shared_pch(${name}_tests plix_pch_gtest)
      endif()
    endif()
    # The tests of a suite whose name ends in "InChromium" share what one
    # headless Chromium start built: they run as one ctest test, in one
    # process, instead of a process (and a Chromium) each. (Read when CMake
    # configures: a suite added to an existing file is grouped from the next
    # configure on.)
    set(chromium_suites "")
    foreach(t ${tests})
      file(STRINGS ${t} lines REGEX "^TEST(_F)?\\([A-Za-z0-9_]*InChromium,")
      foreach(l ${lines})
        string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]*InChromium),.*" "\\2" suite "${l}")
        list(APPEND chromium_suites ${suite})
      endforeach()
    endforeach()
    set(filter "")
    if(chromium_suites)
      list(REMOVE_DUPLICATES chromium_suites)
      set(apart "")
      foreach(suite ${chromium_suites})
        list(APPEND apart "${suite}.*")
        add_test(NAME ${suite} COMMAND ${name}_tests --gtest_filter=${suite}.*)
        # Chromium's time limit grows with the pages, and a run that gave
        # no DOM is tried again: more than the suite's usual limit.
        set_tests_properties(${suite} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
      endforeach()
      list(JOIN apart ":" apart)
      set(filter TEST_FILTER "-${apart}")
    endif()
    if(PLIX_TEST_SHARDS)
      # A sanitized program takes a quarter of a second to start and each of
      # its tests several times longer than its own work: one process per test
      # made the sanitizer pass five times longer than running the programs
      # whole. Each program runs in shards of about five test files' worth,
      # enough of them to keep the cores busy to the end; a failure's output
      # names its test. The first pass keeps a process per test, so a test that
      # leans on what an earlier one left behind fails there by name.
      math(EXPR shards "(${count} + 4) / 5")
      set(negative "")
      if(chromium_suites)
        set(negative "--gtest_filter=-${apart}")
      endif()
      math(EXPR last "${shards} - 1")
      foreach(i RANGE ${last})
        add_test(NAME ${name}_tests/${i} COMMAND ${name}_tests ${negative})
        set_tests_properties(${name}_tests/${i} PROPERTIES ENVIRONMENT
          "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
      endforeach()
    else()
      # Qt tests need no display.
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120 ${filter}
                           PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()

# <target> uses the headers precompiled once in <pch>, one of the targets
# below: each such header takes a hundred megabytes or more on disk, and the
# programs that use one are compiled with the same options. A target is made
# on first use, and built only as a dependency.
function(plix_shared_pch target pch)
  if(NOT TARGET ${pch})
    set(anchor ${PROJECT_BINARY_DIR}/${pch}.cpp)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// The precompiled headers' own unit.\n")
    add_library(${pch} OBJECT EXCLUDE_FROM_ALL ${anchor})
    if(pch STREQUAL "plix_pch_qt")
      target_link_libraries(${pch} PRIVATE Qt6::Widgets)
      target_precompile_headers(${pch} PRIVATE <QtWidgets>)
    else()
      target_compile_options(${pch} PRIVATE ${PLIX_TEST_OPTIONS})
      target_link_libraries(${pch} PRIVATE GTest::gtest GTest::gmock)
      if(pch STREQUAL "plix_pch_gtest_qt")
        target_link_libraries(${pch} PRIVATE Qt6::Widgets)
      endif()
      target_precompile_headers(${pch} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# <target>'s files compiled <batch> to a unit. A file that opens a namespace
# for all of its code (a `using namespace` at file scope, other than std's
# and GoogleTest's) would open it for the files after it in its unit too: it
# is compiled alone. GCC takes an included file for a header, and a class of
# the file using a type of its unnamed namespace (a member, or a fixture it
# derives from) for one that would differ between units; each file is in one
# unit only, so that warning is off.
function(plix_unit_build target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(f ${ARGN})
    file(STRINGS ${f} opens REGEX "^using namespace ")
    list(FILTER opens EXCLUDE REGEX "^using namespace (std|testing)")
    if(opens)
      set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A folder's test kit: fixtures, fakes and builders the tests of this layer
# and the layers above share. Header-only kits are interface targets.
function(plix_testkit target)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_LINKS} GTest::gtest)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_LINKS} GTest::gtest)
  endif()
endfunction()
