# Fails when a source of the engine, the game, the tools or the tests'
# Direct3D call recorder frees an object or a buffer by hand or keeps owned
# objects in a list of plain pointers:
#   - a `delete` of one object: an owned object that is not reference
#     counted is held by a std::unique_ptr, which frees it;
#   - a `delete[]` of a buffer: a buffer is a std::vector, or a
#     std::unique_ptr<T[]> where it is handed to a C library or taken over
#     by another object;
#   - `core::adopt` of a list's element: a list that owns reference-counted
#     objects is a core::ref_array (or an array of core::ref_ptr), which
#     drops them itself;
#   - in the tools, a hand-made `drop()`: a reference they take is held by a
#     core::ref_ptr.
# `delete this` (reference counting itself) is not counted.  The files
# below are let off, each for its reason.
#
#   cmake -DROOT=<tree> -P CheckHolders.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckHolders: ROOT is not set")
endif()

set(let_off
  # The map's own tree nodes are the container's storage.
  engine/core/Map.h
  # The string's characters are the container's storage.
  engine/core/String.h)

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/engine/*.cpp" "${ROOT}/engine/*.h" "${ROOT}/game/*.cpp" "${ROOT}/game/*.h"
  "${ROOT}/tools/*.cpp" "${ROOT}/tools/*.h"
  "${ROOT}/tests/video/d3d/recorder/*.cpp" "${ROOT}/tests/video/d3d/recorder/*.h")
list(SORT sources)
set(count 0)
set(violations 0)
foreach(source IN LISTS sources)
  math(EXPR count "${count} + 1")
  if(source IN_LIST let_off)
    continue()
  endif()
  file(STRINGS "${ROOT}/${source}" lines REGEX "delete|adopt|drop")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "(^|[^A-Za-z0-9_:])delete[ \t]+([A-Za-z_(*][A-Za-z0-9_.>()*-]*)" AND NOT CMAKE_MATCH_2 STREQUAL "this")
      message(SEND_ERROR "${source}: frees an object by hand: ${code}")
      math(EXPR violations "${violations} + 1")
    endif()
    if(code MATCHES "(^|[^A-Za-z0-9_:])delete[ \t]*\\[[ \t]*\\]")
      message(SEND_ERROR "${source}: frees a buffer by hand: ${code}")
      math(EXPR violations "${violations} + 1")
    endif()
    if(source MATCHES "^tools/" AND code MATCHES "(->|\\.)drop\\(\\)")
      message(SEND_ERROR "${source}: drops a reference by hand: ${code}")
      math(EXPR violations "${violations} + 1")
    endif()
    if(code MATCHES "core::adopt(<[^>]*>)?\\([A-Za-z_][A-Za-z0-9_.>-]*\\[[^]]*\\]\\)")
      message(SEND_ERROR "${source}: adopts a list's element: ${code}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} owned object(s) without a holder")
endif()
message(STATUS "Owned objects are held in ${count} files")
