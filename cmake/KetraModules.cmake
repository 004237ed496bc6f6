# Each library of the engine and the game is made of whole folders whose
# sources are found by globbing, so adding a file needs no edit here.  A
# library that has no sources yet is an interface library until its first
# file lands.
#
# The libraries named in KETRA_WHOLE_LIBRARIES register themselves with the
# layers below them from static initializers; every link of one takes all of
# its objects, or the registrations would be left out.
set(KETRA_WHOLE_LIBRARIES ketra_scene ketra_gui ketra_particles ketra_audio ketra_device)

function(ketra_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSE_DIRS;DEPS;EXCLUDE" ${ARGN})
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
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${deps})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()

# One test executable per test folder; every TEST runs in a process of its own
# (listed before the run), so process-wide registries start fresh.  SERIAL
# runs the folder's tests while no other test runs (for tests that watch the
# whole X screen).  TIMEOUT (seconds, 120 by default) is each test's budget
# of processor time: a test process (and each process it starts) is stopped
# once it has used that much of its own, so a loaded machine gives the same
# results, only later.  The wall-clock limit, five times the budget, stops
# only a test that hangs without using the processor.
function(ketra_test_folder name dir)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(serial "")
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(test_${name} PRIVATE KETRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # A test executable starts once for every test it holds: linked at a fixed
  # address, it starts without the loader first patching its half a million
  # absolute pointers and copying the pages they sit on.
  target_link_options(test_${name} PRIVATE -no-pie)
  # Every run of the executable (the listing too) goes through the budget.
  set_target_properties(test_${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "sh;${PROJECT_SOURCE_DIR}/cmake/cpu-budget.sh;${ARG_TIMEOUT}")
  math(EXPR wall_limit "${ARG_TIMEOUT} * 5")
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    # The listing is one start of the program: seconds when the machine is idle,
    # many more when it is loaded.
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${name};${ARG_LABELS}" TIMEOUT ${wall_limit} ${serial})
endfunction()
