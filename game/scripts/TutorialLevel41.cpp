#include "game/scripts/TutorialLevel41.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/units/MainAltarNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level41::QXTutorial_level41(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 41;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level41::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("golem", 0);
    addEnemy("golem", 1);
    startDialog("teacher", "monkey");
}

void QXTutorial_level41::runOpeningHint()
{
    switch (TutorialStep)
    {
    case 1:
        if (hintsEnabled)
        {
            showHintText("Monolog41_2", "teacher", 1);
            alignHintText(0);
            showHudPart("tutorial_list", "egg", true);
        }
        TutorialStep = 2;
        break;
    case 2:
        // The step timer was not restarted: this is seven seconds after the
        // first update past the dialog.  The panel is put back as other
        // hints expect it whether or not the egg was shown.
        if (stepTimer >= 7000)
        {
            hidePanels();
            alignHintText(2);
            showHudPart("tutorial_list", "egg", false);
            TutorialStep = 3;
        }
        break;
    default: break;
    }
}

bool QXTutorial_level41::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runOpeningHint();

    if (once(golem2Added, isCleared(0)))
        addEnemy("golem", 2);
    if (once(golem3Added, isCleared(1)))
        addEnemy("golem", 3);

    // The hills never stay quiet: an empty map brings the next golem at once.
    if (enemyCount() < 1)
    {
        addEnemy("golem", alternatePoint ? 1 : 0);
        alternatePoint = !alternatePoint;
    }

    GMainAltarNode* altar = scene ? scene->getMainAltar() : nullptr;
    if (once(altarHintShown, altar && !altar->isBroken()))
        showTimedHint("Monolog41_1", "teacher", hintTimer, 1);
    if (altarHintShown)
        tickHintTimer(hintTimer, elapsedMs);

    applyFarmLimit(seenFarmOrders, 3);
    return true;
}
} // namespace game
