#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A stone bridge of two halves, each raised while one stone button is
// held; with both raised at once it is open for good.  While it is closed
// it sends home the workers who walk into its panic zone and holds the
// workers walking home who come into its problem zone, each on the next of
// its seven waiting places, until it opens.
class GObjectStoneBridgeNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectStoneBridgeNode, GObjectNode, "GObjectStoneBridgeNode",
                        "GObjectStoneBridgeNode")

public:
    static constexpr ketra::s32 kLastPlace = 7;

    GObjectStoneBridgeNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                           ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
    void showHint() override;
    // The next waiting place of a held worker, in level coordinates.
    ketra::core::vector3df takeWorkPosition() override;

    // One stage up (a button pressed) or down (released); open for good at
    // stage 2.
    void open();
    void close();
    ketra::s32 getStage() const { return m_stage; }
    ketra::s32 getPlaceCounter() const { return m_placeCounter; }

private:
    ketra::s32 m_stage = 0;
    ketra::s32 m_placeCounter = 1;
};
} // namespace game
