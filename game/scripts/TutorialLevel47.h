#pragma once

#include <array>
#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 47: the ogre chief's three ogres walk in, and every one of the six
// totems (map objects 0 to 5) that the player breaks calls a birdman from
// the cliffs, except the fourth: that one lets the sky strike the ogre whom
// no weapon hurts ("immune_ogre" › "lightning"), and three seconds later
// the scroll he guarded is found.  One farm at most.
class QXTutorial_level47 : public QXLaterLevelScript
{
public:
    static constexpr int kWatched = 6;
    // How long the lightning plays before the scroll is found.
    static constexpr ketra::u32 kStrikeMs = 3000;

    QXTutorial_level47(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // Its three ogres come at the start; after them only birdmen.
    const char* kindOfEnemiesStillToCome() const override { return "birdman"; }

    ketra::s32 getClearedCount() const { return clearedCount; }
    bool isLightningStarted() const { return lightningStarted; }
    bool isScrollDone() const { return scrollDone; }

private:
    void runStep();
    void countClearedObjects();

    std::array<GObjectNode*, kWatched> objects{};
    std::array<bool, kWatched> done{};
    ketra::s32 clearedCount = 0;
    bool lightningStarted = false;
    bool scrollDone = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
