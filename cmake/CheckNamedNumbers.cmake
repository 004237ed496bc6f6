# Fails when a source of the engine or the game writes as a number what has
# a name: an event-map entry (KETRA_EVENT_HANDLER(47, ...): the ids are named
# in engine/core/EventIds.h), a key compared with a number (key == 27: the
# codes are named in engine/core/KeyCodes.h) or a sound group of the game
# given to the sound manager as a number (stopGroup(2): the groups are named
# in game/shell/SoundGroups.h).
#
#   cmake -DROOT=<tree> -P CheckNamedNumbers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckNamedNumbers: ROOT is not set")
endif()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp")
list(SORT sources)
set(patterns
  "KETRA_EVENT_HANDLER\\([0-9]+,"
  "[kK]ey [!=]= [0-9]+"
  "(stopGroup|setGroupPaused|setGroupVolume|getGroupVolume|getGroupSettings)\\(([^()]*, )?[0-9]+\\)")
set(found)
foreach(source IN LISTS sources)
  file(READ "${ROOT}/${source}" text)
  foreach(pattern IN LISTS patterns)
    # Sound groups are the game's: the engine's own -1 is the master group.
    if(pattern MATCHES "Group" AND NOT source MATCHES "^game/")
      continue()
    endif()
    string(REGEX MATCHALL "${pattern}" hits "${text}")
    foreach(hit IN LISTS hits)
      list(APPEND found "${source}: ${hit}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "number(s) written where a name exists:\n  ${text}\n")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources, none writes an event id, a key code or a sound group as a number")
