# Each library of the engine and the game is made of whole folders whose
# sources are found by globbing, so adding a file needs no edit here.  A
# library that has no sources yet is an interface library until its first
# file lands.
#
# The libraries named in KETRA_WHOLE_LIBRARIES register themselves with the
# layers below them from static initializers; every link of one takes all of
# its objects, or the registrations would be left out.
set(KETRA_WHOLE_LIBRARIES ketra_scene ketra_gui ketra_particles ketra_audio ketra_device)

# Precompiled headers: the headers most sources of a kind share (the
# standard library's, the engine's core and, for the tests, GoogleTest and
# tests/TestPrinters.h) are compiled once per build tree and kind of code,
# by a holder target (ketra_pch_<kind>) whose compile flags are those of the
# sources that take its header: the libraries' ("library"), the fuzz copies'
# ("fuzz") and the test programs' own code ("tests").  The holders compile
# without the compiler cache: a precompiled header holds the paths of the
# headers it was made from, and one served to another checkout would name
# that checkout's files.  The sources that take it are cached as before,
# keyed on the precompiled header's bytes (the test command sets ccache's
# sloppiness for them), so within one build folder a rebuild takes its
# objects from the cache, while another checkout compiles them again.
# -DKETRA_PCH=OFF compiles every source as before, from the headers alone.
# Only clang takes them: gcc loads the whole of a precompiled header (some
# 100 MB for these) into every source, and its large batches compile no
# faster with one, the libraries' even slower.
option(KETRA_PCH "Compile the headers most sources share once per build tree (clang)" ON)
# The headers keep their warnings: the precompiled header is not made a
# system header.
set(CMAKE_PCH_PROLOGUE "")
set(KETRA_PCH_STD_HEADERS <algorithm> <atomic> <cmath> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>)
set(KETRA_PCH_HEADERS_library ${KETRA_PCH_STD_HEADERS}
    [["engine/core/Logger.h"]] [["engine/core/PropertyContainer.h"]] [["engine/core/XmlReader.h"]])
set(KETRA_PCH_HEADERS_fuzz ${KETRA_PCH_HEADERS_library})
set(KETRA_PCH_HEADERS_tests <gtest/gtest.h> ${KETRA_PCH_STD_HEADERS} <chrono> <filesystem> <fstream>
    [["tests/TestPrinters.h"]] [["engine/core/RefPtr.h"]])

