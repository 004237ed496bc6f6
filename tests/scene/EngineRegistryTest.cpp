/*
 * Checks how the process-wide engine registry is built, replaced and restored, and how its
 * named-object map holds references. getEngineRegistry() hands out one shared instance, and the
 * services' own accessors for property data, image codecs and emitters must answer with that same
 * registry's members. setInstance() switches all of them together, and clearing it brings the
 * built-in registry back. That instance outlives each test, so the checks compare against what
 * they find at their start.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentServices.h"
#include "engine/content/Dictionary.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageCodecManager.h"

using namespace ketra;

TEST(EngineRegistry, IsBuiltOnceWithItsMembers)
{
    // Tests sharing a process may have built it already.
    const u32 before = CEngineRegistry::getConstructionCount();
    CEngineRegistry* registry = getEngineRegistry();
    ASSERT_NE(registry, nullptr);
    const u32 built = CEngineRegistry::getConstructionCount();
    EXPECT_GE(built, 1u);
    // With before at 0 the call builds one registry and built is 1; if the instance already
    // exists, built stays equal to before.
    EXPECT_LE(built, before + 1);
    EXPECT_EQ(getEngineRegistry(), registry);
    EXPECT_EQ(CEngineRegistry::getConstructionCount(), built);

    ASSERT_NE(registry->getRandomGenerator(), nullptr);
    // Each next() moves the shared generator on, so its first value can be expected only when this
    // test caused the build.
    if (before == 0)
    {
        EXPECT_EQ(registry->getRandomGenerator()->next(), 3499211612u);
    }

    ASSERT_NE(registry->getPropertyDataFactory(), nullptr);
    EXPECT_EQ(CPropertyDataFactory::getShared(), registry->getPropertyDataFactory());
    for (const c16* type : {u"int", u"properties", u"font", u"sound", u"atlasTexture"})
        EXPECT_TRUE(registry->getPropertyDataFactory()->isRegistered(type)) << core::wideToUtf8(type).c_str();
    EXPECT_EQ(content::getImageCodecManager(), registry->getImageCodecManager());
    EXPECT_EQ(scene::getEmitterFactory(), registry->getEmitterFactory());
    EXPECT_NE(registry->getNamedObjectMap(), nullptr);
    EXPECT_NE(registry->getDictionary(), nullptr);
    EXPECT_NE(registry->getSoundCodecManager(), nullptr);

    // adopt takes over the reference createNode hands back, so the reset below gives it up without
    // a separate drop.
    auto node =
        core::adopt<scene::CBaseNode>(registry->getNodeFactory()->createNode(u"BaseNode", content::SContentRef()));
    ASSERT_NE(node.get(), nullptr);
    node.reset();

    // A replaced instance is answered until it is cleared again.
    CEngineRegistry::setInstance(nullptr);
    // Clearing falls back to the registry already built: same pointer, and an unchanged count
    // shows that nothing was constructed again.
    EXPECT_EQ(getEngineRegistry(), registry);
    EXPECT_EQ(CEngineRegistry::getConstructionCount(), built);
}

TEST(EngineRegistry, ARegistryBuiltBesideTheInstanceTakesOverOnlyWhenSet)
{
    // Fetched before the local registry exists, so that one is the second and this pointer can be
    // compared after the block ends.
    CEngineRegistry* instance = getEngineRegistry();
    {
        CEngineRegistry local;
        // Fresh members: the generator's first value of its default seed, an
        // empty dictionary and named map.
        ASSERT_NE(local.getRandomGenerator(), nullptr);
        EXPECT_EQ(local.getRandomGenerator()->next(), 3499211612u);
        ASSERT_NE(local.getDictionary(), nullptr);
        EXPECT_EQ(local.getDictionary()->getTextCount(), 0u);
        local.getDictionary()->setText("title", u"Ketra");
        // The name between the percent signs is replaced by its text and the rest is kept, so
        // "%title%!" becomes "Ketra!".
        EXPECT_EQ(local.getDictionary()->translateText(u"%title%!"), core::stringw(u"Ketra!"));
        ASSERT_NE(local.getNamedObjectMap(), nullptr);
        EXPECT_EQ(local.getNamedObjectMap()->getObjectCount(), 0u);
        EXPECT_NE(local.getSoundCodecManager(), nullptr);
        EXPECT_NE(local.getNodeFactory(), instance->getNodeFactory());

        // Built beside the instance, it leaves the shared services alone.
        EXPECT_EQ(getEngineRegistry(), instance);
        EXPECT_EQ(CPropertyDataFactory::getShared(), instance->getPropertyDataFactory());
        EXPECT_EQ(content::getImageCodecManager(), instance->getImageCodecManager());

        CEngineRegistry::setInstance(&local);
        EXPECT_EQ(getEngineRegistry(), &local);
        EXPECT_EQ(CPropertyDataFactory::getShared(), local.getPropertyDataFactory());
        EXPECT_EQ(content::getImageCodecManager(), local.getImageCodecManager());
        EXPECT_EQ(scene::getEmitterFactory(), local.getEmitterFactory());
    }
    // Its end clears the instance: the built-in registry and its services
    // come back.
    EXPECT_EQ(getEngineRegistry(), instance);
    EXPECT_EQ(CPropertyDataFactory::getShared(), instance->getPropertyDataFactory());
    EXPECT_EQ(content::getImageCodecManager(), instance->getImageCodecManager());
    EXPECT_EQ(scene::getEmitterFactory(), instance->getEmitterFactory());
}

TEST(EngineRegistry, NamedObjectsKeepTheFirstObjectOfAName)
{
    EXPECT_NE(getEngineRegistry()->getNamedObjectMap(), nullptr);
    // A map of its own keeps these names out of the shared registry and lets the test end the
    // map's life itself.
    auto map = core::adopt(new CNamedObjectMap());
    EXPECT_EQ(map->getEventCategoryMask(), 0u);
    auto first = core::adopt<IReferenceCounted>(new scene::CNodeFactory());
    auto second = core::adopt<IReferenceCounted>(new scene::CNodeFactory());
    EXPECT_TRUE(map->registerObject("shared", first.get()));
    EXPECT_FALSE(map->registerObject("shared", second.get()));
    EXPECT_FALSE(map->registerObject("none", nullptr));
    EXPECT_EQ(map->findObject("shared"), first.get());
    // Names are matched by case, so "Shared" does not find "shared".
    EXPECT_EQ(map->findObject("Shared"), nullptr);
    EXPECT_EQ(map->findObject("none"), nullptr);
    // One reference is the test's and one the map's; the refused second object stays at 1, as a
    // failed registration takes no reference.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(second->getReferenceCount(), 1);
    // The map's end releases what it holds.
    map.reset();
    EXPECT_EQ(first->getReferenceCount(), 1);
}
