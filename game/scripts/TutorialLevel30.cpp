/*
 * Checks the den and the hiding places on every unpaused update. stepTimer paces the looks at the
 * den, while denStanding and done record what has been cleared, so that each clearing counts once.
 */
#include "game/scripts/TutorialLevel30.h"

using namespace ketra;

namespace game
{
QXTutorial_level30::QXTutorial_level30(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 30;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level30::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ent", 0);
    for (bool& flag : done)
        flag = false;
    startDialog("monkey", "warrior");
}

const GObjectNode* QXTutorial_level30::pickupShownBy(u32 pickupIndex) const
{
    // This limit also keeps pickupIndex + 1 from wrapping round to 0.
    if (!scene || pickupIndex >= kHidingPlaces)
        return nullptr;
    const core::array<GObjectNode*>& objects = scene->getMapObjects();
    return pickupIndex + 1 < objects.size() ? objects[pickupIndex + 1] : nullptr;
}

bool QXTutorial_level30::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    if (denStanding && isCleared(0))
        denStanding = false;
    for (u32 i = 0; i < kHidingPlaces; ++i)
        if (once(done[i], isCleared(i + 1)))
            showPickup(i);
    if (stepTimer >= kLookMs && denStanding && enemyCount() < kCrowd)
    {
        stepTimer = 0;
        addEnemy("ent", 0);
    }
    // A look that sends nothing still uses up the minute: with four enemies at 60000 ms, a kill
    // one second later brings no ent until the next look.
    if (stepTimer >= kLookMs)
        stepTimer = 0;
    return true;
}
} // namespace game
