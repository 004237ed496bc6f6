#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefPtr.h"
#include "game/level/CastlePeopleNode.h"
#include "game/objects/ObjectNode.h"

namespace ketra::scene
{
class CButtonNode;
}

namespace game
{
// The player's castle: it owns the workers (how many there are, how many
// wait inside, the walkers out on jobs) and the queue of work orders.  An
// order is tested for a free route when it is placed, confirmed (and for
// priced map objects paid) by the next update and then given to an idle
// worker, one order per update, oldest first.
class GObjectCastleNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectCastleNode, GObjectNode, "GObjectCastleNode", "GObjectCastleNode")
public:
    GObjectCastleNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ~GObjectCastleNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    bool upgrade() override { return false; }
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode*, const ketra::core::vector3df&) override { return false; }
    void setSelected(bool on) override;
    void setFocused(bool focused) override;

    ketra::s32 getWorkerCount() override { return static_cast<ketra::s32>(m_workerCount); }
    ketra::u32 getWorkersAtHome() const { return m_workersAtHome; }
    void incrementWarriorsShown() { ++m_warriorsShown; }
    ketra::u32 getWarriorsShown() const { return m_warriorsShown; }
    ketra::s32 getCastleStage() const { return m_castleStage; }
    ketra::scene::CButtonNode* getWarriorButton() const { return m_warriorButton.get(); }
    void addWorker();
    void addWorkerFromBuilding(GBuildingNode* building);
    void showWarriorTraining(ketra::s32 n, bool fast);
    void hideWarriorFigure(ketra::s32 n);
    void lineUpWorkers();

    // ---- work orders ----
    void orderWork(GBuildingNode* target, ketra::s32 kind);
    // False when the field takes no more workers or the item is claimed.
    bool orderHarvest(GBuildingNode* field, ketra::s32 kind);
    bool orderPickup(GBuildingNode* item, ketra::s32 kind);
    // Orders for the field or item not confirmed yet.
    ketra::s32 pendingOrdersFor(const GBuildingNode* target) const;
    void cancelLastOrder();
    void cancelFieldOrders(ketra::s32 pointId);
    void cancelBuildingOrders(ketra::s32 pointId);
    void sendWorkerHome(GCastlePeopleNode* walker);
    void onWorkerHit(GCastlePeopleNode* walker);
    void holdWorkerAtObject(GCastlePeopleNode* walker, GObjectNode* object);
    bool updateHeldWorker(GCastlePeopleNode* walker);
    void goToWork(GCastlePeopleNode* walker);

    // ---- the walkers' job steps ----
    // The walker has finished its walk or its work: the next step of its job.
    void stepBuildingJob(GCastlePeopleNode* walker);
    void stepFieldJob(GCastlePeopleNode* walker);
    // Work time; false once the work is done.  A building job passes its
    // site's half-way look once half the time is over; a site that lets
    // its workers go itself (900000 ms) never ends here.
    bool tickBuildingWork(GCastlePeopleNode* walker, ketra::u32 ms);
    bool tickFieldWork(GCastlePeopleNode* walker, ketra::u32 ms);
    // Starts the work time and shows the walker's bar (unless its site
    // shows its own progress).
    void startWorkTimer(ketra::u32 durationMs, GCastlePeopleNode* walker);

    // The price of a building job that the castle takes when it confirms
    // the order, as (gold, wood, food).
    static ketra::core::vector3df orderPrice(ketra::s32 orderKind);

    const ketra::core::array<GCastlePeopleNode*>& getOrders() const { return m_orders.items(); }
    const ketra::core::array<GCastlePeopleNode*>& getBuildingWorkers() const { return m_buildingWorkers.items(); }
    const ketra::core::array<GCastlePeopleNode*>& getFieldWorkers() const { return m_fieldWorkers.items(); }

private:
    GBuildingNode* processingBuilding(ketra::s32 orderKind) const;
    // The walker holds the cue while it works; a cue it held is stopped.
    void startWorkSound(GCastlePeopleNode* walker, const char* cue);
    void advanceBar(GCastlePeopleNode* walker);
    void arriveAtSite(GCastlePeopleNode* walker);
    void finishSiteWork(GCastlePeopleNode* walker);
    // The building of the order's kind replaces the finished build place.
    void completeSite(GBuildingNode* target, ketra::s32 orderKind);
    void deliver(GCastlePeopleNode* walker);
    void placeOrder(GBuildingNode* target, ketra::s32 kind, bool building, bool pickup, ketra::s32 pointId);
    void confirmOrders();
    void dispatch();
    void stepWalkers(ketra::core::ref_array<GCastlePeopleNode>& walkers, bool building, ketra::u32 ms);
    GCastlePeopleNode* makeWalker(GBuildingNode* building, GBuildingNode* field, ketra::s32 kind);
    void dropRecord(ketra::core::ref_array<GCastlePeopleNode>& list, ketra::u32 index);
    void refreshFigures();
    void giveJobBack(GCastlePeopleNode* walker);
    void leaveField(GCastlePeopleNode* walker);
    void walkHome(GCastlePeopleNode* walker);
    void moveBetween(GCastlePeopleNode* walker, bool toBuilding);
    ketra::s32 oldestConfirmed() const;
    GGraphMov* graph() const;

    ketra::core::ref_array<GCastlePeopleNode> m_buildingWorkers;
    ketra::core::ref_array<GCastlePeopleNode> m_fieldWorkers;
    ketra::core::ref_array<GCastlePeopleNode> m_orders;
    ketra::u32 m_warriorsShown = 0;
    ketra::u32 m_workerCount = 0;
    ketra::u32 m_workersAtHome = 0;
    ketra::s32 m_castleStage = 1;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_warriorButton;
};
} // namespace game
