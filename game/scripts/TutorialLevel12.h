#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 12: clearing an object opens its partner, ogres keep coming from the
// middle camp while its way stands open, and the first two stone switches
// that work bring a hint each (shown for ten seconds).
class QXTutorial_level12 : public QXLevelScript
{
public:
    QXTutorial_level12(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isButtonHintDone() const { return buttonHintDone; }
    bool isFreeButtonHintDone() const { return freeButtonHintDone; }
    ketra::u32 getButtonHintTimer() const { return buttonHintTimer; }
    ketra::u32 getFreeButtonHintTimer() const { return freeButtonHintTimer; }

private:
    // The hint panel with a switch icon: the text at the top, one icon shown
    // and another hidden.
    void showSwitchHint(const char* icon, const char* hiddenIcon, const char* key);

private:
    bool buttonHintDone = false;
    bool freeButtonHintDone = false;
    ketra::u32 buttonHintTimer = 0;
    ketra::u32 freeButtonHintTimer = 0;
};
} // namespace game
