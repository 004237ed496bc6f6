/*
 * Runs three things side by side on each unpaused update: a timed hint, the rock with its two
 * switches, and the yeti waves. init finds the switches and shuts the crate that the rock later
 * frees. The hint and the rock share stepTimer, so opening the rock during the hint restarts its
 * ten seconds; the waves keep their own waveTimer and are not disturbed.
 */
#include "game/scripts/TutorialLevel34.h"

#include "engine/scene/BaseNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level34::QXTutorial_level34(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 34;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level34::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    switchA = mapObject(1);
    switchB = mapObject(2);
    addEnemy("yeti", 0);
    // The crate behind the rock cannot be opened before the rock is gone.
    switchOff(3);
    startDialog("warrior", "monkey");
}

// Asks for two workers only for map object 0, and only until update has switched it off.
u32 QXTutorial_level34::workersToOpen(const GObjectNode& object) const
{
    return &object == mapObject(0) && !object0Switched ? 2u : 0u;
}

bool QXTutorial_level34::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    waveTimer += elapsedMs;

    if (TutorialStep == 1)
    {
        if (hintsEnabled)
        {
            alignHintText(0);
            showHudPart("tutorial_list", "button", true);
            showHintText("Monolog34_1", "teacher", 1);
            stepTimer = 0;
        }
        TutorialStep = 2;
    }
    else if (TutorialStep == 2)
    {
        if (stepTimer >= 10000)
        {
            hidePanels();
            TutorialStep = 3;
        }
    }

    // The rock shows how many of its switches are held, and opens when both are.
    if (rockClosed && switchA && switchB)
    {
        ketra::scene::CBaseNode* rock = levelPath("rock");
        ketra::scene::CBaseNode* img = levelPath("rock", "img");
        // A switch counts as held while its object is inactive.
        const bool heldA = !switchA->isActive();
        const bool heldB = !switchB->isActive();
        if (heldA && heldB)
        {
            play(img, "open");
            if (rock)
                rock->setDepth(200.0f);
            if (GObjectNode* crate = mapObject(3))
                crate->setActive(true);
            rockClosed = false;
            // The two seconds below count from here; an old stepTimer of 50000 would open the way
            // in this same update.
            stepTimer = 0;
        }
        else
            play(img, heldA || heldB ? "1" : "0");
    }

    // The way past the rock opens two seconds after it rolled away.
    if (!rockClosed && once(object0Switched, stepTimer >= 2000))
        switchOff(0);

    if (waveTimer >= 30000)
    {
        // A crowded map uses up the wait too, so the next chance is thirty seconds on.
        waveTimer = 0;
        if (enemyCount() < 2)
            addEnemy("yeti", 0);
    }
    return true;
}
} // namespace game
