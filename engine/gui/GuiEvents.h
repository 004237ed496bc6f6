#pragma once

#include "engine/device/EventNode.h"

namespace ketra
{
// A slider, edit field, list or check box changed its value; sent to the
// parent and up.
class CEventNodeValueChanged : public CEventNode
{
    KETRA_EVENT_CLASS(68, CEventNode)
public:
    explicit CEventNodeValueChanged(scene::CControlNode* sender) : control(sender) {}
    scene::CControlNode* control;
};

// Events of a list about one of its items (index into the list's items).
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

KETRA_LIST_ITEM_EVENT(CEventNodeListItemSelected, 69)
KETRA_LIST_ITEM_EVENT(CEventNodeListItemPressed, 70)
KETRA_LIST_ITEM_EVENT(CEventNodeListItemChecked, 71)
KETRA_LIST_ITEM_EVENT(CEventNodeListItemHovered, 72)
KETRA_LIST_ITEM_EVENT(CEventNodeListItemLeft, 73)

#undef KETRA_LIST_ITEM_EVENT
} // namespace ketra
