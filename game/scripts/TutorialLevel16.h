#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 16: the map fills up to three ogres, one every two seconds; clearing
// the first object opens the second.
class QXTutorial_level16 : public QXLevelScript
{
public:
    QXTutorial_level16(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isSwitchDone() const { return switchDone; }

private:
    bool switchDone = false;
};
} // namespace game
