#pragma once

#include "engine/core/Event.h"

namespace ketra
{
// Base of keyboard and mouse events; the subclass gives the category.
class CEventInput : public CEvent
{
    KETRA_EVENT_CLASS(EV_INPUT, CEvent)
protected:
    explicit CEventInput(u32 eventCategory) : CEvent(eventCategory) {}
};

// A key with the character it types (0 if none), its Windows virtual-key
// code and the modifier states (1 while held).
class CEventInputKey : public CEventInput
{
    KETRA_EVENT_CLASS(EV_INPUT_KEY, CEventInput)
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
    KETRA_EVENT_CLASS(EV_INPUT_MOUSE, CEventInput)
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

KETRA_MOUSE_EVENT(CEventInputMouseMove, EV_INPUT_MOUSE_MOVE)
KETRA_MOUSE_EVENT(CEventInputMouseLeftDown, EV_INPUT_MOUSE_LEFT_DOWN)
KETRA_MOUSE_EVENT(CEventInputMouseRightDown, EV_INPUT_MOUSE_RIGHT_DOWN)
KETRA_MOUSE_EVENT(CEventInputMouseMiddleDown, EV_INPUT_MOUSE_MIDDLE_DOWN)
KETRA_MOUSE_EVENT(CEventInputMouseLeftUp, EV_INPUT_MOUSE_LEFT_UP)
KETRA_MOUSE_EVENT(CEventInputMouseRightUp, EV_INPUT_MOUSE_RIGHT_UP)
KETRA_MOUSE_EVENT(CEventInputMouseMiddleUp, EV_INPUT_MOUSE_MIDDLE_UP)
// Reserved: never created, but event maps may name it.
KETRA_MOUSE_EVENT(CEventInputMouseLeftDoubleClick, EV_INPUT_MOUSE_LEFT_DOUBLE_CLICK)

#undef KETRA_MOUSE_EVENT

// Wheel notches (distance / 120; towards the user is negative).
class CEventInputMouseWheel : public CEventInputMouse
{
    KETRA_EVENT_CLASS(EV_INPUT_MOUSE_WHEEL, CEventInputMouse)
public:
    CEventInputMouseWheel(s32 pointerX, s32 pointerY, f32 wheelDelta)
        : CEventInputMouse(pointerX, pointerY), delta(wheelDelta)
    {
    }
    f32 delta;
};

class CEventInputKeyDown : public CEventInputKey
{
    KETRA_EVENT_CLASS(EV_INPUT_KEY_DOWN, CEventInputKey)
public:
    CEventInputKeyDown(u16 keyCharacter, u32 virtualKey, u8 shiftDown, u8 controlDown, u8 altDown)
        : CEventInputKey(keyCharacter, virtualKey, shiftDown, controlDown, altDown)
    {
    }
};

class CEventInputKeyUp : public CEventInputKey
{
    KETRA_EVENT_CLASS(EV_INPUT_KEY_UP, CEventInputKey)
public:
    CEventInputKeyUp(u16 keyCharacter, u32 virtualKey, u8 shiftDown, u8 controlDown, u8 altDown)
        : CEventInputKey(keyCharacter, virtualKey, shiftDown, controlDown, altDown)
    {
    }
};
} // namespace ketra
