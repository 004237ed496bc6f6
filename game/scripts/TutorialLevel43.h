#pragma once

#include <optional>

#include "game/scripts/BigTreeSequence.h"
#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 43: two balloons (map objects 1 and 2) hold the hanging gardens
// (fields 0 and 1) up in the air.  Three great golems come down three roads,
// each sent to its own field by the hidden gates (map objects 3 to 6) that
// stand or lie while it sets out; the gates all lie open afterwards.  When
// one takes the field by the great tree the tree withers; once no golem is
// left, rain on the swamp (map object 8) raises it again and six seconds
// later the scroll is found.  Clearing the rockfall (map object 0) lowers
// both balloons; when the first one has flown, both gardens are set down
// on the ground.  Three farms.
class QXTutorial_level43 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kSwamp = 8;
    static constexpr ketra::u32 kScrollDelayMs = 6000;

    QXTutorial_level43(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    const CBigTreeSequence& getBigTree() const { return bigTree; }
    // Field A (field 0) on carrier 1, field B (field 1) on carrier 2.
    const SCarriedNode& getGardenA() const { return gardenA; }
    const SCarriedNode& getGardenB() const { return gardenB; }
    bool areCarriersDown() const { return carriersDown; }
    bool areFieldsBack() const { return fieldsBack; }

private:
    // Sets a map object's active flag (a missing one is skipped with a warning).
    void setObjectActive(ketra::u32 index, bool active) const;

    GObjectNode* carrier1 = nullptr;
    GObjectNode* carrier2 = nullptr;
    SCarriedNode gardenA;
    SCarriedNode gardenB;
    bool carriersDown = false;
    bool fieldsBack = false;
    std::optional<ketra::s32> seenFarmOrders;
    CBigTreeSequence bigTree{kSwamp, kScrollDelayMs};
};
} // namespace game