# ketra_pch(TARGET KIND): TARGET's sources take the precompiled header of
# KIND (see above).  The holder is made on first use, in the folder of that
# use (the tests' one where GoogleTest is found).
function(ketra_pch target kind)
  if(NOT KETRA_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(holder ketra_pch_${kind})
  if(NOT TARGET ${holder})
    set(source "${CMAKE_BINARY_DIR}/pch/${holder}.cpp")
    file(GENERATE OUTPUT "${source}" CONTENT "// Written by the build: the holder of a precompiled header.\n")
    add_library(${holder} OBJECT "${source}")
    target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR})
    # The sources that take the header link the platform layer (its
    # libraries' compile flags come with it) and, for the tests, GoogleTest.
    target_link_libraries(${holder} PRIVATE ketra_platform)
    if(kind STREQUAL "tests")
      target_link_libraries(${holder} PRIVATE GTest::gtest Threads::Threads)
      ketra_test_code(${holder})
    elseif(kind STREQUAL "fuzz")
      target_compile_options(${holder} PRIVATE ${KETRA_FUZZ_COMPILE_OPTIONS})
    endif()
    # Without the time of each header in it, the same headers give the same
    # bytes, and the objects made with it come from the cache again.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${holder} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    set_target_properties(${holder} PROPERTIES CXX_COMPILER_LAUNCHER "" C_COMPILER_LAUNCHER "")
    target_precompile_headers(${holder} PRIVATE ${KETRA_PCH_HEADERS_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# FUZZED names (regular expressions over the source paths) the sources whose
# code the fuzz targets reach: the readers and parsers of outside input.
# UNFUZZED takes back from those the sources no fuzz target enters (the
# devices, the writers, the managers of running scenes): their fuzz copy
# would only carry edges the fuzzer never sees.  A source new to a FUZZED
# folder is fuzzed until it is named here.
function(ketra_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSE_DIRS;DEPS;EXCLUDE;FUZZED;UNFUZZED" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(dir IN LISTS ARG_RECURSE_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep IN_LIST KETRA_WHOLE_LIBRARIES)
      list(APPEND deps "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      list(APPEND deps "${dep}")
    endif()
  endforeach()
  if(NOT srcs)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${deps})
  elseif(NOT KETRA_FUZZ)
    ketra_batch_folders(batches ${target} ${srcs})
    add_library(${target} STATIC ${batches})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${deps})
    ketra_library_pch(${target} library)
  endif()
  if(NOT KETRA_FUZZ)
    return()
  endif()

  # The fuzz targets link a second copy, <target>_fuzz, whose FUZZED sources
  # are compiled again with the fuzzer's coverage instrumentation and which
  # links the fuzz copies of the libraries below it; everything else links
  # the plain library and pays nothing for the instrumentation.  The other
  # sources, code no fuzz target reaches, would only give the fuzzer edges it
  # never sees: both copies share their objects, compiled once.
  set(fuzz_deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep}_fuzz)
      set(dep ${dep}_fuzz)
    endif()
    if(dep MATCHES "^(.*)_fuzz$" AND CMAKE_MATCH_1 IN_LIST KETRA_WHOLE_LIBRARIES)
      list(APPEND fuzz_deps "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      list(APPEND fuzz_deps "${dep}")
    endif()
  endforeach()
  if(NOT srcs)
    add_library(${target}_fuzz INTERFACE)
    target_include_directories(${target}_fuzz INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_fuzz INTERFACE ${fuzz_deps})
    return()
  endif()
  set(fuzzed)
  foreach(pattern IN LISTS ARG_FUZZED)
    set(found ${srcs})
    list(FILTER found INCLUDE REGEX "${pattern}")
    if(NOT found)
      # A renamed reader must not silently lose its instrumentation.
      message(FATAL_ERROR "${target}: FUZZED \"${pattern}\" names no source")
    endif()
    list(APPEND fuzzed ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_UNFUZZED)
    set(found ${fuzzed})
    list(FILTER found INCLUDE REGEX "${pattern}")
    if(NOT found)
      # A renamed or removed source must leave the list too.
      message(FATAL_ERROR "${target}: UNFUZZED \"${pattern}\" names no fuzzed source")
    endif()
    list(FILTER fuzzed EXCLUDE REGEX "${pattern}")
  endforeach()
  list(REMOVE_DUPLICATES fuzzed)
  set(shared ${srcs})
  if(fuzzed)
    list(REMOVE_ITEM shared ${fuzzed})
  endif()
  # The fuzzed sources and the others go in batches of their own, so that
  # only the fuzzed ones take the instrumentation in the fuzz copy.
  if(fuzzed)
    ketra_batch_folders(fuzzed ${target}_fuzzed ${fuzzed})
  endif()
  set(shared_objects)
  if(shared)
    ketra_batch_folders(shared ${target}_shared ${shared})
    add_library(${target}_shared OBJECT ${shared})
    target_include_directories(${target}_shared PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_shared PRIVATE ${ARG_DEPS})
    ketra_library_pch(${target}_shared library)
    set(shared_objects $<TARGET_OBJECTS:${target}_shared>)
  endif()
  add_library(${target} STATIC ${fuzzed} ${shared_objects})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${deps})
  if(fuzzed)
    ketra_library_pch(${target} library)
  endif()
  add_library(${target}_fuzz STATIC ${fuzzed} ${shared_objects})
  set_target_properties(${target}_fuzz PROPERTIES LINKER_LANGUAGE CXX)
  # Only the fuzz copy's own sources take the options, not the shared objects.
  target_compile_options(${target}_fuzz PRIVATE ${KETRA_FUZZ_COMPILE_OPTIONS})
  target_include_directories(${target}_fuzz PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target}_fuzz PUBLIC ${fuzz_deps})
  if(fuzzed)
    ketra_library_pch(${target}_fuzz fuzz)
  endif()
