# Fails when a source of the engine or the game writes as a number what has
# a name: an event-map entry (KETRA_EVENT_HANDLER(47, ...): the ids are named
# in engine/core/EventIds.h), a key compared with a number (`key == 27`,
# `27 != event->key`, `vk == 13`, or `case 27:` in a switch over a key: the
# codes are named in engine/core/KeyCodes.h) or a sound group of the game
# given to the sound manager as a number (stopGroup(2): the groups are named
# in game/shell/SoundGroups.h).  A key is a name that ends in `key`, `Key`,
# `vk`, `VK` or `keyCode`.  The sources are read as tokens
# (cmake/SourceTokens.cmake): comments and literals do not count, and
# neither do spaces or line breaks.
#
#   cmake -DROOT=<tree> -P CheckNamedNumbers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckNamedNumbers: ROOT is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/SourceTokens.cmake")

set(name "[A-Za-z_][A-Za-z0-9_]*")
set(number "[0-9][A-Za-z0-9_]*")
set(key "[A-Za-z0-9_]*([kK]ey|[kK]ey[cC]ode|[vV][kK]|VK)")
# A key reached through names: `key`, `event - > key`, `message . vk`.
set(reached_key "(${name} (\\. |- > |: : ))*${key}")
set(compare "(= =|! =)")
# A switch's body of up to three levels of braces, from its opening brace.
set(inner "\\{ [^{}]*\\} ")
set(middle "\\{ [^{}]*(${inner}[^{}]*)*\\} ")
set(body "\\{ [^{}]*(${middle}[^{}]*)*\\} ")

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp")
list(SORT sources)
set(found)
foreach(source IN LISTS sources)
  ketra_source_tokens("${ROOT}/${source}" code "KETRA_EVENT_HANDLER|[kK]ey|[vV][kK]|Group")
  if(NOT code)
    continue()
  endif()
  # The hits are gathered in lists: the code's own list marks go first.
  string(REPLACE ";" "," code "${code}")
  set(hits)
  string(REGEX MATCHALL " KETRA_EVENT_HANDLER \\( ${number} ," events "${code}")
  list(APPEND hits ${events})
  string(REGEX MATCHALL " ${key} ${compare} ${number} " keys "${code}")
  list(APPEND hits ${keys})
  # The key on the right: a call (`key ( )`) or a member of it is no key.
  string(REGEX MATCHALL " ${number} ${compare} ${reached_key} [^(.:[-]" keys "${code}")
  list(TRANSFORM keys REPLACE " [^ ]$" "")
  list(APPEND hits ${keys})
  string(REGEX MATCHALL " switch \\( ${reached_key} \\) ${body}" switches "${code}")
  foreach(switch IN LISTS switches)
    string(REGEX MATCHALL " case ${number} :" cases "${switch}")
    list(APPEND hits ${cases})
  endforeach()
  # Sound groups are the game's: the engine's own -1 is the master group.
  if(source MATCHES "^game/")
    string(REGEX MATCHALL
      " (stopGroup|setGroupPaused|setGroupVolume|getGroupVolume|getGroupSettings) \\( ([^()]* , )?${number} \\)"
      groups "${code}")
    list(APPEND hits ${groups})
  endif()
  foreach(hit IN LISTS hits)
    ketra_tokens_text("${hit}" hit)
    list(APPEND found "${source}: ${hit}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "number(s) written where a name exists:\n  ${text}\n")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources, none writes an event id, a key code or a sound group as a number")
