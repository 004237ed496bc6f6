/*
 * Keeps ents coming one at a time until enough enemies have been killed. stepTimer gathers time
 * only while the map is empty, and each new ent sets it back to zero.
 */
#include "game/scripts/TutorialLevel23.h"

#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
QXTutorial_level23::QXTutorial_level23(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 23;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level23::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ent", 0);
    startDialog("monkey", "teacher");
}

s32 QXTutorial_level23::kills() const
{
    // Without a scene or controller the count is 0, so the kill limit does not stop the ents.
    GWarriorController* warriors = scene ? scene->getWarriorController() : nullptr;
    return warriors ? warriors->getEnemiesKilled() : 0;
}

bool QXTutorial_level23::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    if (enemyCount() < 1)
        stepTimer += elapsedMs;
    // After the ninth kill another ent still comes; after the tenth none does.
    if (stepTimer >= kEmptyMapMs && kills() < kLastKill)
    {
        stepTimer = 0;
        addEnemy("ent", 0);
    }
    return true;
}
} // namespace game
