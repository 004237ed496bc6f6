/*
 * Runs a fight that starts with one yeti and grows in waves. The flag fightStarted lets the first
 * reinforcement through once, and stepTimer then paces the later waves.
 */
#include "game/scripts/TutorialLevel38.h"

#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
QXTutorial_level38::QXTutorial_level38(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 38;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level38::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("yeti", 0);
    startDialog("warrior", "ogre");
}

s32 QXTutorial_level38::enemiesKilled() const
{
    // A missing scene or warrior controller counts as zero kills.
    GWarriorController* warriors = scene ? scene->getWarriorController() : nullptr;
    return warriors ? warriors->getEnemiesKilled() : 0;
}

bool QXTutorial_level38::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;

    if (once(fightStarted, warriorCount() != 0 || enemiesKilled() > 0))
    {
        addEnemy("yeti", 1);
        addEnemy("yeti", 2);
    }
    // Time adds up only while at most one enemy is about, and is kept through busier spells. With
    // 19 kills and one yeti left, three more can still come.
    if (fightStarted && enemyCount() <= 1 && enemiesKilled() < 20)
    {
        stepTimer += elapsedMs;
        if (stepTimer >= 3000)
        {
            addEnemy("yeti", 0);
            addEnemy("yeti", 1);
            addEnemy("yeti", 2);
            stepTimer = 0;
        }
    }
    return true;
}
} // namespace game
