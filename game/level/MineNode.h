/*
 * Declares the mine as a processing building without behaviour of its own at this level: it adds a
 * type identity that names GBuildingNode, a constructor and a clone override.
 */
#pragma once

#include "game/level/ProcessingNode.h"

namespace game
{
// The level's processing building for gold (template "mine").
class GMineNode : public GProcessingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::MineNode, GBuildingNode, "GMineNode", "GMineNode")
public:
    GMineNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
              ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
};
} // namespace game
