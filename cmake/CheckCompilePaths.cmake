# Fails when a compile line names a folder of this checkout in a macro's
# value (-DNAME="/path/..."): such a line differs from checkout to checkout,
# and the compiler cache then compiles its source again in every fresh clone
# instead of handing over the objects it already has.  Paths a test needs go
# through ketra_test_path (cmake/KetraModules.cmake).
#
# The batches of sources the build writes (ketra_write_batches: those of the
# test programs, the libraries and the data generator) must not name a
# folder of the checkout either: they include their sources by paths
# relative to their own folder.  BATCHES is where they are looked for
# (the build folder by default).
#
#   cmake -DCOMMANDS=<compile_commands.json> -DROOT=<source folder> -DBUILD=<build folder> [-DBATCHES=<folder>]
#         -P CheckCompilePaths.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT COMMANDS OR NOT ROOT OR NOT BUILD)
  message(FATAL_ERROR "CheckCompilePaths: COMMANDS, ROOT and BUILD must be set")
endif()
file(READ "${COMMANDS}" text)
string(REGEX MATCHALL "-D[A-Za-z0-9_]+=[^ ,]*" definitions "${text}")
list(REMOVE_DUPLICATES definitions)
# Sets OUT to true when TEXT holds the source or the build folder's path.
# Only the path itself counts, not the end of a relative path that climbs to
# it: a build folder outside the checkout reaches the sources through
# "../../<the checkout's path>/...", which names no folder by itself.
function(names_checkout text out)
  foreach(folder IN ITEMS "${ROOT}" "${BUILD}")
    set(rest "${text}")
    string(LENGTH "${folder}" folder_length)
    while(TRUE)
      string(FIND "${rest}" "${folder}" at)
      if(at EQUAL -1)
        break()
      endif()
      set(climbs FALSE)
      if(at GREATER 0)
        math(EXPR before "${at} - 1")
        string(SUBSTRING "${rest}" ${before} 1 previous)
        if(previous STREQUAL ".")
          set(climbs TRUE)
        endif()
      endif()
      if(NOT climbs)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      math(EXPR next "${at} + ${folder_length}")
      string(SUBSTRING "${rest}" ${next} -1 rest)
    endwhile()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()
set(found)
foreach(definition IN LISTS definitions)
  names_checkout("${definition}" hit)
  if(hit)
    list(APPEND found "${definition}")
  endif()
endforeach()
if(NOT BATCHES)
  set(BATCHES "${BUILD}")
endif()
file(GLOB_RECURSE batches "${BATCHES}/*.cpp")
list(FILTER batches INCLUDE REGEX "_batches/[^/]*\\.cpp$")
set(named)
foreach(batch IN LISTS batches)
  file(READ "${batch}" batch_text)
  names_checkout("${batch_text}" hit)
  if(hit)
    list(APPEND named "${batch}")
  endif()
endforeach()
set(problems)
if(found)
  list(JOIN found "\n  " lines)
  string(APPEND problems "macro(s) name a folder of the checkout:\n  ${lines}\n")
endif()
if(named)
  list(JOIN named "\n  " lines)
  string(APPEND problems "batch(es) name a folder of the checkout:\n  ${lines}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
list(LENGTH definitions count)
list(LENGTH batches batch_count)
message(STATUS "${count} macro values and ${batch_count} batches, none names a folder of the checkout")
