#include "game/scripts/TutorialLevel35.h"

using namespace ketra;

namespace game
{
QXTutorial_level35::QXTutorial_level35(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 35;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level35::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    carriedObject = mapObject(0);
    carrier = mapObject(1);
    carried.carry(*this, carriedObject, carrier, "4");
    startDialog("worker", "teacher");
}

bool QXTutorial_level35::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;

    if (once(carrierDown, isCleared(2)))
        play(objectPart(1, "img"), "down");
    carried.dropWhenFree();

    // The first two yetis set out once the player has begun: nothing grows
    // back here, and yetis sent while a newcomer still read the map would
    // freeze the home fields before a worker could reach them.
    if (once(yetisSent, playerHasBegun()))
    {
        addEnemy("yeti", 0);
        addEnemy("yeti", 1);
    }
    // The lair sends yetis while it stands and fewer than two walk.
    if (yetisSent && standing(mapObject(3)) && enemyCount() < 2)
    {
        stepTimer += elapsedMs;
        if (stepTimer >= 35000)
        {
            addEnemy("yeti", 0);
            stepTimer = 0;
        }
    }

    if (once(switchedOff, isCleared(4)))
        switchOff(5);
    return true;
}
} // namespace game
