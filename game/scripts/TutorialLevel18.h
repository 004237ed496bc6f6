#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 18: the opening dialog only; the level's objectives do the rest.
class QXTutorial_level18 : public QXLaterLevelScript
{
public:
    QXTutorial_level18(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
};
} // namespace game
