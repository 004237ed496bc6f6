#pragma once

#include "engine/core/Types.h"

namespace ketra::scene
{
// The type ids of the engine's node classes, one place for all modules: a
// node of one module may ask whether another is of a class it cannot see
// (the message box finds its buttons so).
enum ENodeTypeId : s32
{
    NT_BASE_NODE = 0,
    NT_TEXT_NODE = 2,
    NT_SPRITE_NODE = 3,
    NT_NINE_GRID_SPRITE_NODE = 4,
    NT_CONTROL_NODE = 5,
    NT_SCENE_NODE = 6,
    NT_MESSAGE_BOX_NODE = 7,
    NT_TAB_SCENE_NODE = 8,
    NT_BUTTON_NODE = 9,
    NT_BACK_BUTTON_NODE = 10,
    NT_CHECK_BOX_NODE = 11,
    NT_EDIT_NODE = 12,
    NT_BASE_LIST_NODE = 13,
    NT_LIST_NODE = 14,
    NT_BASE_PROGRESS_BAR_NODE = 15,
    NT_PROGRESS_BAR_NODE = 16,
    NT_SLIDER_NODE = 17,
    NT_PARTICLE_SYSTEM_NODE = 18,
    NT_SOUND_NODE = 19,
    NT_SPAWNER_NODE = 20,
    NT_TEMPLATE_COLLECTION_NODE = 21,
    NT_SCENE_MANAGER = 23,
};
} // namespace ketra::scene
