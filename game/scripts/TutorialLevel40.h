#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 40: two yetis once the player has begun; from then on, every 50
// seconds the pass looks once and sends one more yeti while fewer than two
// enemies are on the map.
class QXTutorial_level40 : public QXLaterLevelScript
{
public:
    QXTutorial_level40(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

private:
    bool yetisSent = false;
};
} // namespace game
