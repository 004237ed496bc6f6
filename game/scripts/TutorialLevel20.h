#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 20: a ship sails down the river in four legs.  It leaves its first
// stop at once and each later stop once the map object there (2, 3, 4) is
// cleared (or at once, from each, when the goals are met); when it leaves the
// fourth the units stop and the level may end.
// The two teleports glow green, the first broken.
class QXTutorial_level20 : public QXLaterLevelScript
{
public:
    QXTutorial_level20(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void setUpMap(GGamePlayScene* scene) override;
    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    ketra::scene::CBaseNode* getShip() const { return ship; }

private:
    ketra::scene::CBaseNode* ship = nullptr;
};
} // namespace game
