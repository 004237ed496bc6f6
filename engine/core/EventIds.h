#pragma once

#include "engine/core/Types.h"

namespace ketra
{
// The type ids of the engine's event classes, in one place: event classes,
// handler maps and kind tests name them here.  Three ids have no class of
// their own: the base node answers two, the game controller the layout
// request (which nothing posts yet).
enum EEventId : s32
{
    EV_SYSTEM = 1,
    EV_SYSTEM_FLOW = 2,
    EV_INPUT = 3,
    EV_INPUT_KEY = 4,
    EV_INPUT_MOUSE = 5,
    EV_NODE = 8,
    EV_SOUND = 9,
    EV_SYSTEM_VIDEO_DRIVER_RELEASED = 10,
    EV_SYSTEM_VIDEO_DRIVER_CREATED = 11,
    EV_SYSTEM_AUDIO_DRIVER_RELEASED = 12,
    EV_SYSTEM_AUDIO_DRIVER_CREATED = 13,
    EV_SYSTEM_DISPLAY_CHANGED = 14,
    EV_SYSTEM_WINDOW_RESIZED = 15,
    EV_LAYOUT_REQUEST = 18,
    EV_SYSTEM_FLOW_UPDATE = 19,
    EV_SYSTEM_FLOW_RENDER = 20,
    EV_SYSTEM_FLOW_WINDOW_ACTIVATE = 22,
    EV_SYSTEM_FLOW_APPLICATION_ACTIVATE = 23,
    EV_SYSTEM_FLOW_CLOSE_REQUEST = 24,
    EV_SYSTEM_FLOW_DESTROY = 25,
    EV_INPUT_MOUSE_MOVE = 26,
    EV_INPUT_MOUSE_LEFT_DOWN = 27,
    EV_INPUT_MOUSE_RIGHT_DOWN = 28,
    EV_INPUT_MOUSE_MIDDLE_DOWN = 29,
    EV_INPUT_MOUSE_LEFT_UP = 30,
    EV_INPUT_MOUSE_RIGHT_UP = 31,
    EV_INPUT_MOUSE_MIDDLE_UP = 32,
    EV_INPUT_MOUSE_LEFT_DOUBLE_CLICK = 33,
    EV_INPUT_MOUSE_WHEEL = 36,
    EV_INPUT_KEY_DOWN = 37,
    EV_INPUT_KEY_UP = 38,
    EV_NODE_SCENE_ATTACHED = 42,
    EV_NODE_TEMPLATES_CHANGED = 43,
    EV_NODE_DICTIONARY_CHANGED = 44,
    EV_NODE_SCENE_TRANSITION = 45,
    EV_NODE_SCENE_TRANSITION_A = 46,
    EV_NODE_SCENE_TRANSITION_NOTIFY = 47,
    EV_NODE_SCENE_48 = 48,
    EV_NODE_TAB = 49,
    EV_NODE_TAB_B = 50,
    EV_NODE_TAB_A = 51,
    EV_NODE_PRESSED = 52,
    EV_NODE_PRESSED_NOTIFY = 53,
    EV_NODE_RELEASED = 54,
    EV_NODE_RELEASED_NOTIFY = 55,
    EV_NODE_HOVERED = 56,
    EV_NODE_HOVERED_NOTIFY = 57,
    EV_NODE_UNHOVERED = 58,
    EV_NODE_UNHOVERED_NOTIFY = 59,
    EV_NODE_FOCUSED = 60,
    EV_NODE_FOCUSED_NOTIFY = 61,
    EV_NODE_UNFOCUSED = 62,
    EV_NODE_UNFOCUSED_NOTIFY = 63,
    EV_NODE_CLICKED = 64,
    EV_NODE_CLICKED_NOTIFY = 65,
    EV_NODE_BUTTON = 66,
    EV_NODE_BUTTON_NOTIFY = 67,
    EV_NODE_VALUE_CHANGED = 68,
    EV_NODE_LIST_ITEM_SELECTED = 69,
    EV_NODE_LIST_ITEM_PRESSED = 70,
    EV_NODE_LIST_ITEM_CHECKED = 71,
    EV_NODE_LIST_ITEM_HOVERED = 72,
    EV_NODE_LIST_ITEM_LEFT = 73,
    EV_NODE_74 = 74,
    EV_NODE_ACTION_FINISHED = 75,
    EV_NODE_ANIMATION_STARTED = 76,
    EV_NODE_ANIMATION_ENDED = 77,
    EV_NODE_78 = 78,
    EV_NODE_STATE_ANIMATION_ENDED = 80,
    EV_NODE_STATE_APPLIED = 82,
    EV_NODE_84 = 84,
    EV_SOUND_CUE_STOPPED = 88,

    // Readable names of the ids above that are named by their number.
    // A message box closed with its result (CEventNodeMessageBoxResult).
    EV_NODE_MESSAGE_BOX_RESULT = EV_NODE_SCENE_48,
    // Answered (false) by every node; it has no class and nothing posts it.
    EV_NODE_UNASSIGNED = EV_NODE_74,
    // A state asked of a node that has no such state (CEventNodeStateMissing).
    EV_NODE_STATE_MISSING = EV_NODE_78,
    // A state applied with setState finished on all the node's children
    // (CEventNodeStateFinished).
    EV_NODE_STATE_FINISHED = EV_NODE_84,
};
} // namespace ketra
