#pragma once

#include <optional>

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 7: two ogres at the start; clearing map object 1 takes map object 0
// out of the way and clearing map object 3 map object 2; two farm orders.
class QXTutorial_level7 : public QXLevelScript
{
public:
    QXTutorial_level7(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

private:
    bool switchedOff = false;
    bool switched2Off = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
