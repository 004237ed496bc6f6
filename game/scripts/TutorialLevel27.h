#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 27: an ent walks in at the start, and whenever the map is empty two
// more come at once, one from each enemy point, until twenty enemies have
// been killed.  One farm at most.
class QXTutorial_level27 : public QXLaterLevelScript
{
public:
    static constexpr ketra::s32 kLastKill = 20;
    static constexpr ketra::s32 kFarmLimit = 1;

    QXTutorial_level27(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

private:
    ketra::s32 kills() const;

    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
