#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 36: two yetis from the start, then one yeti every 20 seconds of the
// map holding fewer than two enemies, for as long as the yeti cave (map
// object 0) stands.
class QXTutorial_level36 : public QXLaterLevelScript
{
public:
    QXTutorial_level36(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
};
} // namespace game