endfunction()

# The libraries take the precompiled header of their kind, but for the
# platform layer, whose flags the holders take.
function(ketra_library_pch target kind)
  if(NOT target MATCHES "^ketra_platform")
    ketra_pch(${target} ${kind})
  endif()
endfunction()

# ketra_test_path(TARGET PRIVATE|PUBLIC MACRO PATH): the target's sources
# name PATH (generator expressions allowed) as MACRO, declared in
# tests/TestPaths.h.  The macro stands for a symbol that a small source the
# build writes for the target defines; the path itself never shows on a
# compile line, so the sources compile the same in every checkout of the
# tree and the compiler cache serves one checkout's objects to the next.
function(ketra_test_path target scope macro path)
  string(TOLOWER "ketra_test_path_${macro}" symbol)
  target_compile_definitions(${target} ${scope} ${macro}=${symbol})
  get_target_property(written ${target} KETRA_TEST_PATHS_FILE)
  if(NOT written)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
    file(GENERATE OUTPUT "${file}" CONTENT
"// Written by the build: where ${target} finds its files.
#define KETRA_TEST_PATH(symbol, path) extern \"C\" const char symbol[] = path;
$<JOIN:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},KETRA_TEST_PATHS>>,\n>
")
    target_sources(${target} PRIVATE "${file}")
    # It defines a few texts and needs no precompiled header.
    set_source_files_properties("${file}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${target} PROPERTIES KETRA_TEST_PATHS_FILE "${file}")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY KETRA_TEST_PATHS "KETRA_TEST_PATH(${symbol}, \"${path}\")")
endfunction()

# ketra_write_batches(OUT FOLDER PREFIX SIZE WHAT SOURCES...): OUT names the
# batches written into FOLDER, PREFIX1.cpp, PREFIX2.cpp ..., each including
# at most SIZE of SOURCES one after another (WHAT says whose they are in the
# batch's first line).  A batch is written at configure time, and only when
# its text changes; it includes its sources by paths relative to FOLDER, so it
# reads the same in every checkout of the tree and the compiler cache serves
# one checkout's objects to the next.  With a SIZE of 1, or a single source,
# OUT is SOURCES.
function(ketra_write_batches out folder prefix size what)
  set(srcs ${ARGN})
  list(LENGTH srcs count)
  if(size LESS_EQUAL 1 OR count LESS_EQUAL 1)
    set(${out} ${srcs} PARENT_SCOPE)
    return()
  endif()
  # As many batches as the size asks for, sharing the sources out evenly.
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  set(written)
  foreach(batch RANGE 1 ${batches})
    math(EXPR first "(${batch} - 1) * ${count} / ${batches}")
    math(EXPR last "${batch} * ${count} / ${batches} - 1")
    set(text "// Written by the build: a batch of ${what} compiled as one.\n")
    foreach(index RANGE ${first} ${last})
      list(GET srcs ${index} src)
      file(RELATIVE_PATH relative "${folder}" "${src}")
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    file(GENERATE OUTPUT "${folder}/${prefix}${batch}.cpp" CONTENT "${text}")
    list(APPEND written "${folder}/${prefix}${batch}.cpp")
  endforeach()
  set(${out} ${written} PARENT_SCOPE)
endfunction()

# ketra_batch_sources(OUT TARGET SOURCES...): OUT names the sources TARGET
# compiles instead, each a batch of at most KETRA_TEST_BATCH of SOURCES that
# includes them one after another, so the headers they share (gtest and the
# standard library above all) are read once per batch, not once per source.
# The batches go into the target's folder of the build tree
# (<target>_batches/batch<N>.cpp, see ketra_write_batches).  The sources of
# one target must therefore keep their file-scope names apart (the anonymous
# namespace of one source is the anonymous namespace of the others in its
# batch).  A KETRA_TEST_BATCH of 1 compiles each source on its own.
set(KETRA_TEST_BATCH 32 CACHE STRING "Most test sources compiled together as one unit")
set(KETRA_TEST_CODE_FLAGS "" CACHE STRING "Compiler flags for the test programs' own sources only")
function(ketra_batch_sources out target)
  ketra_write_batches(written "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches" batch ${KETRA_TEST_BATCH}
                      "${target}'s sources" ${ARGN})
  set(${out} ${written} PARENT_SCOPE)
endfunction()

# ketra_batch_folders(OUT NAME SOURCES...): the same for the sources of a
# library or a program, in batches of at most KETRA_LIBRARY_BATCH sources of
# one folder each, written into <NAME>_batches/<folder>_<N>.cpp of the
# current build folder (<folder> is the source folder's path below the
# current source folder, "_" for the current source folder itself).  The
# sources of one folder share most of their headers; they must keep their
# file-scope names apart, as a test program's sources do.  A batch includes
# its sources in the order of SOURCES, so their static objects are built in
# that order; which batch of a library starts first may differ from which
# source did, so what the libraries register when the program starts (node
# classes, content processors, engine registry steps) carries an explicit
# order of its own.  A KETRA_LIBRARY_BATCH of 1 compiles each source on its
# own.
set(KETRA_LIBRARY_BATCH 16 CACHE STRING "Most library sources of one folder compiled together as one unit")
function(ketra_batch_folders out name)
  set(folders)
  foreach(src IN LISTS ARGN)
    get_filename_component(dir "${src}" DIRECTORY)
    file(RELATIVE_PATH key "${CMAKE_CURRENT_SOURCE_DIR}" "${dir}")
    if(key STREQUAL "")
      set(key "_")
    endif()
    string(MAKE_C_IDENTIFIER "${key}" key)
    if(NOT key IN_LIST folders)
      list(APPEND folders ${key})
      set(in_${key})
    endif()
    list(APPEND in_${key} "${src}")
  endforeach()
  set(all)
  foreach(key IN LISTS folders)
    ketra_write_batches(written "${CMAKE_CURRENT_BINARY_DIR}/${name}_batches" "${key}_" ${KETRA_LIBRARY_BATCH}
                        "${name}'s sources" ${in_${key}})
    list(APPEND all ${written})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# One test executable per test folder.  The tests of one suite run in one
# process (cmake/KetraSuiteTests.cmake; a large suite in parts of at most
# KETRA_TEST_SHARD tests), so they must not lean on a fresh process: each
# test leaves the process-wide state (registries, environment, current
# folder) as it found it.  The CTest tests carry the folder's name as a
# label.  WAITING marks a folder whose tests mostly wait for what a program
# they start shows (each starts an X server of its own, and every test its
# own folders of saved players): the test command runs them beside the busy
# tests, in slots of their own (cmake/KetraSuiteTests.cmake).  TIMEOUT (seconds, 120
# by default) is each test's budget of processor time: a process is stopped
# once it (or a process it starts) has used the budgets of all its tests,
# and a test whose processes all stay idle for five minutes is stopped as
# making no progress (cmake/cpu-budget.sh).  The wall-clock limit, ten times
# the budget, is a last guard for a test that waits in a polling loop, so a
# busy machine gives the same results, only later.
set(KETRA_TEST_SHARD 16 CACHE STRING "Most tests of one suite that run in one process")
# Suites whose tests still count on a fresh process (ids numbered from the
# start of the process, libraries loaded once): a process per test.
set(KETRA_OWN_PROCESS_SUITES NameId GLLibraryPreload IconFile)
# Where each test run under cmake/cpu-budget.sh writes its processor time
# when it ends (scripts/test.sh empties it before a run and lists the
# costliest tests from it).
set(KETRA_CPU_RECORD "${CMAKE_BINARY_DIR}/test-cpu.txt")
# Compiles every source of a test program with tests/TestPrinters.h in front,
# so a failing comparison of the engine's value types prints their values.
# The header is found on the include path (the checkout's root), so the
# compile line names no folder of the checkout.  A test program that takes
# the tests' precompiled header (ketra_pch) finds it in there, in front of
# each source all the same.
function(ketra_test_printers target)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reused STREQUAL "ketra_pch_tests")
    target_compile_options(${target} PRIVATE "SHELL:-include tests/TestPrinters.h")
  endif()
