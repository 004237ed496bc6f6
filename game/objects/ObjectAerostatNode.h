#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A balloon that takes one worker up and brings him down again.  The price
// is the worker himself: he climbs into the basket and leaves the map, the
// balloon flies (its own states "up1" and "down1" from the level data), and
// 1600 ms after it has begun to come down it is done and sets the worker
// down at its landing point, from where he walks home.
class GObjectAerostatNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectAerostatNode, GObjectNode, "GObjectAerostatNode", "GObjectAerostatNode")

public:
    GObjectAerostatNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                        ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    void setFocused(bool focused) override;
    bool onClick() override;
    // The castle: the worker has come to the basket, or leaves it.
    void onWorkerArrived(GCastlePeopleNode* worker) override { boardWorker(worker); }
    void onWorkerLeft(GCastlePeopleNode*) override { releaseWorker(); }

    void boardWorker(GCastlePeopleNode* worker);
    // Sets the carried worker down at the landing point; he walks home.  A
    // worker is set free once.
    void releaseWorker();

    // The worker in the basket, null when none is carried (before boarding
    // and once he has been set free).
    GCastlePeopleNode* getCarriedWorker() const { return m_carried; }
    // Whether a worker has boarded this balloon at all.
    bool hasCarried() const { return m_hasCarried; }
    void setLandingPoint(ketra::s32 pointId) { m_landingPoint = pointId; }
    ketra::s32 getLandingPoint() const { return m_landingPoint; }
    bool isUpSeen() const { return m_upSeen; }
    bool isDownSeen() const { return m_downSeen; }

private:
    // The state the balloon plays now; "default" when it plays none.
    ketra::core::stringc currentState() const;

    bool m_upSeen = false;
    bool m_downSeen = false;
    ketra::u32 m_landingCount = 0;
    GCastlePeopleNode* m_carried = nullptr;
    bool m_hasCarried = false;
    ketra::s32 m_landingPoint = 0;
};
} // namespace game
