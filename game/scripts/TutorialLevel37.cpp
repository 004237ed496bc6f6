#include "game/scripts/TutorialLevel37.h"

using namespace ketra;

namespace game
{
QXTutorial_level37::QXTutorial_level37(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 37;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level37::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    // Map object 0 rides on map object 1 at the place "4" of its picture.
    carried.carry(*this, mapObject(0), mapObject(1), "4");
    addEnemy("yeti", 0);
    addEnemy("yeti", 1);
    startDialog("worker", "warrior");
}

bool QXTutorial_level37::update(u32 elapsedMs)
{
    (void)elapsedMs;
    if (isLevelPaused())
        return true;

    if (once(carrierDown, isCleared(2)))
        play(objectPart(1, "img"), "down");

    // The crate goes back to its own place once the drift is gone.
    if (carried.dropWhenFree())
        objectBack = true;

    if (once(objectShown, isCleared(3)))
    {
        if (GObjectNode* hidden = mapObject(2))
            hidden->setVisible(true);
    }
    if (once(pair1Sent, isCleared(4)))
    {
        addEnemy("yeti", 2);
        addEnemy("yeti", 3);
    }
    if (once(pair2Sent, isCleared(5)))
    {
        addEnemy("yeti", 4);
        addEnemy("yeti", 5);
    }
    return true;
}
} // namespace game
