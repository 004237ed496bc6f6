/*
 * Sends one ent at the start, then a pair whenever the map is empty and the kill count is below
 * kLastKill. No timer is involved, so update ignores its argument.
 */
#include "game/scripts/TutorialLevel27.h"

#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
QXTutorial_level27::QXTutorial_level27(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 27;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level27::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ent", 0);
    startDialog("monkey", "warrior");
}

s32 QXTutorial_level27::kills() const
{
    GWarriorController* warriors = scene ? scene->getWarriorController() : nullptr;
    return warriors ? warriors->getEnemiesKilled() : 0;
}

bool QXTutorial_level27::update(u32)
{
    if (isLevelPaused())
        return true;
    // The pair comes in the first update that finds the map empty.
    if (enemyCount() < 1 && kills() < kLastKill)
    {
        addEnemy("ent", 0);
        addEnemy("ent", 1);
    }
    applyFarmLimit(seenFarmOrders, kFarmLimit);
    return true;
}
} // namespace game
