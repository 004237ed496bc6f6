# Fails when a compile line names a folder of this checkout in a macro's
# value (-DNAME="/path/..."): such a line differs from checkout to checkout,
# and the compiler cache then compiles its source again in every fresh clone
# instead of handing over the objects it already has.  Paths a test needs go
# through ketra_test_path (cmake/KetraModules.cmake).
#
#   cmake -DCOMMANDS=<compile_commands.json> -DROOT=<source folder> -DBUILD=<build folder> -P CheckCompilePaths.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT COMMANDS OR NOT ROOT OR NOT BUILD)
  message(FATAL_ERROR "CheckCompilePaths: COMMANDS, ROOT and BUILD must be set")
endif()
file(READ "${COMMANDS}" text)
string(REGEX MATCHALL "-D[A-Za-z0-9_]+=[^ ,]*" definitions "${text}")
list(REMOVE_DUPLICATES definitions)
set(found)
foreach(definition IN LISTS definitions)
  foreach(folder IN ITEMS "${ROOT}" "${BUILD}")
    string(FIND "${definition}" "${folder}" at)
    if(at GREATER -1)
      list(APPEND found "${definition}")
      break()
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "macro(s) name a folder of the checkout:\n  ${lines}")
endif()
list(LENGTH definitions count)
message(STATUS "${count} macro values, none names a folder of the checkout")
