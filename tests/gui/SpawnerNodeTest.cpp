/*
 * Checks a spawner that turns elapsed time into copies of named templates. An update adds its
 * milliseconds to a time account, a spawn takes 1000 / rate from it, and a start delay begins as a
 * negative balance. The tests call update or spawn directly, so the results do not depend on a
 * running clock. Ranges that matter to a result are given with equal ends, which makes the value
 * picked from them predictable.
 */
#include <gtest/gtest.h>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/SpawnerNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
class Spawners : public GuiFixture
{
protected:
    // Templates "Bird" and "Cloud" (plain faces).
    CSpawnerNode* addSpawner(const char* templates = "Bird")
    {
        // The collection has to be in place before setObjTemplate below, which looks the names up
        // at once.
        if (!manager->getTemplateCollection())
        {
            CTemplateCollectionNode* collection =
                new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr);
            new CFaceNode(collection, "Bird", 10.0f, 10.0f);
            new CFaceNode(collection, "Cloud", 30.0f, 10.0f);
            useTemplates(collection);
        }
        CSpawnerNode* spawner = add(new CSpawnerNode(content::SContentRef(), nullptr, nullptr), "Spawner");
        spawner->setObjTemplate(templates);
        return spawner;
    }
};

TEST_F(Spawners, SpawnsAtTheRateAsTimePasses)
{
    CSpawnerNode* spawner = addSpawner();
    ASSERT_EQ(spawner->getTemplates().size(), 1u);
    // The default rate is one per second, so 999 ms fall just short of a copy.
    spawner->update(999);
    EXPECT_EQ(spawner->getChildCount(), 0u);
    spawner->update(1);
    EXPECT_EQ(spawner->getChildCount(), 1u);
    spawner->update(1000);
    EXPECT_EQ(spawner->getChildCount(), 2u);

    // Two per second and a long frame: three at once, 100 ms left.
    panel->removeAllChildren();
    CSpawnerNode* fast = addSpawner();
    fast->setPerSecondRange(core::vector2df(2.0f, 2.0f));
    // At 500 ms a copy, 1600 pays for three and leaves 100.
    fast->update(1600);
    EXPECT_EQ(fast->getChildCount(), 3u);
    EXPECT_FLOAT_EQ(fast->getTimeAccount(), 100.0f);

    // A rate of 0 spawns nothing.
    fast->setPerSecondRange(core::vector2df(0.0f, 0.0f));
    fast->update(5000);
    EXPECT_EQ(fast->getChildCount(), 3u);

    // The copies are ghosts, placed by the ranges, and bounded in number.
    const CBaseNode* copy = fast->getChild(0);
    EXPECT_TRUE(copy->isUnlisted());
    EXPECT_TRUE(copy->isVisible());
    // One copy per millisecond asks for 1000 in this frame, but the count stops at the limit.
    fast->setPerSecondRange(core::vector2df(1000.0f, 1000.0f));
    fast->setXDeltaRange(core::vector2df(5.0f, 5.0f));
    fast->setRotationDeltaRange(core::vector2df(30.0f, 30.0f));
    fast->update(1000);
    EXPECT_EQ(fast->getChildCount(), CSpawnerNode::kMaxSpawned);
    // New copies are added at the end, so the last child was made with the ranges just set.
    const CBaseNode* last = fast->getChild(fast->getChildCount() - 1);
    EXPECT_EQ(last->getPosition().x, 5.0f);
    EXPECT_EQ(last->getRotation().z, 30.0f);

    // Only copies are released: a child of the spawner's own stays, and a
    // copy taken away by someone else no longer counts.
    CFaceNode* own = new CFaceNode(fast, "Own", 5.0f, 5.0f);
    // The extra reference keeps the copy alive after removeChild, so that its parent can be read
    // further down.
    auto taken = core::share(fast->getChild(0));
    fast->removeChild(taken.get());
    fast->update(1000);
    EXPECT_EQ(own->getParent(), fast);
    // The limit counts copies, so the spawner's own child comes on top of it, and the place of the
    // copy taken away is filled again.
    EXPECT_EQ(fast->getChildCount(), CSpawnerNode::kMaxSpawned + 1);
    EXPECT_EQ(taken->getParent(), nullptr);
    taken.reset();

    // Lives beyond the int range (a file may hold any float) still spawn.
    const u32 before = fast->getChildCount();
    // 1.0e20 is far above what an int holds, and converting it directly would be undefined
    // behaviour, so the life time has to be bounded before any conversion.
    fast->setLifeTimeRange(core::vector2df(1.0e20f, 1.0e20f));
    fast->spawn(1);
    fast->setLifeTimeRange(core::vector2df(-1.0e20f, -1.0e20f));
    fast->spawn(1);
    // The limit was already reached, so a spawn leaves the number as it was.
    EXPECT_EQ(fast->getChildCount(), before);
    EXPECT_TRUE(fast->getChild(before - 1)->isVisible());
}

