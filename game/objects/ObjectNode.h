#pragma once

#include "engine/core/Vector2d.h"
#include "game/level/BuildingNode.h"
#include "game/level/MapObjectIdentities.h"

namespace ketra::scene
{
class CButtonNode;
}

namespace game
{
class GCastlePeopleNode;

// The base of every object that stands on a level map and is not a
// building: swamps, bridges, dams, gates, switches, bosses, and also the
// castle, the natives and the locked workers.  While an object is active it
// stands in the way: an order whose route passes its point is blocked and
// points the hint arrow at it.  The object keeps the cloud it took in its
// weather-node slot until the effect ends.
class GObjectNode : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectNode, GBuildingNode, "GObjectNode", "GObjectNode")

public:
    GObjectNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                ketra::scene::CSceneManager* sceneManager);
    // A map-object class's node: its kind and object type from its row, and
    // the row's trace line written once the base's own is out.
    GObjectNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                ketra::scene::CSceneManager* sceneManager, const SMapObjectIdentity& identity);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    // The defaults every map object starts from: no upgrade work, no
    // levels, no weather, no selection look, no hint.
    bool update(ketra::u32 elapsedMs) override;
    bool upgrade() override { return true; }
    void setLevel(ketra::s32) override {}
    // Stores the scene; the object type is the row's again.
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode*, const ketra::core::vector3df&) override { return false; }
    void previewWeather(GWeatherNode*, const ketra::core::vector3df&, bool) override {}
    void setSelected(bool) override {}
    void setWeatherNode(GWeatherNode* cloud) override { m_weatherNode = cloud; }
    // The object stands in the way of an order: the hint arrow points at
    // it, over the middle of its top (a class whose picture lies otherwise
    // says where).
    void showHint() override;

    // Whether a level point lies inside the object: no object says so.
    using GBuildingNode::hitTest;
    virtual bool hitTest(const ketra::core::vector3df&) { return false; }
    // The player pressed the object; true when it takes the job, and the
    // scene then orders the work.
    virtual bool onClick() { return false; }
    // The object's own cancel-work button, or null.
    virtual ketra::scene::CBaseNode* getCancelButton() const { return nullptr; }
    virtual void cancelWork() {}
    // Objects that manage their own workers (the three-worker sites, the
    // stone block, the stone button, the aerostat) hear from the castle
    // when one of their workers arrives and starts, and when one leaves
    // (sent home, called back or hit by an enemy).  Nothing by default.
    virtual void onWorkerArrived(GCastlePeopleNode*) {}
    virtual void onWorkerLeft(GCastlePeopleNode*) {}

    virtual ketra::s32 getObjectType() const { return m_objectType; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    void setRequestedWorkers(ketra::u32 count) { m_requestedWorkers = count; }
    void addRequestedWorker() { ++m_requestedWorkers; }
    void removeRequestedWorker()
    {
        if (m_requestedWorkers > 0)
            --m_requestedWorkers;
    }
    ketra::u32 getRequestedWorkers() const { return m_requestedWorkers; }

protected:
    // The binding every map-object class does before its own: the scene,
    // the kind and object type of its row, the point id read from the
    // node's name.
    void bindObject(GLevelServices* scene);
    const SMapObjectIdentity& identity() const { return *m_identity; }
    // Points the HUD's hint arrow ("arrow_top") at a level point: depth
    // 4000, state "micro_work".
    void showHintArrowAt(const ketra::core::vector2df& at) const;
    // Ends the effect of the cloud the object holds and lets the scene
    // remove it; nothing without a cloud.
    void releaseCloud();
    // Takes the look's "clear_button" (`found`) as the object's cancel
    // button once (`button` shares it), then names it after the
    // point and moves it into the level beside the object, hidden: there it
    // is drawn and pressed, and the scene knows it by its name.
    void placeCancelButton(ketra::scene::CBaseNode* found, ketra::core::ref_ptr<ketra::scene::CButtonNode>& button,
                           GLevelServices* scene) const;

    const SMapObjectIdentity* m_identity;
    ketra::s32 m_objectType;
    ketra::u32 m_requestedWorkers = 0;
    bool m_active = true;
};
} // namespace game
