#pragma once

#include "game/objects/ObjectNode.h"
#include "game/objects/PricedObject.h"

namespace game
{
class GPeopleNode;

// A gate that carries walkers across the map.  A walker that enters the
// zone of a working teleport is hidden and runs at the teleport's pace
// until it enters the zone of the next teleport on its way, where it shows
// again at its own pace.  Castle workers, warriors and enemies are all
// carried.  A level script may break a teleport: it then blocks the way
// like any active map object until a worker repairs it for 3 wood; it
// carries walkers again 1000 ms after the repair.  A broken gate still lets
// out a walker that its working partner took in (an enemy, whose way no
// object blocks).
class GObjectTeleportNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectTeleportNode, GObjectNode, "GObjectTeleportNode", "GObjectTeleportNode")

public:
    static constexpr SObjectPrice kPrice{"wood", 3};
    // The pace of a walker inside the teleport, per update.
    static constexpr ketra::f32 kTransitSpeed = 100.0f;
    // How long a repaired teleport still blocks the way.
    static constexpr ketra::u32 kWakeUpMs = 1000;

    GObjectTeleportNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                        ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
    bool onClick() override;
    void onWorkStarted() override;
    ketra::core::vector3df takeWorkPosition() override { return ketra::core::vector3df(20, 20, 0); }

    // Broken by a level script, or repaired (false) by the castle when the
    // work is done.
    void setBroken(bool broken);
    bool isBroken() const { return m_broken; }
    // The glow that tells pairs apart: 0 yellow, 1 red, 2 green, any other
    // value blue.
    void setColour(ketra::s32 colour);
    // Milliseconds since the repair while the teleport wakes up; 0 when not.
    ketra::u32 getRepairTimer() const { return m_repairTimer; }

private:
    // Hides a walker entering the zone, or shows one that comes hidden
    // from another gate; a gate that is not working only shows.
    void passZone(GPeopleNode* walker, bool working);

    bool m_broken = false;
    ketra::u32 m_repairTimer = 0;
};
} // namespace game
