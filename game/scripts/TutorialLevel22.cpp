#include "game/scripts/TutorialLevel22.h"

#include "game/objects/ObjectSwampNode.h"
#include "game/objects/ObjectTeleportNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level22::QXTutorial_level22(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 22;
    TutorialStep = 2;
    stepTimer = 0;
}

void QXTutorial_level22::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("superent", 0);
    addEnemy("superent", 1);
    addEnemy("superent", 2);
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(2))
    {
        teleport->setColour(1);
        teleport->setBroken(true);
    }
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(3))
        teleport->setColour(1);
    if (GObjectSwampNode* swamp = mapObject<GObjectSwampNode>(4))
        swamp->setRainReady(true);
    startDialog("monkey", "teacher");
}

void QXTutorial_level22::runStep(u32 elapsedMs)
{
    switch (TutorialStep)
    {
    case 1:
        if (GFieldNode* blocked = field(2); blocked && blocked->isBlocked())
        {
            playBigTree("down");
            showTimedHint("Monolog22_1", "warrior", hintTimer, 0);
            TutorialStep = 2;
        }
        break;
    case 2:
        if (enemyCount() == 0)
        {
            // No timer: the text stays until the tree stands again.
            hint("Water_big_tree", "warrior", 0);
            TutorialStep = 3;
        }
        break;
    case 3:
        if (isCleared(4))
        {
            playBigTree("up");
            hidePanels();
            stepTimer = 0;
            TutorialStep = 4;
        }
        break;
    case 4:
        // The step timer counts this step twice: 4000 ms of play reach 8000.
        stepTimer += elapsedMs;
        if (stepTimer >= 8000)
        {
            completeScroll();
            TutorialStep = 5;
        }
        break;
    default:
        break;
    }
}

bool QXTutorial_level22::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runStep(elapsedMs);

    if (swapPending && isCleared(0))
    {
        swapPending = false;
        if (GObjectNode* covering = mapObject(0))
            covering->setVisible(false);
        if (GObjectNode* uncovered = mapObject(1))
            uncovered->setVisible(true);
    }
    tickHintTimer(hintTimer, elapsedMs);
    return true;
}
} // namespace game
