#pragma once

#include "engine/core/Types.h"

namespace ketra
{
// The virtual-key codes that key events carry (CEventInputKey::key), as the
// window layer reports them; one table for every control that reads keys.
enum EKeyCode : u32
{
    KEY_BACKSPACE = 0x08,
    KEY_TAB = 0x09,
    KEY_ENTER = 0x0D,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_PAGE_UP = 0x21,
    KEY_PAGE_DOWN = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_DELETE = 0x2E,
};
} // namespace ketra
