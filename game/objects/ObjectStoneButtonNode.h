#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
class GCastlePeopleNode;

// A stone switch in the ground.  A worker sent to it stands on it until he
// is sent home; while he stands there the button holds one stage of the
// level's first stone bridge or stone gates raised.  A click on a held
// button sends its worker home.
class GObjectStoneButtonNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectStoneButtonNode, GObjectNode, "GObjectStoneButtonNode",
                        "GObjectStoneButtonNode")

public:
    GObjectStoneButtonNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                           ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
    bool onClick() override;

    // The castle's word that the worker sent here arrived (he stands on the
    // button: press) or left (sent home, hit, or out of time: release,
    // unless another worker stands on it).
    void onWorkerArrived(GCastlePeopleNode* worker) override { press(worker); }
    void onWorkerLeft(GCastlePeopleNode* worker) override;

    // The worker has arrived and stands on the button.
    using GObjectNode::press;
    void press(GCastlePeopleNode* worker);
    // The worker on it went home, or the one on his way was called back.
    void release();
    GCastlePeopleNode* getStandingWorker() const { return m_worker; }

private:
    // The level's first stone bridge or stone gates, or null.
    GObjectNode* firstPassage() const;

    GCastlePeopleNode* m_worker = nullptr;
};

// A passage open for good needs no switch held any more: every worker
// standing on a stone switch of the level walks home, and the switches are
// free again.
void sendSwitchWorkersHome(GLevelServices* scene);
} // namespace game
