#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A harvestable field: 0 pumpkin field, 1 tree field, 2 mine field, by its
// template name ("field", "tree", "mine_field"), growth stage 0 to 3.
class GFieldNode : public GBuildingNode
{
    GAME_NODE_CLASS(GFieldNode, GBuildingNode, TypeIds::FieldNode, "GFieldNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        m_kind = BK_FIELD;
        const ketra::core::stringc& name = getTemplateName().getText();
        m_fieldType = name == "tree" ? 1 : name == "mine_field" ? 2 : 0;
    }
    ketra::s32 getFieldType() const { return m_fieldType; }
    ketra::s32 getStage() const { return m_stage; }
    bool isBlocked() const { return m_blocked; }
    bool isFrozen() const { return false; }
    bool isRooted() const { return false; }

private:
    ketra::s32 m_fieldType = 0;
    ketra::s32 m_stage = 3;
    bool m_blocked = false;
};
} // namespace game
