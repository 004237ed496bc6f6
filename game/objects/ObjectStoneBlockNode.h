#pragma once

#include "engine/core/String.h"
#include "game/objects/ObjectNode.h"

namespace ketra::scene
{
class CButtonNode;
}

namespace game
{
class GCastlePeopleNode;

// A stone block on a route that three workers push away together.  It
// costs nothing and has no timed work: one or two workers wait at it,
// protected from enemies; the third starts the push, the three ride with
// the block for 3000 ms, the block is gone, and 500 ms later the workers
// are set down and walk home.  A cancel button sends waiting workers home.
class GObjectStoneBlockNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectStoneBlockNode, GObjectNode, "GObjectStoneBlockNode", "GObjectStoneBlockNode")

public:
    GObjectStoneBlockNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                          ketra::scene::CSceneManager* sceneManager);
    ~GObjectStoneBlockNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GGamePlayScene* scene) override;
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

    void startPush();
    void stopAllWork();

    ketra::s32 getAssignedWorkers() const { return m_assigned; }
    ketra::s32 getWorkingWorkers() const { return m_working; }
    bool isPushing() const { return m_pushing; }
    bool isPushDone() const { return m_pushDone; }
    GCastlePeopleNode* getSlot(ketra::u32 index) const { return index < 3 ? m_slots[index] : nullptr; }

private:
    void hideMarkers();
    // Clears slots whose worker the castle no longer has at the block.
    void dropStaleSlots();
    bool hasLeftPart() const;
    void playOwn(const char* state);

    ketra::core::stringc m_workPlace;
    ketra::core::vector3df m_workOffset;
    ketra::s32 m_assigned = 0;
    ketra::s32 m_working = 0;
    GCastlePeopleNode* m_slots[3] = {nullptr, nullptr, nullptr};
    ketra::scene::CBaseNode* m_savedParent = nullptr;
    bool m_pushing = false;
    ketra::s32 m_pushTimer = 0;
    bool m_pushDone = false;
    bool m_positionTaken[3] = {false, false, false};
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_cancelButton;
};
} // namespace game
