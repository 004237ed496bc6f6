#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Vector3d.h"
#include "game/units/PeopleNode.h"

namespace ketra::audio
{
class CSoundCue;
}
namespace ketra::scene
{
class CSpriteNode;
}

namespace game
{
class GBuildingNode;
class GObjectNode;

// What a castle walker is doing.
enum WorkerState : ketra::s32
{
    WS_AT_HOME = 0,
    WS_GOING_OUT = 1,
    WS_WORKING = 2,
    WS_GOING_HOME = 3,
    WS_HELD = 4,
    // Standing in the row at the end of the level; the castle's update
    // leaves it alone (it is not a worker coming home).
    WS_LINED_UP = 5,
};

// A castle worker on the level map, and also the hidden record of one
// queued work order.  The castle owns it and reads and writes its fields.
class GCastlePeopleNode : public GPeopleNode
{
    KETRA_TYPE_IDENTITY(TypeIds::CastlePeopleNode, GPeopleNode, "GCastlePeopleNode", "GCastlePeopleNode")
public:
    GCastlePeopleNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ~GCastlePeopleNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    // Stops the work sound at once and lets it go.
    void stopWorkSound();

    ketra::s32 state = WS_AT_HOME;
    ketra::s32 savedState = WS_AT_HOME;
    GBuildingNode* targetBuilding = nullptr;
    GBuildingNode* targetField = nullptr;
    GObjectNode* heldBy = nullptr;
    ketra::s32 orderKind = 0;
    ketra::u32 workElapsed = 0;
    ketra::u32 workDuration = 1000;
    ketra::s32 deliveryStage = 0;
    ketra::core::vector3df barSize;
    ketra::scene::CSpriteNode* barFill = nullptr;
    bool fled = false;
    bool isPickup = false;
    // Holds a harvested unit or a fetched item on its way to be delivered.
    bool carrying = false;
    bool pending = false;
    bool blocked = false;
    // Set while the worker stands under an object's protection (pushing a
    // stone block): no enemy and no panic zone acts on him.
    bool shielded = false;
    ketra::core::stringc workPlace;
    ketra::core::ref_ptr<ketra::audio::CSoundCue> workSound;
};
} // namespace game
