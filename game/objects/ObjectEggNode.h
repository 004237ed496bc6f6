#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A nest that gives gold in two stages.  Whole, it costs 3 food and one
// worker's 10 seconds of work to break open; open, it holds three eggs, and
// each click sends a worker who carries one egg home, where it counts as 1
// gold.  The nest stops standing in the way when it is opened.
class GObjectEggNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectEggNode, GObjectNode, "GObjectEggNode", "GObjectEggNode")

public:
    GObjectEggNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                   ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32) override { return true; }
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    void setFocused(bool focused) override;
    void onWorkStarted() override { m_beingWorked = true; }
    void showWorkerMarkers(bool show) override;
    void releaseWorkerMarker() override;
    bool onClick() override;

    // The castle: the first-stage work is over and the nest lies open.
    void onWorkerArrived(GCastlePeopleNode* worker = nullptr) override;
    // The castle: a worker on a trip takes one egg.
    void takeOneEgg();

    ketra::s32 getEggsLeft() const { return m_eggsLeft; }
    bool isAllTaken() const { return m_allTaken; }
    bool isBeingWorked() const { return m_beingWorked; }

private:
    bool shown(const char* part) const;
    void showEggs(ketra::s32 count, bool visible);

    ketra::s32 m_eggsLeft = 3;
    bool m_allTaken = false;
    bool m_beingWorked = false;
};
} // namespace game
