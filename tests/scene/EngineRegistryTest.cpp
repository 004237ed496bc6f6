#include <gtest/gtest.h>

#include "engine/content/ContentServices.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Utf8.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageCodecManager.h"

using namespace ketra;

TEST(EngineRegistry, IsBuiltOnceWithItsMembers)
{
    EXPECT_EQ(CEngineRegistry::getConstructionCount(), 0u);
    CEngineRegistry* registry = getEngineRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(getEngineRegistry(), registry);
    EXPECT_EQ(CEngineRegistry::getConstructionCount(), 1u);

    ASSERT_NE(registry->getRandomGenerator(), nullptr);
    EXPECT_EQ(registry->getRandomGenerator()->next(), 3499211612u);

    ASSERT_NE(registry->getPropertyDataFactory(), nullptr);
    EXPECT_EQ(CPropertyDataFactory::getShared(), registry->getPropertyDataFactory());
    for (const c16* type : {u"int", u"properties", u"font", u"sound", u"atlasTexture"})
        EXPECT_TRUE(registry->getPropertyDataFactory()->isRegistered(type)) << core::wideToUtf8(type).c_str();
    EXPECT_EQ(content::getImageCodecManager(), registry->getImageCodecManager());
    EXPECT_EQ(content::getEmitterFactory(), registry->getEmitterFactory());
    EXPECT_NE(registry->getNamedObjectMap(), nullptr);
    EXPECT_EQ(registry->getDictionary(), nullptr);
    EXPECT_NE(registry->getSoundCodecManager(), nullptr);

    scene::CBaseNode* node = registry->getNodeFactory()->createNode(u"BaseNode", content::SContentRef());
    ASSERT_NE(node, nullptr);
    node->drop();

    // A replaced instance is answered until it is cleared again.
    CEngineRegistry::setInstance(nullptr);
    EXPECT_EQ(getEngineRegistry(), registry);
    EXPECT_EQ(CEngineRegistry::getConstructionCount(), 1u);
}

TEST(EngineRegistry, NamedObjectsKeepTheFirstObjectOfAName)
{
    CNamedObjectMap* map = getEngineRegistry()->getNamedObjectMap();
    IReferenceCounted* first = new scene::CNodeFactory();
    IReferenceCounted* second = new scene::CNodeFactory();
    EXPECT_TRUE(map->registerObject("shared", first));
    EXPECT_FALSE(map->registerObject("shared", second));
    EXPECT_FALSE(map->registerObject("none", nullptr));
    EXPECT_EQ(map->findObject("shared"), first);
    EXPECT_EQ(map->findObject("Shared"), nullptr);
    EXPECT_EQ(map->findObject("none"), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(second->getReferenceCount(), 1);
    first->drop();
    second->drop();
}
