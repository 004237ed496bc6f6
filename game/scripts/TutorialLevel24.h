#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 24: while the ents' hollow tree (map object 0) stands, an ent comes
// once the map has been empty for 30 seconds; clearing the tree finds the
// scroll and shows the stone block.  Clearing map object 1 opens map object 2.  The
// blue teleports (map objects 3 and 4, the first broken) lead across.
class QXTutorial_level24 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kLookMs = 30000;

    QXTutorial_level24(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void setUpMap(GGamePlayScene* scene) override;
    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isScrollPending() const { return !scrollCompleted; }
    bool isSwitchDone() const { return switchDone; }

private:
    bool scrollCompleted = false;
    bool switchDone = false;
};
} // namespace game
