#include "game/scripts/TutorialLevel43.h"

#include "game/level/FieldNode.h"
#include "game/objects/ObjectSwampNode.h"

using namespace ketra;

namespace game
{
namespace
{
// A hanging garden is drawn smaller while its balloon holds it up.
const core::vector3df kCarriedScale(0.7f, 0.7f, 1.0f);

// Where a garden is set down: its old place less its pivot, nudged by the
// few pixels that put each garden back in its bed.
core::vector3df setDownCorrection(const scene::CBaseNode* garden, f32 dx, f32 dy)
{
    if (!garden)
        return {};
    const core::vector2df& pivot = garden->getPivotPoint();
    return core::vector3df(-(pivot.x + dx), -(pivot.y + dy), 0.0f);
}
} // namespace

QXTutorial_level43::QXTutorial_level43(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 43;
    TutorialStep = 2;
    stepTimer = 0;
}

void QXTutorial_level43::setObjectActive(u32 index, bool active) const
{
    if (GObjectNode* object = mapObject(index))
        object->setActive(active);
}

void QXTutorial_level43::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    carrier1 = mapObject(1);
    if (GFieldNode* garden = field(0); gardenA.carry(*this, garden, carrier1, "6"))
        garden->setScale(kCarriedScale);
    carrier2 = mapObject(2);
    if (GFieldNode* garden = field(1); gardenB.carry(*this, garden, carrier2, "6"))
        garden->setScale(kCarriedScale);

    // Each golem picks its field when it sets out, along roads that the
    // hidden gates leave open: one gate at a time lies open for each.
    setObjectActive(3, true);
    setObjectActive(4, false);
    setObjectActive(5, true);
    setObjectActive(6, true);
    addEnemy("supergolem", 0);
    setObjectActive(4, true);
    setObjectActive(5, false);
    addEnemy("supergolem", 1);
    setObjectActive(5, true);
    setObjectActive(6, false);
    addEnemy("supergolem", 2);
    for (u32 gate = 3; gate <= 6; ++gate)
        setObjectActive(gate, false);

    if (GObjectSwampNode* swamp = mapObject<GObjectSwampNode>(kSwamp))
        swamp->setRainReady(true);
    startDialog("warrior", "teacher");
}

bool QXTutorial_level43::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    bigTree.update(*this, elapsedMs);

    if (once(carriersDown, isCleared(0)))
    {
        play(objectPart(1, "img"), "down");
        play(objectPart(2, "img"), "down");
    }
    // The first balloon's flight sets both gardens down, whatever the
    // second balloon does.
    if (once(fieldsBack, carrier1 && !carrier1->isActive()))
    {
        struct SGarden
        {
            SCarriedNode& carried;
            f32 dx, dy;
        };
        for (const SGarden& garden : {SGarden{gardenA, -3.0f, -3.0f}, SGarden{gardenB, 1.0f, 7.0f}})
        {
            scene::CBaseNode* node = garden.carried.node;
            if (!garden.carried.drop(setDownCorrection(node, garden.dx, garden.dy)))
                continue;
            node->setPivotPoint(core::vector2df(0.0f, 0.0f));
            node->setScale(core::vector3df(1.0f, 1.0f, 1.0f));
        }
    }

    applyFarmLimit(seenFarmOrders, 3);
    return true;
}
} // namespace game
