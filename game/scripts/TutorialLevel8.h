#pragma once

#include <optional>

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 8: the lair again, without the grow spell.  A worker at the lair
// (map object 0) brings an ogre, and while it stands another comes every 35
// seconds when none is about; the repaired main altar brings its hint for
// five seconds; three farm orders.
class QXTutorial_level8 : public QXLevelScript
{
public:
    QXTutorial_level8(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isAltarHintPending() const { return !altarHintShown; }
    bool isHintClosePending() const { return !hintClosed; }

private:
    bool altarHintShown = false;
    bool hintClosed = false;
    ketra::u32 hintTimer = 0;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
