#pragma once

#include "engine/core/Event.h"

namespace ketra
{
// Base of keyboard and mouse events; the subclass gives the category.
class CEventInput : public CEvent
{
    KETRA_EVENT_CLASS(3, CEvent)
protected:
    explicit CEventInput(u32 eventCategory) : CEvent(eventCategory) {}
};

// A key with the character it types (0 if none), its Windows virtual-key
// code and the modifier states (1 while held).
class CEventInputKey : public CEventInput
{
    KETRA_EVENT_CLASS(4, CEventInput)
protected:
    CEventInputKey(u16 keyCharacter, u32 virtualKey, u8 shiftDown, u8 controlDown, u8 altDown)
        : CEventInput(EC_KEYBOARD), character(keyCharacter), key(virtualKey), shift(shiftDown),
          control(controlDown), alt(altDown)
    {
    }

public:
    u16 character;
    u32 key;
    u8 shift;
    u8 control;
    u8 alt;
};

// A pointer event at client coordinates (negative while captured outside).
class CEventInputMouse : public CEventInput
{
    KETRA_EVENT_CLASS(5, CEventInput)
protected:
    CEventInputMouse(s32 pointerX, s32 pointerY) : CEventInput(EC_MOUSE), x(pointerX), y(pointerY) {}

public:
    s32 x;
    s32 y;
};

#define KETRA_MOUSE_EVENT(NAME, ID)                                            \
    class NAME : public CEventInputMouse                                       \
    {                                                                          \
        KETRA_EVENT_CLASS(ID, CEventInputMouse)                                \
    public:                                                                    \
        NAME(s32 pointerX, s32 pointerY) : CEventInputMouse(pointerX, pointerY) {} \
    };

KETRA_MOUSE_EVENT(CEventInputMouseMove, 26)
KETRA_MOUSE_EVENT(CEventInputMouseLeftDown, 27)
KETRA_MOUSE_EVENT(CEventInputMouseRightDown, 28)
KETRA_MOUSE_EVENT(CEventInputMouseMiddleDown, 29)
KETRA_MOUSE_EVENT(CEventInputMouseLeftUp, 30)
KETRA_MOUSE_EVENT(CEventInputMouseRightUp, 31)
KETRA_MOUSE_EVENT(CEventInputMouseMiddleUp, 32)
// Reserved: never created, but event maps may name it.
KETRA_MOUSE_EVENT(CEventInputMouseLeftDoubleClick, 33)

#undef KETRA_MOUSE_EVENT

// Wheel notches (distance / 120; towards the user is negative).
class CEventInputMouseWheel : public CEventInputMouse
{
    KETRA_EVENT_CLASS(36, CEventInputMouse)
public:
    CEventInputMouseWheel(s32 pointerX, s32 pointerY, f32 wheelDelta)
        : CEventInputMouse(pointerX, pointerY), delta(wheelDelta)
    {
    }
    f32 delta;
};

class CEventInputKeyDown : public CEventInputKey
{
    KETRA_EVENT_CLASS(37, CEventInputKey)
public:
    CEventInputKeyDown(u16 keyCharacter, u32 virtualKey, u8 shiftDown, u8 controlDown, u8 altDown)
        : CEventInputKey(keyCharacter, virtualKey, shiftDown, controlDown, altDown)
    {
    }
};

class CEventInputKeyUp : public CEventInputKey
{
    KETRA_EVENT_CLASS(38, CEventInputKey)
public:
    CEventInputKeyUp(u16 keyCharacter, u32 virtualKey, u8 shiftDown, u8 controlDown, u8 altDown)
        : CEventInputKey(keyCharacter, virtualKey, shiftDown, controlDown, altDown)
    {
    }
};
} // namespace ketra
