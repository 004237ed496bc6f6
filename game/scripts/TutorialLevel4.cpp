/*
 * Walks the player through a chain of steps held in TutorialStep: update adds the elapsed time to
 * stepTimer, then runStep passes at most one step. Early steps pass on time, later ones on food,
 * warriors, enemies and the artefact. There is no case for step 0, so the chain rests until the
 * step becomes 1. The same stepTimer also sets off the hand's two waves.
 */
#include "game/scripts/TutorialLevel4.h"

#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level4::QXTutorial_level4(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 4;
    stepTimer = 0;
}

void QXTutorial_level4::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    TutorialStep = 0;
    ogreAt(1);
    ogreAt(0);
    // Both arrow targets are worked out once here, and the later steps reuse them as they stand.
    castleTarget = arrowTarget(scene ? scene->getCastle() : nullptr, 50, 50);
    pickupTarget = arrowTarget(pickup(0), 35, 20);
    startDialog("ogre", "warrior");
    // The level may end only once the unknown artefact is home.
    if (scene)
        scene->setLevelMayEnd(false);
}

void QXTutorial_level4::playHand(const char* state)
{
    // If either node is missing, the wave is skipped with a warning and the steps carry on.
    scene::CBaseNode* crot = levelNode("crot");
    scene::CBaseNode* hand = crot ? crot->findChild(core::NameId("hand"), 1) : nullptr;
    if (!hand)
    {
        warnOnce("the level root has no \"crot\"/\"hand\"");
        return;
    }
    hand->playState(core::NameId(state));
}

void QXTutorial_level4::runStep()
{
    switch (TutorialStep)
    {
    case 1:
        if (stepTimer > 2000)
        {
            TutorialStep = 2;
            // hintsEnabled gates just the text and arrows; the step and the timer move on either
            // way.
            if (hintsEnabled)
            {
                showHintText("Monolog4_1", "warrior", 0);
                pointArrow(castleTarget, "big_work");
            }
            stepTimer = 0;
        }
        break;
    case 2:
        if (stepTimer > 5000)
        {
            TutorialStep = 3;
            if (hintsEnabled)
            {
                hidePanels();
                pointArrow(castleTarget, "micro_work");
            }
            stepTimer = 0;
        }
        break;
    case 3:
        if (stepTimer > 3000)
        {
            TutorialStep = 4;
            stepTimer = 0;
        }
        break;
    case 4:
        if (stepTimer > 5000)
        {
            TutorialStep = 5;
            stepTimer = 0;
        }
        break;
    case 5:
        // A warrior trained before the steps came this far passes it too.
        if ((scene && scene->getFood() >= 5) || warriorCount() != 0)
        {
            // A warrior who stays on the map also meets the tests of steps 6 and 7, so the chain
            // reaches step 8 two updates later.
            TutorialStep = 6;
            if (hintsEnabled)
            {
                showHintText("Monolog4_3_0", "warrior", 0);
                pointArrow(castleTarget, "big_work");
            }
            stepTimer = 0;
        }
        break;
    case 6:
        // Food spent on a warrior passes the step before he stands.
        if ((scene && scene->getFood() < 5) || warriorCount() != 0)
        {
            TutorialStep = 7;
            if (hintsEnabled)
            {
                hidePanels();
                pointArrow(castleTarget, "micro_work");
            }
            stepTimer = 0;
        }
        break;
    case 7:
        if (warriorCount() != 0)
        {
            TutorialStep = 8;
            if (hintsEnabled)
                showHintText("Monolog4_3", "warrior", 0);
            stepTimer = 0;
        }
        break;
    case 8:
        // Both ogres may already be down.
        if (enemyCount() <= 1)
        {
            // stepTimer is not restarted here: it counts on from the end of step 7 until step 10
            // passes, so the hand's waves can fall due during the fight.
            TutorialStep = 9;
            if (hintsEnabled)
                showHintText("Monolog4_4", "warrior", 0);
        }
        break;
    case 9:
    {
        GWarriorController* warriors = scene ? scene->getWarriorController() : nullptr;
        // The emptiness test has to come before the [0] look-up; with no warrior in the list the
        // text stays up.
        if (warriors && !warriors->getWarriors().empty() && warriors->getWarriors()[0] &&
            !warriors->getWarriors()[0]->isVisible())
            hidePanels();
        if (enemyCount() == 0)
        {
            TutorialStep = 10;
            if (hintsEnabled)
                pointArrow(pickupTarget, "big_work");
            showPickup(0);
            playHand("up");
        }
        break;
    }
    case 10:
        if (isPickupGone(0))
        {
            TutorialStep = 11;
            if (hintsEnabled)
            {
                hidePanels();
                pointArrow(pickupTarget, "micro_work");
            }
            stepTimer = 0;
        }
        break;
    case 11:
        if (scene && scene->isUnknownArtefactFound())
        {
            TutorialStep = 12;
            // Lifts the block set in init; step 12 has no case, so the chain ends here.
            scene->setLevelMayEnd(true);
        }
        break;
    default:
        break;
    }
}

bool QXTutorial_level4::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    // The steps run before the wave tests, so a timer restart in this update holds a wave back.
    // Steps 1 to 4 wait for 5000 ms at most, so the 7000 mark is not reached in them.
    runStep();
    if (once(leftHandPlayed, stepTimer >= 7000))
        playHand("left");
    if (once(rightHandPlayed, stepTimer >= 11000))
        playHand("right");
    return true;
}
} // namespace game
