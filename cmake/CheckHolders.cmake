# Fails when a source of the engine, the game, the tools or the tests'
# Direct3D call recorder frees an object or a buffer by hand or keeps owned
# objects in a list of plain pointers:
#   - a `delete` of one object: an owned object that is not reference
#     counted is held by a std::unique_ptr, which frees it;
#   - a `delete[]` of a buffer: a buffer is a std::vector, or a
#     std::unique_ptr<T[]> where it is handed to a C library or taken over
#     by another object;
#   - `adopt` of a list's element (`list[i]`, `list.at(i)`, `list.front()`,
#     `list.back()`): a list that owns reference-counted objects is a
#     core::ref_array (or an array of core::ref_ptr), which drops them
#     itself;
#   - outside the core (where the holders themselves live), a hand-made
#     `drop()`: a reference that is kept is held by a core::ref_ptr;
#   - in the Direct3D-shaped layer and the recorder, a hand-made
#     `release()` of one of its objects: a reference is held by a
#     core::com_ptr.
# The sources are read as tokens (cmake/SourceTokens.cmake): comments and
# literals do not count, and neither do spaces, brackets or line breaks.
# `delete this` and the bodies of `drop`, `release`, `grab` and `addRef`
# (reference counting itself) are not counted; neither is `= delete`.  The
# files below are let off, each for its reason.
#
#   cmake -DROOT=<tree> -P CheckHolders.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckHolders: ROOT is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/SourceTokens.cmake")

set(let_off
  # The map's own tree nodes are the container's storage.
  engine/core/Map.h
  # The string's characters are the container's storage.
  engine/core/String.h)

set(name "[A-Za-z_][A-Za-z0-9_]*")
# A name, a member or an element reached through a name: `m_items`,
# `( last )`, `node - > child`, `list [ i ]`.
set(reached "(\\( )*(: : )?${name}( (\\. |- > |: : )${name}| \\[ [^]]*\\])*( \\))*")
# A body of one or two levels of braces, from its opening brace.
set(inner "\\{ [^{}]*\\} ")
set(body "\\{ [^{}]*(${inner}[^{}]*)*\\} ")
# Each rule: what the hit does, then its pattern (kept out of lists, whose
# splitting would trip on the patterns' brackets).
set(rules object buffer element drop release)
set(object_what "frees an object by hand")
set(object_pattern " delete ${reached}")
set(buffer_what "frees a buffer by hand")
set(buffer_pattern " delete \\[ \\] ${reached}")
set(element_what "adopts a list's element")
set(element_pattern " adopt (< [^()]*> )?\\( ${name}( (\\. |- > )${name})*( \\[ [^]]*\\]| (\\. |- > )(at \\( [^()]*\\)|front \\( \\)|back \\( \\))) \\) ")
set(drop_what "drops a reference by hand")
set(drop_pattern "(${name} |\\] |\\) )?(\\. |- > )drop \\( \\) | dropAndClear \\( ")
set(release_what "releases a Direct3D object by hand")
set(release_pattern "(${name} |\\] |\\) )?- > release \\( \\) ")
# Where a rule is counted (<rule>_scope; all sources when not set) and
# where not (<rule>_outside): a hand-made drop() outside the core, where
# the holders themselves live; a hand-made release() in the Direct3D-shaped
# layer and the recorder.
set(drop_outside "^engine/core/")
set(release_scope "^(engine/video/d3d|tests/video/d3d/recorder)/")

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/engine/*.cpp" "${ROOT}/engine/*.h" "${ROOT}/game/*.cpp" "${ROOT}/game/*.h"
  "${ROOT}/tools/*.cpp" "${ROOT}/tools/*.h"
  "${ROOT}/tests/video/d3d/recorder/*.cpp" "${ROOT}/tests/video/d3d/recorder/*.h")
list(SORT sources)
list(LENGTH sources count)
set(violations 0)
foreach(source IN LISTS sources)
  if(source IN_LIST let_off)
    continue()
  endif()
  ketra_source_tokens("${ROOT}/${source}" code "delete|adopt|drop|release")
  if(NOT code)
    continue()
  endif()
  # Reference counting itself, and what is no freeing at all.
  string(REGEX REPLACE " (drop|release|grab|addRef) \\( \\) (const )?(override )?(final )?${body}" " \\1 ( ) ; " code "${code}")
  string(REGEX REPLACE " delete (\\( )?this( \\))? ;" " ;" code "${code}")
  string(REGEX REPLACE " (operator|=) delete " " \\1 deleted " code "${code}")
  foreach(rule IN LISTS rules)
    if((DEFINED ${rule}_scope AND NOT source MATCHES "${${rule}_scope}")
       OR (DEFINED ${rule}_outside AND source MATCHES "${${rule}_outside}"))
      continue()
    endif()
    string(REGEX MATCHALL "${${rule}_pattern}" hits "${code}")
    foreach(hit IN LISTS hits)
      ketra_tokens_text("${hit}" hit)
      # Indented, so that the line is not wrapped.
      message(SEND_ERROR " ${source}: ${${rule}_what}: ${hit}")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} owned object(s) without a holder")
endif()
message(STATUS "Owned objects are held in ${count} files")
