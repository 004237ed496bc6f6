#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "game/objects/ObjectNode.h"

namespace ketra::scene
{
class CButtonNode;
}

namespace game
{
class GCastlePeopleNode;

// One step of a site's picture: when the remaining work has come down to
// `atOrBelow`, "img" goes from state `from` to state `to`.
struct SSiteStage
{
    ketra::s32 atOrBelow;
    const char* from;
    const char* to;
};

// What tells the three-worker sites apart: their identity, price, work, picture
// stages, work positions, click rules and bubble.
struct SSiteTraits
{
    const SMapObjectIdentity& identity;
    // Parts are the node's own children (the ent boss) instead of its
    // template's.
    bool partsOnNode;
    // "food" or "gold": what every 2000 worker-ms cost.
    const char* resource;
    ketra::s32 units;
    ketra::s32 totalWork;
    const SSiteStage* stages;
    ketra::u32 stageCount;
    // Offsets and facings of the three work positions.
    ketra::core::vector3df offsets[3];
    const char* facings[3];
    bool hasDust;
    // A click is refused when the player's workers are at most (true) or
    // equal to (false) the requested workers.
    bool refuseAtMost;
    // The cursor goes back to normal when a click is accepted.
    bool resetCursorOnAccept;
    // "Delete_Target" plays when a marker is released.
    bool cueOnRelease;
    // Logged with the working workers when one leaves; none when null.
    const char* departureLog;
    ketra::core::vector2df bubbleOffset;
    const char* titleKey;
    // "hit" follows the focus.
    bool hitOnFocus;
    // The hint arrow's offset; without hasHint the arrow points as at any
    // map object.
    bool hasHint;
    ketra::core::vector2df hintOffset;
    // Every 2000 worker-ms are paid from the stock; a site that costs
    // nothing neither asks for its resource nor stops when it runs out.
    bool paid = true;
    // "Delete_Target" plays when a worker leaves.
    bool cueOnLeave = true;
    // The focus shows the hit cursor instead of the build cursor.
    bool hitCursor = false;
    // What the log calls the site when it lets go of a worker who has left.
    const char* logName = "site ";
};

// A map object that up to three castle workers serve together: a lair to
// break, an ent boss to fell, a statue, a crystal or a big bridge to repair,
// wooden gates to break.  Every accepted click brings one worker; the work is
// counted in worker-milliseconds, so three workers are three times as fast.
// Every 2000 worker-ms cost one unit of the site's resource; with the stock
// empty the workers go home and the work waits.  When the last unit is paid
// the site is done: it no longer stands in the way and its workers go home.
// A cancel button beside the site sends all its workers home.
class GThreeWorkerSite : public GObjectNode
{
public:
    GThreeWorkerSite(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                     ketra::scene::CSceneManager* sceneManager, const SSiteTraits& traits);
    ~GThreeWorkerSite() override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    void setFocused(bool focused) override;
    ketra::s32 getWorkerCount() override { return m_assigned; }
    void showWorkerMarkers(bool show) override;
    ketra::core::vector3df takeWorkPosition() override;
    ketra::core::stringc getWorkPlaceName() override { return m_workPlace; }
    void releaseWorkerMarker() override;
    void showHint() override;
    bool onClick() override;
    ketra::scene::CBaseNode* getCancelButton() const override;
    void cancelWork() override { stopAllWork(); }
    void onWorkerArrived(GCastlePeopleNode* worker) override;
    void onWorkerLeft(GCastlePeopleNode* worker) override;

    void startWorkTimer(ketra::s32 totalWork);
    void advanceWork(ketra::s32 workerMs);
    virtual void stopAllWork();

    // Read by the level scripts and the runner.
    ketra::s32 getAssignedWorkers() const { return m_assigned; }
    ketra::s32 getWorkingWorkers() const { return m_working; }
    ketra::s32 getRemainingWork() const { return m_remaining; }
    ketra::s32 getTotalWork() const { return m_total; }
    ketra::s32 getUnitsLeft() const { return m_unitsLeft; }
    ketra::s32 getUnitTimer() const { return m_unitTimer; }
    bool isStarted() const { return !m_notStarted; }
    bool isCompleted() const { return m_completed; }
    GCastlePeopleNode* getSlot(ketra::u32 index) const { return index < 3 ? m_slots[index] : nullptr; }
    // The state "img" shows now; empty when it plays none.
    ketra::core::stringc getImageState() const;
    const SSiteTraits& getTraits() const { return m_traits; }

protected:
    // A named part of the site's look (one level deep).
    ketra::scene::CBaseNode* part(const char* name) const;
    void showIt(const char* name, bool visible) const;
    void playIt(const char* name, const char* state) const;
    ketra::u32 stock() const;
    void spendUnit();
    // The work positions: index 0 to 2.
    virtual void workPosition(ketra::u32 index, ketra::core::vector3df& offset, ketra::core::stringc& facing) const;
    // The site is done: the member's completion steps.
    virtual void complete();
    // The info bubble's texts once shown; the scheme's need lines.
    virtual void fillBubble(ketra::scene::CBaseNode* bubble);
    // The dictionary key of the bubble's title: by default the member's.
    virtual const char* titleKey() const { return m_traits.titleKey; }
    // The bubble's count and whether it shows in red: by default the units
    // still to pay and an empty stock.
    virtual ketra::s32 neededCount() const { return m_unitsLeft; }
    virtual bool needUnmet() const { return stock() == 0; }
    // Called right after a stage has changed "img".
    virtual void beforeStage(const SSiteStage&) {}
    // Clears slots whose worker the castle no longer has at this site.
    void dropStaleSlots();
    void hideMarkers();
    void sendWorkersHome();
    // Hides the button that calls the workers home; a pointer resting on
    // it leaves it, so that its tooltip goes with it.
    void hideCancelButton();

    const SSiteTraits& m_traits;
    ketra::s32 m_unitsLeft;
    ketra::s32 m_unitTimer = 2000;
    ketra::core::stringc m_workPlace;
    ketra::core::vector3df m_workOffset;
    ketra::s32 m_assigned = 0;
    ketra::s32 m_working = 0;
    ketra::s32 m_remaining = 0;
    ketra::s32 m_total = 0;
    GCastlePeopleNode* m_slots[3] = {nullptr, nullptr, nullptr};
    bool m_notStarted = true;
    bool m_positionTaken[3] = {false, false, false};
    bool m_completed = false;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_cancelButton;
    ketra::core::vector3df m_barFull;
};
} // namespace game
