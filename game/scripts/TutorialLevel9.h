#pragma once

#include <optional>

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 9: two ogres at the start and no grow spell; clearing map object 0
// takes map object 1 out of the way; three farm orders.
class QXTutorial_level9 : public QXLevelScript
{
public:
    QXTutorial_level9(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

private:
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