endfunction()

# The tests' own code may be built with flags of its own (the test command
# builds it unoptimised: it compiles in a third of the time, and the work it
# drives runs in the libraries, which keep theirs; and with line tables only:
# sanitizer reports and failures still name file and line, and the objects
# compile about a third faster than with full debug information).  The test
# programs and the other programs made of test code alone take them; the game
# driver the game's tests share keeps the libraries' flags, as its checks of
# the built data (layouts, depths, texts) are work the tests wait on.
#
# With the sanitizers on (clang), the undefined-behaviour checks leave out
# the tests' own batched sources, GoogleTest and the standard library's
# templates as the tests instantiate them (tests/test-code-sanitize.txt):
# unoptimised, those checks doubled the machine code of a test program's
# sources and took a quarter to two fifths of their compile time.  The
# address checks stay on all of it, and the engine's and the game's own
# functions keep both, also where a test's source instantiates one from a
# header.  (The compiler cache knows the option by its older name,
# -fsanitize-blacklist, and then keys the objects on the list's text.)
function(ketra_test_code target)
  if(KETRA_TEST_CODE_FLAGS)
    target_compile_options(${target} PRIVATE ${KETRA_TEST_CODE_FLAGS})
  endif()
  if(KETRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "-fsanitize-blacklist=${PROJECT_SOURCE_DIR}/tests/test-code-sanitize.txt")
  endif()
