#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 39: two red teleports, the first of them broken; once map object 1
// is out of the way the yeti cave (map object 0) sends a yeti after every
// 28 seconds, whenever the map is then empty, until the cave is broken.
class QXTutorial_level39 : public QXLaterLevelScript
{
public:
    QXTutorial_level39(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void setUpMap(GGamePlayScene* scene) override;
    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
};
} // namespace game
