#include "game/scripts/TutorialLevel50.h"

using namespace ketra;

namespace game
{
namespace
{
// The kinds of the wave cycle, in order.
constexpr const char* kWaveKinds[] = {"ogre", "birdman", "golem", "ent"};
constexpr s32 kWaveKindCount = static_cast<s32>(sizeof(kWaveKinds) / sizeof(kWaveKinds[0]));
} // namespace

QXTutorial_level50::QXTutorial_level50(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 50;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level50::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ogre", 0);
    addEnemy("birdman", 1);
    addEnemy("golem", 2);
    startDialog("warrior", "teacher");
}

bool QXTutorial_level50::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    if (once(switch1Done, isCleared(0)))
        switchOff(1);
    if (once(switch3Done, isCleared(2)))
        switchOff(3);

    // The clock waits while the hoard lies on the map or while two or more
    // enemies walk.
    if (enemyCount() <= 1 && isPickupGone(0))
    {
        stepTimer += elapsedMs;
        if (stepTimer >= kWaveMs)
        {
            addEnemy(kWaveKinds[waveIndex], 0);
            stepTimer = 0;
            waveIndex = (waveIndex + 1) % kWaveKindCount;
        }
    }
    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
