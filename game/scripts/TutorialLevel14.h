#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 14: once the first object is cleared an ogre comes from the far camp
// every 30 seconds while fewer than two are on the map.
class QXTutorial_level14 : public QXLevelScript
{
public:
    QXTutorial_level14(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

private:
};
} // namespace game
