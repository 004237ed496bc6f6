#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 28: an ogre, a birdman and two ents walk in at once.  While the ents'
// old den (map object 0) stands, another ent comes from the den's side
// after 15 seconds in which at most one enemy was on the map (the wait
// pauses while two or more are there).  Three farms at most.
class QXTutorial_level28 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kEntWaitMs = 15000;
    static constexpr ketra::s32 kEntPoint = 2;
    static constexpr ketra::s32 kFarmLimit = 3;

    QXTutorial_level28(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // Ents come only while the den stands.
    bool mayStillSendEnemies() const override;
    // An ent comes only while one enemy or none stands.
    ketra::u32 enemiesComeWhileFewerThan() const override { return 2; }

private:
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
