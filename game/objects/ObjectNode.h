#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// Object types of map objects.
enum ObjectType : ketra::s32
{
    OT_SWAMP = 0,
    OT_WATER_BRIDGE = 1,
    OT_DAM = 2,
    OT_LAIR = 3,
    OT_BRIDGE = 4,
    OT_CASTLE = 5,
    OT_NATIVE = 6,
    OT_LOCKED_WORKER = 7,
    OT_SMOG = 8,
    OT_OTHER = 100,
};

// The base of every map object, of the castle, the natives and the locked
// workers.  An active object on a route blocks work orders.
class GObjectNode : public GBuildingNode
{
    GAME_NODE_CLASS(GObjectNode, GBuildingNode, TypeIds::ObjectNode, "GObjectNode")
public:
    virtual ketra::s32 getObjectType() const { return OT_OTHER; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    virtual bool onClick() { return false; }
    virtual ketra::scene::CBaseNode* getCancelButton() const { return nullptr; }
    virtual void cancelWork() {}

protected:
    bool m_active = true;
};
} // namespace game
