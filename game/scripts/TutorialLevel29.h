#pragma once

#include "game/scripts/BigTreeSequence.h"
#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 29: three great ents walk in.  When one takes the field by the great
// tree the tree withers; once the map is clear, rain on the swamp (map
// object 0, which takes rain while no enemy lives) raises it again, and six
// seconds later the scroll is found.  No hints are given.
class QXTutorial_level29 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kSwamp = 0;
    static constexpr ketra::u32 kScrollDelayMs = 6000;

    QXTutorial_level29(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    const CBigTreeSequence& getBigTree() const { return bigTree; }

private:
    CBigTreeSequence bigTree{kSwamp, kScrollDelayMs};
};
} // namespace game
