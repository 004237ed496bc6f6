# Fails when a source of the engine or the game includes a header of a layer
# above its own, or of another layer on the same rank.  The engine's layers
# are its folders, from the bottom up:
#   platform < core < io < video < content < scene < gui, particles, audio < device
# Subfolders (video/opengl, video/d3d, ...) belong to their top folder.
# The game stands above the engine, in layers of its folders:
#   game_shell      shell/: scenes, the controller, node class ids, sound cues
#   game_model      level/, objects/, units/: the level's things, which ask
#                   the level for what they need through GLevelServices
#   game_play       gameplay/, scripts/: the play scene and the level scripts
#                   that drive it
#   game_classes    shell/GameNodeClasses.cpp, the class table that names
#                   every node class of the game
#
#   cmake -DROOT=<tree> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()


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
set(rank_game_shell 8)
set(rank_game_model 9)
set(rank_game_play 10)
set(rank_game_classes 11)

set(game_layer_shell game_shell)
set(game_layer_level game_model)
set(game_layer_objects game_model)
set(game_layer_units game_model)
set(game_layer_gameplay game_play)
set(game_layer_scripts game_play)

# The layer of a path relative to the tree ("engine/<folder>/..." or
# "game/<folder>/..."); empty for anything else.
function(layer_of path out)
  set(layer "")
  if(path STREQUAL "game/shell/GameNodeClasses.cpp")
    set(layer "game_classes")
  elseif(path MATCHES "^engine/([^/]+)/")
    set(layer "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^game/([^/]+)/")
    set(layer "${game_layer_${CMAKE_MATCH_1}}")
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
      message(SEND_ERROR "${source}: ${from} includes ${header} of ${to}, a layer not below it")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "${violations} include(s) run upwards")
endif()
list(LENGTH sources count)
message(STATUS "Layer order holds in ${count} files")
