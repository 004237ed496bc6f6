/*
 * Turns the clearing of seven map objects into ents or pickups. init stores the objects and resets
 * their flags; update then polls them, and done[i] lets each one act a single time.
 */
#include "game/scripts/TutorialLevel21.h"

using namespace ketra;

namespace game
{
QXTutorial_level21::QXTutorial_level21(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 21;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level21::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    for (u32 i = 0; i < kWatched; ++i)
    {
        objects[i] = mapObject(i);
        done[i] = false;
    }
    startDialog("teacher", "monkey");
}

const GObjectNode* QXTutorial_level21::pickupShownBy(u32 pickupIndex) const
{
    // The inverse of the i - 4 in update: pickup 2 maps to objects[6], while 3 is past the last
    // pair and gives null.
    return pickupIndex < kWatched - 4 ? objects[pickupIndex + 4] : nullptr;
}

bool QXTutorial_level21::update(u32)
{
    if (isLevelPaused())
        return true;
    for (u32 i = 0; i < kWatched; ++i)
    {
        // A missing object is never seen cleared.
        if (!once(done[i], objects[i] && !objects[i]->isActive()))
            continue;
        if (i < 4)
            addEnemy("ent", static_cast<s32>(i));
        else
            showPickup(i - 4);
    }
    return true;
}
} // namespace game
