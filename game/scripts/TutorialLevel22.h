#pragma once

#include "game/scripts/BigTreeSequence.h"
#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 22: three great ents walk in.  When one takes field 2 the big tree
// sinks; once the map is clear the player is told to water it, and rain on
// the swamp (map object 4, which takes rain while no enemy lives) raises it
// again: four seconds later the scroll is found.  The red teleports (map
// objects 2 and 3, the first broken) lead across, and clearing map object 0
// uncovers map object 1.
class QXTutorial_level22 : public QXLaterLevelScript
{
public:
    QXTutorial_level22(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void setUpMap(GGamePlayScene* scene) override;
    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isSwapPending() const { return !swapped; }
    ketra::s32 getHintTimer() const { return bigTree.getHintTimer(); }
    const CBigTreeSequence& getBigTree() const { return bigTree; }

private:
    bool swapped = false;
    // The swamp is map object 4; the step timer also runs on its own, so the
    // wait's 8000 ms pass in 4000 ms of play.
    CBigTreeSequence bigTree{4, 8000, CBigTreeSequence::SHints{"Monolog22_1", "Water_big_tree", "warrior"}};
};
} // namespace game
