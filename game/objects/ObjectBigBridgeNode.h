#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
// A big bridge that the workers repair for ten units of gold; its whole
// deck shows when it is done.
class GObjectBigBridgeNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectBigBridgeNode, GObjectNode, "GObjectBigBridgeNode", "GObjectBigBridgeNode")

public:
    static const SSiteTraits kTraits;

    GObjectBigBridgeNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                         ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void showWorkerMarkers(bool show) override;
    bool onClick() override;

protected:
    void workPosition(ketra::u32 index, ketra::core::vector3df& offset, ketra::core::stringc& facing) const override;
    void complete() override;
};
} // namespace game
