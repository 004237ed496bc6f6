#include <gtest/gtest.h>

#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/RefPtr.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
CBaseNode* createNamedNode(const content::SContentRef& ref)
{
    CBaseNode* node = new CBaseNode(ref, nullptr, nullptr);
    node->setName(core::NameId("module's"));
    return node;
}

void registerBeforeSceneNode(CNodeFactory* factory)
{
    factory->registerNodeType(u"SceneNode", &createNamedNode);
}

void registerAfterSceneNode(CNodeFactory* factory)
{
    factory->registerNodeType(u"TextNode", &createNamedNode);
    factory->registerNodeType(u"ModuleNode", &createNamedNode);
}

bool namedByModule(const CNodeFactory& factory, const c16* className)
{
    auto node = core::adopt(factory.createNode(className, content::SContentRef()));
    return node && node->getName() == core::NameId("module's");
}
} // namespace

// A module's registrar runs at its place among the engine's own: before the
// scene node it takes that name (the first creator stays), after the text
// node it cannot take that one.
TEST(ModuleRegistration, NodeRegistrarsRunInTheirOrderAmongTheEngines)
{
    addNodeTypeRegistrar(65, &registerBeforeSceneNode);
    addNodeTypeRegistrar(85, &registerAfterSceneNode);
    addNodeTypeRegistrar(85, &registerAfterSceneNode); // counted once
    addNodeTypeRegistrar(1, nullptr);

    auto factory = core::adopt(new CNodeFactory());
    EXPECT_TRUE(namedByModule(*factory, u"SceneNode"));
    EXPECT_FALSE(namedByModule(*factory, u"TextNode"));
    EXPECT_TRUE(namedByModule(*factory, u"ModuleNode"));
    // The modules of the engine registered theirs as before.
    for (const c16* name : {u"ButtonNode", u"ParticleSystemNode", u"SoundNode", u"BaseNode"})
        EXPECT_TRUE(factory->isNodeTypeRegistered(name)) << core::stringc(core::stringw(name)).c_str();
}

namespace
{
struct SSeen
{
    bool soundCodecs = false;
    bool dictionary = false;
    bool nodeFactory = false;
    bool emitterFactory = false;
    int installs = 0;
};
SSeen g_seen;

void lookAround(CEngineRegistry& registry)
{
    g_seen.soundCodecs = registry.getSoundCodecManager() != nullptr;
    g_seen.dictionary = registry.getDictionary() != nullptr;
    g_seen.nodeFactory = registry.getNodeFactory() != nullptr;
    g_seen.emitterFactory = registry.getEmitterFactory() != nullptr;
}

void countInstall(CEngineRegistry&)
{
    ++g_seen.installs;
}
} // namespace

// A step at 35 sees the members made before it (the audio module's codec
// manager at 30) and none made after it (the dictionary at 40); its install
// step runs when its registry becomes the answered one.
TEST(ModuleRegistration, RegistryStepsSeeTheMembersMadeBeforeThem)
{
    addEngineRegistryStep(35, &lookAround, &countInstall);
    {
        CEngineRegistry registry;
        EXPECT_TRUE(g_seen.soundCodecs);
        EXPECT_FALSE(g_seen.dictionary);
        EXPECT_FALSE(g_seen.nodeFactory);
        EXPECT_FALSE(g_seen.emitterFactory);
        EXPECT_EQ(g_seen.installs, 0);
        EXPECT_NE(registry.getEmitterFactory(), nullptr);
        EXPECT_NE(registry.getRandomGenerator(), nullptr);

        CEngineRegistry::setInstance(&registry);
        EXPECT_EQ(g_seen.installs, 1);
        EXPECT_EQ(scene::getEmitterFactory(), registry.getEmitterFactory());
        CEngineRegistry::setInstance(nullptr);
    }
    EXPECT_NE(getEngineRegistry(), nullptr);
    EXPECT_EQ(g_seen.installs, 2);
}

namespace
{
content::IContentProcessor* makeNothing(const content::SContentProcessorServices&)
{
    return nullptr;
}
} // namespace

// A maker that makes nothing leaves the list as it was: the engine's ten.
TEST(ModuleRegistration, ContentProcessorMakerWithoutProcessorAddsNone)
{
    content::addContentProcessorMaker(55, &makeNothing);
    auto processors = core::adopt(new content::CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(processors->getProcessorCount(), 10u);
}