endfunction()

function(ketra_test_folder name dir)
  cmake_parse_arguments(ARG "WAITING" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  ketra_batch_sources(srcs test_${name} ${srcs})
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  ketra_test_code(test_${name})
  ketra_pch(test_${name} tests)
  ketra_test_printers(test_${name})
  ketra_test_path(test_${name} PRIVATE KETRA_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  # Linked at a fixed address, a test executable starts without the loader
  # first patching its half a million absolute pointers and copying the
  # pages they sit on.
  target_link_options(test_${name} PRIVATE -no-pie)
  # The tests are listed when CTest starts (when the executable, or the
  # script that shares them out, is newer than the last listing).
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"$<TARGET_FILE:test_${name}>\")
  if(NOT EXISTS \"${tests_file}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:test_${name}>\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"${PROJECT_SOURCE_DIR}/cmake/KetraSuiteTests.cmake\")
    set(TEST_EXECUTABLE [==[$<TARGET_FILE:test_${name}>]==])
    set(BUDGET_SCRIPT [==[${PROJECT_SOURCE_DIR}/cmake/cpu-budget.sh]==])
    set(BUDGET ${ARG_TIMEOUT})
    set(WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(LABELS [==[${name};${ARG_LABELS}]==])
    set(WAITING ${ARG_WAITING})
    set(PROGRAM_NAME [==[test_${name}]==])
    set(SHARD_SIZE ${KETRA_TEST_SHARD})
    set(OWN_PROCESS [==[${KETRA_OWN_PROCESS_SUITES}]==])
    set(CPU_RECORD [==[${KETRA_CPU_RECORD}]==])
    set(CTEST_FILE [==[${tests_file}]==])
    include([==[${PROJECT_SOURCE_DIR}/cmake/KetraSuiteTests.cmake]==])
    ketra_write_suite_tests()
  endif()
  include(\"${tests_file}\")
else()
  add_test(test_${name}_NOT_BUILT test_${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
