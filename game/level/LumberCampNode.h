/*
 * A processing building that adds only its own type identity, constructor and clone to what
 * GProcessingNode gives it.
 */
#pragma once

#include "game/level/ProcessingNode.h"

namespace game
{
// The level's processing building for wood (template "lumbercamp").
class GLumberCampNode : public GProcessingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::LumberCampNode, GBuildingNode, "GLumberCampNode", "GLumberCampNode")
public:
    GLumberCampNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                    ketra::scene::CSceneManager* sceneManager);
    // Arguments left out arrive as null; the result is typed as the base node, so callers needing
    // the camp must cast.
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
};
} // namespace game
