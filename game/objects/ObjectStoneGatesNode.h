#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// Stone gates of three stages, each raised while one stone button is
// held; with all three raised at once the dust settles for 1500 ms and the
// gates stay open for good.
class GObjectStoneGatesNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectStoneGatesNode, GObjectNode, "GObjectStoneGatesNode", "GObjectStoneGatesNode")

public:
    static constexpr ketra::u32 kDustMs = 1500;

    GObjectStoneGatesNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                          ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
    void showHint() override;

    void open();
    void close();
    ketra::s32 getStage() const { return m_stage; }

private:
    ketra::s32 m_stage = 0;
    ketra::u32 m_dustTimer = 0;
};
} // namespace game
