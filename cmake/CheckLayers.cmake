# Fails when a source of the engine or the game includes a header of a folder
# above its own.  The folders from the bottom up:
#   platform < core < io < video < content < scene < gui, particles, audio < device < game
# Subfolders (video/opengl, video/d3d, ...) belong to their top folder.
#
#   cmake -DROOT=<tree> [-DEXCEPTIONS=<file>] -P CheckLayers.cmake
#
# EXCEPTIONS names a file of "<source> <header>" lines: upward includes that
# are still to be removed.  A listed include that no longer exists fails the
# check too, so the list can only shrink.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()

set(allowed "")
if(EXCEPTIONS)
  file(STRINGS "${EXCEPTIONS}" exception_lines REGEX "^[^#]")
  foreach(entry IN LISTS exception_lines)
    string(STRIP "${entry}" entry)
    if(entry)
      list(APPEND allowed "${entry}")
    endif()
  endforeach()
endif()
set(seen "")

set(rank_platform 0)
set(rank_core 1)
set(rank_io 2)
set(rank_video 3)
set(rank_content 4)
set(rank_scene 5)
set(rank_gui 6)
set(rank_particles 6)
set(rank_audio 6)
set(rank_device 7)
set(rank_game 8)

# The layer of a path relative to the tree ("engine/<folder>/..." or
# "game/..."); empty for anything else.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^engine/([^/]+)/")
    set(layer "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^game/")
    set(layer "game")
  endif()
  if(layer AND NOT DEFINED rank_${layer})
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp" "${ROOT}/engine/*.inl"
  "${ROOT}/game/*.h" "${ROOT}/game/*.cpp" "${ROOT}/game/*.inl")
list(SORT sources)

set(violations 0)
foreach(source IN LISTS sources)
  layer_of("${source}" from)
  if(NOT from)
    continue()
  endif()
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    # A header named from the including file's folder is in that folder.
    get_filename_component(dir "${source}" DIRECTORY)
    if(NOT header MATCHES "^(engine|game)/" AND EXISTS "${ROOT}/${dir}/${header}")
      file(RELATIVE_PATH header "${ROOT}" "${ROOT}/${dir}/${header}")
    endif()
    layer_of("${header}" to)
    if(NOT to OR to STREQUAL from)
      continue()
    endif()
    if(NOT rank_${to} LESS rank_${from})
      if("${source} ${header}" IN_LIST allowed)
        list(APPEND seen "${source} ${header}")
        continue()
      endif()
      message(SEND_ERROR "${source}: ${from} includes ${header} of ${to}, a layer not below it")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

foreach(entry IN LISTS allowed)
  if(NOT entry IN_LIST seen)
    message(SEND_ERROR "${entry}: listed as an exception but no longer included: remove it from the list")
    math(EXPR violations "${violations} + 1")
  endif()
endforeach()

if(violations)
  message(FATAL_ERROR "${violations} include(s) run upwards")
endif()
list(LENGTH sources count)
message(STATUS "Layer order holds in ${count} files")
