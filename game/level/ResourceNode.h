#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// An item lying on the level map that one worker fetches to the castle: a
// unit of food, wood or gold, or an artefact, by its template name.  It
// shows its look, its tooltip and its claim marker "g1", and vanishes when
// the worker takes it.
class GResourceNode : public GBuildingNode
{
    GAME_NODE_CLASS(GResourceNode, GBuildingNode, TypeIds::ResourceNode, "GResourceNode")
public:
    bool update(ketra::u32) override { return true; }
    void init(GLevelServices* scene) override;
    void setFocused(bool on) override;
    bool isFocused() const override { return m_focusedFlag; }
    // Points the HUD's hint arrow "arrow_top" at the pickup.
    void showHint() override;
    // False while hidden (taken), else whether the point is on "img".
    virtual bool hitTest(const ketra::core::vector3df& point);

    // The pickup's area: a "look" spelled out in the level file, else the
    // rectangle of its template's "img".
    bool hitTest(const ketra::core::vector2df& point) override;

    // True while no worker is promised ("g1" hidden).
    bool isUnclaimed() const;
    // The worker has reached the item: it is gone from the map.
    void pickUp();
    // Whether a worker took the item (a pickup hidden otherwise may yet be
    // shown on the map).
    bool isPickedUp() const { return m_pickedUp; }
    // The OrderKind of fetching this item, or -1 for an unknown template.
    ketra::s32 getOrderKind() const;
    using GBuildingNode::hitTest;

private:
    bool m_pickedUp = false;
};
} // namespace game
