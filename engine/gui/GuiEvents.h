#pragma once

#include "engine/core/EventNode.h"

namespace ketra
{
// A slider, edit field, list or check box changed its value; sent to the
// parent and up.
class CEventNodeValueChanged : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_VALUE_CHANGED, CEventNode)
public:
    explicit CEventNodeValueChanged(scene::CControlNode* sender) : control(sender) {}
    scene::CControlNode* control;
};

// Events of a list about one of its items (index into the list's items).
// The common part has no type id of its own: test for the ids of its kinds.
class CEventNodeListItem : public CEventNode
{
protected:
    CEventNodeListItem(scene::CControlNode* sender, s32 itemIndex) : list(sender), index(itemIndex) {}

public:
    scene::CControlNode* list;
    s32 index;
};

#define KETRA_LIST_ITEM_EVENT(NAME, ID)                                                                                \
    class NAME : public CEventNodeListItem                                                                             \
    {                                                                                                                  \
        KETRA_EVENT_CLASS(ID, CEventNodeListItem)                                                                      \
    public:                                                                                                            \
        NAME(scene::CControlNode* sender, s32 itemIndex) : CEventNodeListItem(sender, itemIndex) {}                  \
    };

KETRA_LIST_ITEM_EVENT(CEventNodeListItemSelected, EV_NODE_LIST_ITEM_SELECTED)
KETRA_LIST_ITEM_EVENT(CEventNodeListItemHovered, EV_NODE_LIST_ITEM_HOVERED)
KETRA_LIST_ITEM_EVENT(CEventNodeListItemLeft, EV_NODE_LIST_ITEM_LEFT)

#undef KETRA_LIST_ITEM_EVENT

// A row of the list, or a control inside it, was pressed.
class CEventNodeListItemPressed : public CEventNodeListItem
{
    KETRA_EVENT_CLASS(EV_NODE_LIST_ITEM_PRESSED, CEventNodeListItem)
public:
    CEventNodeListItemPressed(scene::CControlNode* sender, s32 itemIndex, core::NameId pressedName)
        : CEventNodeListItem(sender, itemIndex), nodeName(pressedName)
    {
    }
    core::NameId nodeName;
};

// The "CheckBox" of a row was pressed; checked is the item's new flag.
class CEventNodeListItemChecked : public CEventNodeListItem
{
    KETRA_EVENT_CLASS(EV_NODE_LIST_ITEM_CHECKED, CEventNodeListItem)
public:
    CEventNodeListItemChecked(scene::CControlNode* sender, s32 itemIndex, u8 isChecked)
        : CEventNodeListItem(sender, itemIndex), checked(isChecked)
    {
    }
    u8 checked;
};
// Events of a tab scene about a change of its active tab: the old tab (may
// be null) and the new one.  49 starts a change (delivered at once to both
// tabs), 51 follows it through the queue, 50 tells that it has finished.
class CEventNodeTab : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_TAB, CEventNode)
public:
    CEventNodeTab(scene::CBaseNode* previous, scene::CBaseNode* next) : oldTab(previous), newTab(next) {}
    scene::CBaseNode* oldTab;
    scene::CBaseNode* newTab;
};

class CEventNodeTabA : public CEventNodeTab
{
    KETRA_EVENT_CLASS(EV_NODE_TAB_A, CEventNodeTab)
public:
    CEventNodeTabA(scene::CBaseNode* previous, scene::CBaseNode* next) : CEventNodeTab(previous, next) {}
};

class CEventNodeTabB : public CEventNodeTab
{
    KETRA_EVENT_CLASS(EV_NODE_TAB_B, CEventNodeTab)
public:
    CEventNodeTabB(scene::CBaseNode* previous, scene::CBaseNode* next) : CEventNodeTab(previous, next) {}
};
} // namespace ketra
