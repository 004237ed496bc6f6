# Read by CTest (from the test folder's include file) before it runs: lists
# the tests of a GoogleTest executable and adds one CTest test per suite, so
# the tests of a suite share one start of the program (under the sanitizers a
# start, and the data it opens, costs as much as a small test).  A suite of
# more than SHARD_SIZE tests is cut into parts of about equal size, which run
# side by side.  Small suites of one program share a start too: suites that
# follow each other in the listing go into one CTest test of at most
# SHARD_SIZE tests, named after its suites joined by "+" (so `ctest -R Suite`
# still runs the suite, with its companions).  Each test's name still shows
# in the output, and a failing one in GoogleTest's closing list.
#
# Expects TEST_EXECUTABLE, BUDGET_SCRIPT, BUDGET (seconds of processor time
# for each test of a part: a part of N tests gets N times as much),
# WORKING_DIR, LABELS, WAITING, PROGRAM_NAME, SHARD_SIZE,
# OWN_PROCESS (suites whose tests still need a process each), CPU_RECORD (the file where each test's
# processor time is written when it ends) and CTEST_FILE.

# The policy (IN_LIST) is kept to this file: the function records it when it
# is defined, and the CTest file that includes this one stays as it was.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)
function(ketra_write_suite_tests)
  execute_process(
    COMMAND sh "${BUDGET_SCRIPT}" 120 "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIR}"
    TIMEOUT 1200
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # A listing that fails is a failing test of its own, not a silent gap.
    file(WRITE "${CTEST_FILE}"
      "add_test([==[${TEST_EXECUTABLE}_LISTING_FAILED]==] sh -c [==[echo 'listing the tests failed: ${result}'; exit 1]==])\n")
    return()
  endif()

  # The listing: "Suite." lines, each followed by its "  Test" lines (a
  # parameter's value or a type after a "#").
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(tests_${suite})
    elseif(suite AND line MATCHES "^  ([^ ].*)$")
      list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(out "")
  # Each test takes one slot of a resource of the test command's (given to
  # CTest in a resource file; a run without one ignores them): a processor's,
  # or, for a program whose tests mostly wait for the game's pictures, a
  # player's, so that those waits run beside as many busy tests as there are
  # processors.  Their cost puts the waiting tests first in CTest's queue, so
  # their chain starts with the run instead of trailing it.
  set(slot_text " RESOURCE_GROUPS processors:1")
  if(WAITING)
    set(slot_text " RESOURCE_GROUPS players:1 COST 1000")
  endif()
  # Adds one CTest test that runs the tests `filter` names (`held` of them).
  macro(ketra_add_suite_test name filter held)
    math(EXPR budget "${BUDGET} * ${held}")
    # The wall-clock limit is only a last guard: a test is stopped by its
    # processor budget or by a spell without progress (the budget script),
    # and a test held back by a machine loaded many times over, which gets
    # a small share of a processor, must not be stopped for that.
    math(EXPR wall "${budget} * 30")
    string(APPEND out
      "add_test([==[${name}]==] sh [==[${BUDGET_SCRIPT}]==] ${budget} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] LABELS [==[${LABELS}]==] TIMEOUT ${wall}${slot_text}\n"
      "  ENVIRONMENT [==[KETRA_CPU_RECORD=${CPU_RECORD};KETRA_CPU_RECORD_NAME=${name}]==])\n")
  endmacro()
  # The small suites gathered so far for one start: their names, their
  # filters and how many tests they hold together.
  set(group_names "")
  set(group_filter "")
  set(group_held 0)
  macro(ketra_add_group)
    if(group_held GREATER 0)
      ketra_add_suite_test("${group_names}" "${group_filter}" ${group_held})
    endif()
    set(group_names "")
    set(group_filter "")
    set(group_held 0)
  endmacro()
  # Suites whose tests change process-wide state for good (registrars added
  # to the engine's lists, which have no way to take one back) keep a start
  # of their own: a suite run after them in the same start would see it.
  set(alone ModuleRegistration)
  # Suites whose tests share one load of the built data set (the game started
  # on it, and every scene and picture it holds loaded, which under the
  # sanitizers costs more than their checks) keep all their tests in one
  # start whatever their number: a part of its own would load it all again.
  set(whole GameDataCheck)
  # The game shell's suites share more than their tests undo (the device
  # that getDevice makes once, the players' folders it reads): each keeps a
  # start of its own.
  set(grouped TRUE)
  if(PROGRAM_NAME STREQUAL "test_game_shell")
    set(grouped FALSE)
  endif()
  foreach(suite IN LISTS suites)
    set(tests ${tests_${suite}})
    list(LENGTH tests count)
    if(count EQUAL 0)
      continue()
    endif()
    set(size ${SHARD_SIZE})
    if(suite IN_LIST OWN_PROCESS)
      set(size 1)
    elseif(suite IN_LIST whole)
      set(size ${count})
    endif()
    # A suite that fits in one start joins the small suites before it;
    # waiting ones (each start of the game its own) keep a start each, so
    # that they wait side by side, as do those that need a fresh process or
    # leave one changed.
    if(grouped AND count LESS size AND NOT WAITING AND NOT suite IN_LIST alone)
      math(EXPR together "${group_held} + ${count}")
      if(together GREATER size)
        ketra_add_group()
      endif()
      if(group_held GREATER 0)
        string(APPEND group_names "+")
        string(APPEND group_filter ":")
      endif()
      string(APPEND group_names "${suite}")
      string(APPEND group_filter "${suite}.*")
      math(EXPR group_held "${group_held} + ${count}")
      continue()
    endif()
    math(EXPR parts "(${count} + ${size} - 1) / ${size}")
    foreach(part RANGE 1 ${parts})
      # Part p of n holds the tests whose index i has i * n / count == p - 1.
      set(filter "")
      set(held 0)
      if(parts EQUAL 1)
        set(filter "${suite}.*")
        set(held ${count})
        set(name "${suite}")
      else()
        set(index 0)
        foreach(test IN LISTS tests)
          math(EXPR slot "${index} * ${parts} / ${count} + 1")
          if(slot EQUAL part)
            string(APPEND filter ":${suite}.${test}")
            math(EXPR held "${held} + 1")
          endif()
          math(EXPR index "${index} + 1")
        endforeach()
        string(SUBSTRING "${filter}" 1 -1 filter)
        set(name "${suite}.part${part}of${parts}")
      endif()
      ketra_add_suite_test("${name}" "${filter}" ${held})
    endforeach()
  endforeach()
  ketra_add_group()
  file(WRITE "${CTEST_FILE}" "${out}")
endfunction()
cmake_policy(POP)