TEST_F(Spawners, StartDelayTaskAndEnabling)
{
    CSpawnerNode* spawner = addSpawner();
    spawner->setStartDelayRange(core::vector2df(500.0f, 500.0f));
    spawner->setEnabled(true);
    // Enabling charges the delay to the account: 1400 ms bring it to 900, and the next 100
    // complete the 1000 for the first copy.
    EXPECT_EQ(spawner->getTimeAccount(), -500.0f);
    EXPECT_EQ(spawner->getScheduler(), scheduler.get()) << "runs on its scene's scheduler";
    spawner->update(1400);
    EXPECT_EQ(spawner->getChildCount(), 0u);
    spawner->update(100);
    EXPECT_EQ(spawner->getChildCount(), 1u);

    spawner->setEnabled(false);
    // Disabling clears the account and leaves the scheduler, so time from before the pause is not
    // carried over.
    EXPECT_EQ(spawner->getTimeAccount(), 0.0f);
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    // Attached again at the next render-list pass once enabled.
    spawner->setPropertyByName("Enabled", CPropertyDataBool::create(true));
    // The property works like setEnabled: the delay is charged anew.
    EXPECT_EQ(spawner->getTimeAccount(), -500.0f);
    // Detached by hand while still enabled, so the render-list pass has to find the scheduler
    // again.
    spawner->setScheduler(nullptr);
    RenderList list;
    spawner->collectRenderList(list);
    EXPECT_EQ(spawner->getScheduler(), scheduler.get());
}

TEST_F(Spawners, TemplatesAndObjectProperties)
{
    CSpawnerNode* spawner = addSpawner(" Bird ; Nope;;Cloud ");
    // Blanks around names and empty entries are dropped, but an unknown name stays in the stored
    // list.
    EXPECT_EQ(spawner->getObjTemplate(), core::stringc("Bird;Nope;Cloud"));
    EXPECT_EQ(spawner->getTemplates().size(), 2u) << "names not in the collection are skipped";

    auto values = core::adopt(new CPropertyContainer());
    values->setColor("TintColor", video::SColor(0xff112233));
    // A property the copies do not know must not keep the others from being applied.
    values->setInt("NoSuchProperty", 3);
    spawner->setObjectProperties(values.get());
    // The spawner has to keep the values itself from here on, as the test lets go of them before
    // the first copy is made.
    values.reset();
    spawner->spawn(4);
    ASSERT_EQ(spawner->getChildCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(spawner->getChild(i)->getTintColor().color, 0xff112233u);

    // Nothing resolved: nothing spawned, the account still runs down.
    panel->removeAllChildren();
    CSpawnerNode* empty = addSpawner("Nope");
    empty->update(2500);
    EXPECT_EQ(empty->getChildCount(), 0u);
    // 2500 ms pay for two spawns that make nothing, and 500 remain.
    EXPECT_FLOAT_EQ(empty->getTimeAccount(), 500.0f);
}

TEST_F(Spawners, SceneFileFormAndCopies)
{
    CSpawnerNode* spawner = addSpawner("");
    CPropertyContainer defaults(nullptr);
    spawner->saveProperties(&defaults);
    for (const char* key : {"ObjTemplate", "IsSpawnedObjectGhost", "Enabled", "ObjectsSpawnStartDelayRange",
                            "ObjectsPerSecRange", "ObjectsLifeTimeRange", "ObjectsXDeltaRange", "ObjectsYDeltaRange",
                            "ObjectsRotationDeltaRange", "ObjectsProperties"})
        EXPECT_FALSE(defaults.contains(key)) << key;

    spawner->setObjTemplate("Bird;Cloud");
    spawner->setPerSecondRange(core::vector2df(2.0f, 3.0f));
    spawner->setGhost(false);
    CPropertyContainer saved(nullptr);
    spawner->saveProperties(&saved);
    EXPECT_EQ(saved.getString("ObjTemplate"), core::stringc("Bird;Cloud"));
    EXPECT_EQ(saved.getVector2d("ObjectsPerSecRange"), core::vector2df(2.0f, 3.0f));

    auto loaded = core::adopt(new CSpawnerNode(content::SContentRef(), nullptr, nullptr));
    loaded->loadProperties(&saved);
    EXPECT_EQ(loaded->getObjTemplate(), core::stringc("Bird;Cloud"));
    EXPECT_FALSE(loaded->isGhost());
    EXPECT_TRUE(loaded->getTemplates().empty()) << "resolved when its scene is attached";
    // This node has no scene, so the event is handed to it directly, with the manager whose
    // templates it is to use.
    auto attached = core::adopt(new CEventNodeSceneAttached(manager.get()));
    loaded->onEvent(attached.get());
    attached.reset();
    EXPECT_EQ(loaded->getTemplates().size(), 2u);
    loaded.reset();

    // The name is known, so the call returns true, but an integer is no range and the old value
    // stays.
    EXPECT_TRUE(spawner->setPropertyByName("ObjectsXDeltaRange", CPropertyDataInt::create(4)));
    EXPECT_EQ(spawner->getXDeltaRange(), core::vector2df(0.0f, 0.0f));

    // Ghost copies stay behind when the spawner is copied; others follow.
    spawner->spawn(2);
    spawner->setGhost(true);
    // Ghost or not is settled when a copy is made: the two earlier copies stay plain after the
    // switch, so 2 of the 5 children are cloned.
    spawner->spawn(3);
    ASSERT_EQ(spawner->getChildCount(), 5u);
    CSpawnerNode* copy = nodeCast<CSpawnerNode>(spawner->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildCount(), 2u);
    EXPECT_EQ(copy->getTemplates().size(), 2u);
    EXPECT_EQ(copy->getPerSecondRange(), core::vector2df(2.0f, 3.0f));
}
} // namespace
} // namespace ketra::scene::test
