#include "game/scripts/TutorialLevel12.h"

using namespace ketra;

namespace game
{
QXTutorial_level12::QXTutorial_level12(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 12;
    stepTimer = 0;
}

void QXTutorial_level12::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    ogreAt(2);
    startDialog("monkey", "worker");
}

bool QXTutorial_level12::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // Each cleared object keeps its partner open.
    if (isCleared(0))
        switchOff(1);
    if (isCleared(2))
        switchOff(3);

    // The middle camp sends an ogre every 30 seconds while its way is open.
    if (isCleared(0) && standing(mapObject(4)) && isCleared(5) && stepTimer > 30000)
    {
        if (enemyCount() < 2)
            ogreAt(1);
        stepTimer = 0;
    }

    // The first switch held: how a stone switch works.
    if (once(buttonHintDone, isCleared(6)))
    {
        if (hintsEnabled)
        {
            showSwitchHint("button", nullptr, "Monolog12_1");
            buttonHintTimer = 1;
        }
    }
    if (buttonHintDone && buttonHintTimer != 0)
    {
        buttonHintTimer += elapsedMs;
        if (buttonHintTimer >= 10000)
        {
            buttonHintTimer = 0;
            hidePanels();
        }
    }

    // The second switch: how to free a worker standing on one.
    if (once(freeButtonHintDone, isCleared(7)))
    {
        if (hintsEnabled)
        {
            showSwitchHint("button_free", "button", "Monolog12_2");
            freeButtonHintTimer = 1;
        }
    }
    if (freeButtonHintDone && freeButtonHintTimer != 0)
    {
        freeButtonHintTimer += elapsedMs;
        if (freeButtonHintTimer >= 10000)
        {
            freeButtonHintTimer = 0;
            hidePanels();
        }
    }
    return true;
}
} // namespace game

namespace game
{
void QXTutorial_level12::showSwitchHint(const char* icon, const char* hiddenIcon, const char* key)
{
    alignHintText(0);
    if (hiddenIcon)
        showHudPart("tutorial_list", hiddenIcon, false);
    showHudPart("tutorial_list", icon, true);
    showHintText(key, "monkey", 0);
}
} // namespace game
