#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
// A lair that ten units of food and 20000 worker-ms of work break: up to
// three workers at once; the objectives count the broken lairs.  On winter
// levels it wears snow until its second stage.  Its look names who lives
// there: "lair" the ogres, "lair_yeti", "lair_ent", "lair_golem" and
// "lair_birdman" the others, each with a title of its own.
class GObjectLairNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectLairNode, GObjectNode, "GObjectLairNode", "GObjectLairNode")

public:
    static const SSiteTraits kTraits;

    GObjectLairNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                    ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void init(GLevelServices* scene) override;

protected:
    void beforeStage(const SSiteStage& stage) override;
    const char* titleKey() const override;
};
} // namespace game
