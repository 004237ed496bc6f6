/*
 * Drives CParticleSystemNode the way a scene does and checks its particles, emitter, drawing,
 * scheduling and saved values. Collecting the scene with SNodeRig::collect puts the node's
 * particle step and its emitter into the scheduler and runs any pending pre-generation; scheduler
 * updates then emit and age particles, and render draws them through a recording driver. The node
 * steps its own particle array, which is filled by its emitter, a private copy of a cached or
 * loaded one. A test that needs emission by the scheduler therefore sets the emitter and collects
 * before it updates the scheduler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>


#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/io/ReadFile.h"
#include "engine/core/XmlReader.h"
#include "engine/particles/ParticleCollection.h"
#include "engine/particles/ParticleMeshBuffer.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/particles/PointEmitter.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/QuadBatch2D.h"
#include "tests/particles/ParticleTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// A scene named "root" with its own scheduler, and a particle system node
// in it.  "particles/fx.xml" is a collection with the point emitter
// "spark" (20 particles per second, long lives); "particles/smoke.xml" an
// emitter file.
struct SNodeRig
{
    // The collection is loaded first, so that "spark" is in the cache by the time a test sets it
    // as the emitter name. The node gets no texture and no emitter here; each test sets what it
    // needs.
    explicit SNodeRig(const char* folder) : f(folder)
    {
        // A fixed rate of 20 per second makes counts exact: a step of 50 ms gives one particle,
        // 200 ms give four. Lives of 100 seconds keep these particles from ending within a test.
        f.data.write("particles/fx.xml",
                     "<ParticleCollection>" +
                         emitterElement("PointEmitter", value("string", "Name", "spark") +
                                                            value("vector2d", "PPSRange", "20;20") +
                                                            value("vector2d", "LifeTimeRange", "100000;100000") +
                                                            value("string", "ColorsRange", "ffffffff;ff000000")) +
                         "</ParticleCollection>");
        f.data.write("particles/smoke.xml", emitterElement("PointEmitter", value("string", "Name", "smoke")));
        content::IContentObject* object =
            f.content.manager->getContent(content::CT_PARTICLE_COLLECTION, w("particles/fx.xml"), false);
        collection = core::adopt(dynamic_cast<CParticleCollection*>(object));
        scheduler = core::adopt(new core::CTaskScheduler());
        scene = core::adopt(new CSceneNode(ref(), nullptr, nullptr));
        scene->setName(core::NameId("root"));
        scene->setTaskScheduler(scheduler.get());
        scene->setSceneManager(nullptr, scene.get());
        node = core::adopt(new CParticleSystemNode(ref(), scene.get(), nullptr));
    }
    ~SNodeRig()
    {
        // Out of the scheduler before it goes.
        node->setEnabled(false);
        node->setEmitterEnabled(false);
    }

    content::SContentRef ref() const { return content::SContentRef(f.content.manager.get(), w("")); }

    // Collects the scene; answers the entries of the particle node.
    u32 collect()
    {
        RenderList list;
        scene->collectRenderList(list);
        u32 entries = 0;
        for (u32 i = 0; i < list.size(); ++i)
            if (list[i].node == node.get())
                ++entries;
        return entries;
    }

    // Declared first and so destroyed last: the content manager outlives the nodes that use it.
    SParticleContent f;
    // Released from the node up.
    core::ref_ptr<CParticleCollection> collection;
    core::ref_ptr<core::CTaskScheduler> scheduler;
    core::ref_ptr<CSceneNode> scene;
    core::ref_ptr<CParticleSystemNode> node;
};

// No velocity and a long life: the particle stays where it is put, so its corners can be worked
// out by hand.
SParticle still(f32 x, f32 y)
{
    SParticle p;
    p.position = {x, y};
    p.lifeTime = 100000;
    p.color = video::SColorf(1.0f, 1.0f, 1.0f, 1.0f);
    return p;
}

TEST(ParticleSystemNode, WithoutTextureNothingIsDrawnButTheArrayFills)
{
    SNodeRig rig("no-texture");
    rig.node->setEmitterName(u"spark");
    ASSERT_NE(rig.node->getEmitter(), nullptr);
    // Without a texture there is no draw entry, yet the collection has put both tasks into the
    // scheduler.
    EXPECT_EQ(rig.collect(), 0u);
    EXPECT_EQ(rig.node->getScheduler(), rig.scheduler.get());
    EXPECT_EQ(rig.node->getEmitter()->getScheduler(), rig.scheduler.get());
    // 1000 steps of 30 ms are 30 seconds, in which the rate asks for 600 particles. The array must
    // stop at its capacity.
    for (u32 i = 0; i < 1000; ++i)
        rig.scheduler->update(30);
    EXPECT_EQ(rig.node->getParticles().size(), CParticleSystemNode::kParticleCapacity);
    // allocated_size still equals the capacity, so emission stopped without enlarging the storage.
    EXPECT_EQ(rig.node->getParticles().allocated_size(), CParticleSystemNode::kParticleCapacity);
    // The particle step answered false and left; particles never aged.
    EXPECT_EQ(rig.node->getScheduler(), nullptr);
    EXPECT_FALSE(rig.node->update(30));
    EXPECT_EQ(rig.node->getParticles()[0].age, 0u);
    EXPECT_EQ(rig.collect(), 0u);
}

// Four particles cover the cases: plain, scale 0, turned and enlarged, and grey. They must share
// one draw, and their order in the array is the order of their quads, so particle n owns vertices
// 4n to 4n + 3.
TEST(ParticleSystemNode, DrawsAllParticlesAsOneTriangleList)
{
    SNodeRig rig("draw");
    rig.node->setTexture(rig.f.spark()); // 16 x 8 pixels, uv (0, 0)-(0.25, 0.25)
    rig.node->setPosition({5.0f, 6.0f, 0.5f});
    rig.node->setTintColor(video::SColor(0x80FFFFFFu));
    ParticleArray& particles = rig.node->getParticles();
    particles.push_back(still(10.0f, 20.0f));
    SParticle tiny = still(30.0f, 30.0f);
    tiny.scale = 0.0f;
    particles.push_back(tiny);
    SParticle turned = still(0.0f, 0.0f);
    turned.angle = -45.9f;
    turned.scale = 2.0f;
    particles.push_back(turned);
    SParticle grey = still(0.0f, 0.0f);
    grey.color = video::SColorf(0.5f, 0.5f, 0.5f, 1.0f);
    particles.push_back(grey);

    EXPECT_EQ(rig.collect(), 1u);
    EXPECT_TRUE(rig.node->update(0));

    content::test::CTextureDriver* driver = rig.f.content.driver.get();
    // A sprite quad waiting in the batch is drawn before the particles.
    video::SQuad2D quad;
    // The quad holds only a pointer to the material, which therefore has to live until render
    // flushes the batch.
    video::CRenderMaterial spriteMaterial;
    quad.material = &spriteMaterial;
    driver->getQuadBatch()->addQuad(quad);
    rig.f.content.driver->transforms.clear();
    rig.node->render(driver);
    ASSERT_EQ(driver->draws.size(), 2u);
    const auto& draw = driver->draws[1];
    EXPECT_EQ(draw.primitiveType, static_cast<u32>(video::EPT_TRIANGLES));
    // Two triangles for each of the four particles, also for the one with scale 0: 8 triangles, 24
    // indices.
    EXPECT_EQ(draw.primitiveCount, 8u);
    ASSERT_EQ(draw.indices.size(), 24u);
    // Each quad is split along the diagonal from its first to its third corner, and the second
    // quad uses the same pattern plus 4.
    const u16 firstQuads[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(draw.indices[i], firstQuads[i]);
    // Only a lower bound: the recorded buffer may be longer than the 16 vertices in use.
    ASSERT_GE(draw.vertices.size(), 16u);

    // Half the frame around the particle, corners from the top left.
    const core::vector2df corners[] = {{2.0f, 16.0f}, {18.0f, 16.0f}, {18.0f, 24.0f}, {2.0f, 24.0f}};
    const core::vector2df uvs[] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.25f}};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(draw.vertices[i].pos, core::vector3df(corners[i].x, corners[i].y, 0.0f)) << i;
        EXPECT_EQ(draw.vertices[i].uv, uvs[i]) << i;
        // White under a half-transparent tint.
        EXPECT_EQ(draw.vertices[i].color.color, 0x80FFFFFFu);
        // Scale 0 puts all four corners on the particle's position.
        EXPECT_EQ(draw.vertices[4 + i].pos, core::vector3df(30.0f, 30.0f, 0.0f));
    }
    // -45.9 degrees turn as -45.
    core::vector2df a(-16.0f, -8.0f);
    core::vector2df b(16.0f, -8.0f);
    a.rotateBy(-45);
    b.rotateBy(-45);
    EXPECT_EQ(draw.vertices[8].pos, core::vector3df(a.x, a.y, 0.0f));
    EXPECT_EQ(draw.vertices[9].pos, core::vector3df(b.x, b.y, 0.0f));
    EXPECT_EQ(draw.vertices[10].pos, core::vector3df(-a.x, -a.y, 0.0f));
    EXPECT_EQ(draw.vertices[11].pos, core::vector3df(-b.x, -b.y, 0.0f));
    // 0.5 becomes 7f before the tint.
    EXPECT_EQ(draw.vertices[12].color.color, 0x807F7F7Fu);

    const video::CRenderMaterial& material = draw.material;
    EXPECT_EQ(material.materialType, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(material.layerCount, 1u);
    EXPECT_EQ(material.layers[0].texture, rig.f.spark()->getImageTexture());
    EXPECT_EQ(material.layers[0].trilinearFilter, 1);
    // Particles are flat and drawn in order, so depth test, depth writes and lighting stay off.
    EXPECT_EQ(material.zBuffer, 0);
    EXPECT_EQ(material.zWriteEnable, 0);
    EXPECT_EQ(material.lighting, 0);
    EXPECT_EQ(material.gouraudShading, 0);
    EXPECT_EQ(material.additiveBlending, 0);

    // The node's space without its depth, then the identity again.
    ASSERT_EQ(driver->transforms.size(), 2u);
    EXPECT_EQ(driver->transforms[0].getTranslation(), core::vector3df(5.0f, 6.0f, 0.0f));
    EXPECT_TRUE(driver->transforms[1].isIdentity());
}

TEST(ParticleSystemNode, QuadColoursAreTheParticleColoursAsBytes)
{
    // Each vertex colour is SColorf::toSColor of its particle's colour,
    // channels inside and outside 0..1, huge, infinite and NaN included.
    SNodeRig rig("colours");
    // No tint is set, so the vertex colours can be compared with the bare particle colours.
    rig.node->setTexture(rig.f.spark());
    const video::SColorf colours[] = {
        {1.0f, 1.0f, 1.0f, 1.0f},         {0.5f, 0.25f, 0.75f, 0.999f},     {0.0f, 0.0f, 0.0f, 0.0f},
        {-0.01f, 1.01f, 1.5f, -0.5f},     {2.0f, -2.0f, 0.3f, 0.7f},        {9.0e6f, -9.0e6f, 1.0e9f, 3.0e7f},
        {INFINITY, -INFINITY, NAN, 0.5f}, {0.1f, 0.2f, 0.3f, 0.4f},         {-1.0e9f, 1.0e12f, 0.0039f, 1.0039f}};
    for (const video::SColorf& colour : colours)
    {
        SParticle p = still(0.0f, 0.0f);
        p.color = colour;
        rig.node->getParticles().push_back(p);
    }
    EXPECT_EQ(rig.collect(), 1u);
    EXPECT_TRUE(rig.node->update(0));
    content::test::CTextureDriver* driver = rig.f.content.driver.get();
    rig.node->render(driver);
    ASSERT_EQ(driver->draws.size(), 1u);
    const auto& draw = driver->draws[0];
    ASSERT_GE(draw.vertices.size(), 4 * std::size(colours));
    // The expected value comes from toSColor itself, so this holds the quad code to the same
    // conversion and doesn't pin down the byte for an odd input such as NaN.
    for (u32 i = 0; i < std::size(colours); ++i)
        for (u32 k = 0; k < 4; ++k)
            EXPECT_EQ(draw.vertices[4 * i + k].color.color, colours[i].toSColor().color) << "particle " << i;
}

// Pre-generation runs inside the first collection in steps of 200 ms, each making 4 particles. It
// is used up there, so a second collection adds none.
TEST(ParticleSystemNode, PreGenerationRunsOncePerSetting)
{
    struct Case
    {
        s32 pregen;
        u32 particles; // 20 per second over the simulated time
    };
    // 1000 ms are 5 steps and 20 particles. 250 ms are rounded up to 2 steps, so 400 ms pass and 8
    // particles appear. Zero and negative times run nothing.
    const Case cases[] = {{1000, 20}, {250, 8}, {0, 0}, {-400, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pregen);
        SNodeRig rig("pregen");
        rig.node->setTexture(rig.f.spark());
        rig.node->setPregenTime(c.pregen);
        rig.node->setEmitterName(u"spark");
        rig.collect();
        EXPECT_EQ(rig.node->getParticles().size(), c.particles);
        // A time that ran ends at 0 and not below, even when the last step overshoots; one that
        // was not positive stays as set.
        EXPECT_EQ(rig.node->getPregenTimeLeft(), c.pregen > 0 ? 0 : c.pregen);
        if (c.particles)
        {
            // The first particle was made in the first step and has aged through all of them, that
            // step included: for 250 ms, 449 / 200 * 200 = 400 in whole numbers.
            EXPECT_EQ(rig.node->getParticles()[0].age, static_cast<u32>((c.pregen + 199) / 200 * 200));
        }
        rig.collect();
        EXPECT_EQ(rig.node->getParticles().size(), c.particles);
    }
    // Setting it again arms one more pre-generation; a hidden node runs none.
    SNodeRig rig("pregen-again");
    rig.node->setTexture(rig.f.spark());
    rig.node->setEmitterName(u"spark");
    // While the node is hidden, the collection neither schedules the tasks nor uses up the
    // pre-generation, which then runs once the node is shown.
    rig.node->setVisible(false);
    rig.node->setPregenTime(200);
    rig.collect();
    EXPECT_EQ(rig.node->getParticles().size(), 0u);
    EXPECT_EQ(rig.node->getScheduler(), nullptr);
    EXPECT_EQ(rig.node->getEmitter()->getScheduler(), nullptr);
    rig.node->setVisible(true);
    rig.collect();
    EXPECT_EQ(rig.node->getParticles().size(), 4u);
    rig.node->setPregenTime(200);
    rig.collect();
    EXPECT_EQ(rig.node->getParticles().size(), 8u);
}

// A huge pre-generation time simulates no more than the effect needs to
// reach its steady look: twice the longest life plus a step, and at most
// a minute.
TEST(ParticleSystemNode, PreGenerationIsBounded)
{
    // Long lives (100 s): the fixed bound of one minute, 300 steps.
    {
        SNodeRig rig("pregen-huge");
        rig.node->setTexture(rig.f.spark());
        rig.node->setEmitterName(u"spark");
        rig.node->setPregenTime(0x7FFFFFFF);
        rig.collect();
        EXPECT_EQ(rig.node->getPregenTimeLeft(), 0);
        ASSERT_EQ(rig.node->getParticles().size(), CParticleSystemNode::kParticleCapacity);
        // The first particle has lived through the whole simulated minute, so its age gives the
        // time that was run.
        EXPECT_EQ(rig.node->getParticles()[0].age, static_cast<u32>(CParticleSystemNode::kPregenLimit));
    }
    // Lives of one second: 2200 ms, eleven steps.  The rate range draws one
    // value per emitter step and nothing else draws, so the generator tells
    // the number of steps.
    struct Case
    {
        s32 pregen;
        u32 steps;
    };
    // The bound is 2 * 1000 + 200 = 2200 ms, which is 11 steps. 2201 would round up to 12 steps
    // without it, and 1000 stays below it with 5.
    const Case cases[] = {{0x7FFFFFFF, 11}, {2200, 11}, {1000, 5}, {2201, 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pregen);
        SNodeRig rig("pregen-short");
        // The rate runs from 20 to 21 because equal ends would draw nothing, as the life range
        // 1000;1000 does here.
        rig.f.data.write("particles/short.xml",
                         emitterElement("PointEmitter", value("string", "Name", "short") +
                                                            value("vector2d", "PPSRange", "20;21") +
                                                            value("vector2d", "LifeTimeRange", "1000;1000")));
        rig.node->setTexture(rig.f.spark());
        rig.node->setEmitterName(u"particles/short.xml");
        ASSERT_NE(rig.node->getEmitter(), nullptr);
        rig.node->setPregenTime(c.pregen);
        // Made right before the collection, so the draws to match are just those of the
        // pre-generation.
        SRandomTwin twin;
        rig.collect();
        for (u32 i = 0; i < c.steps; ++i)
            twin.range(20.0f, 21.0f);
        EXPECT_TRUE(twin.inStep());
        EXPECT_EQ(rig.node->getPregenTimeLeft(), 0);
        // The oldest particles live out their second and are gone.
        for (u32 i = 0; i < rig.node->getParticles().size(); ++i)
            EXPECT_LT(rig.node->getParticles()[i].age, 1000u);
    }
}

TEST(ParticleSystemNode, SwitchesMoveTheTasks)
{
    SNodeRig rig("switches");
    rig.node->setTexture(rig.f.spark());
    auto properties = core::adopt(new CPropertyContainer(rig.f.content.manager.get()));
    properties->setBool("EmitterEnabled", false);
    properties->setStringW("EmitterName", u"spark");
    // EmitterEnabled is off in the same load that names the emitter, so the emitter exists but
    // must not be scheduled.
    rig.node->loadProperties(properties.get());
    properties.reset();
    CBaseEmitter* emitter = rig.node->getEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_FALSE(rig.node->isEmitterEnabled());

    rig.collect();
    EXPECT_EQ(rig.node->getScheduler(), rig.scheduler.get());
    EXPECT_EQ(emitter->getScheduler(), nullptr);
    rig.node->setEmitterEnabled(true);
    EXPECT_EQ(emitter->getScheduler(), rig.scheduler.get());
    // Frames: the particle step leaves while there is nothing to step and
    // the next collection puts it back.
    for (u32 i = 0; i < 10; ++i)
    {
        // 50 ms at 20 per second make one particle a frame, 10 in all.
        rig.scheduler->update(50);
        rig.collect();
    }
    EXPECT_EQ(rig.node->getParticles().size(), 10u);
    const u32 age = rig.node->getParticles()[0].age;
    EXPECT_GT(age, 0u);

    // Without the emitter the particles stay and keep aging; without the
    // node's step they freeze.
    rig.node->setEmitterEnabled(false);
    EXPECT_EQ(emitter->getScheduler(), nullptr);
    // The particle step is still scheduled, so the 10 particles age by the full 100 ms with none
    // added.
    rig.scheduler->update(100);
    EXPECT_EQ(rig.node->getParticles().size(), 10u);
    EXPECT_EQ(rig.node->getParticles()[0].age, age + 100);
    rig.node->setEnabled(false);
    EXPECT_EQ(rig.node->getScheduler(), nullptr);
    rig.scheduler->update(100);
    EXPECT_EQ(rig.node->getParticles()[0].age, age + 100);
    rig.node->setEnabled(true);
    EXPECT_EQ(rig.node->getScheduler(), rig.scheduler.get());
}

TEST(ParticleSystemNode, GlobalParticlesStayWhereTheyWereEmitted)
{
    SNodeRig rig("global");
    rig.node->setTexture(rig.f.spark());
    auto holder = core::adopt(new CBaseNode(rig.ref(), rig.scene.get(), nullptr));
    holder->setPosition({10.0f, 10.0f, 0.0f});
    rig.node->setParent(holder.get());
    rig.node->setPosition({100.0f, 50.0f, 0.0f});
    // Offsets add up: scene 1000, holder 10 and node 100 make x 1110 on the screen, and holder 10
    // and node 50 make y 60.
    rig.scene->setPosition({1000.0f, 0.0f, 0.0f});
    rig.node->setEmitterName(u"spark");
    rig.collect();

    // Local: the emitter works at the node's origin.
    EXPECT_EQ(rig.node->getEmitterPosition(), core::vector3df(0.0f, 0.0f, 0.0f));
    // Global without a parent name: the screen.
    rig.node->setGlobal(true);
    EXPECT_EQ(rig.node->getEmitterPosition(), core::vector3df(1110.0f, 60.0f, 0.0f));
    // In the space of the named ancestor.
    rig.node->setGlobalParentName(core::NameId("root"));
    // The offset of the named ancestor itself is left out: 1110 - 1000 = 110.
    EXPECT_EQ(rig.node->getEmitterPosition(), core::vector3df(110.0f, 60.0f, 0.0f));

    rig.scheduler->update(50);
    ASSERT_EQ(rig.node->getParticles().size(), 1u);
    EXPECT_EQ(rig.node->getParticles()[0].position, core::vector2df(110.0f, 60.0f));
    rig.node->setPosition({200.0f, 50.0f, 0.0f});
    rig.collect();
    rig.scheduler->update(50);
    ASSERT_EQ(rig.node->getParticles().size(), 2u);
    // The first particle keeps the place where it was made although the node has moved by 100;
    // only the new one starts at 210.
    EXPECT_EQ(rig.node->getParticles()[0].position, core::vector2df(110.0f, 60.0f));
    EXPECT_EQ(rig.node->getParticles()[1].position, core::vector2df(210.0f, 60.0f));

    // Drawn in the ancestor's space.
    rig.f.content.driver->transforms.clear();
    rig.node->render(rig.f.content.driver.get());
    ASSERT_EQ(rig.f.content.driver->transforms.size(), 2u);
    // Just the scene's offset, because the positions already contain those of holder and node.
    EXPECT_EQ(rig.f.content.driver->transforms[0].getTranslation(), core::vector3df(1000.0f, 0.0f, 0.0f));

    // The remembered ancestor is dropped once the node leaves it: the node
    // moves out, the old ancestor goes away, and the screen is used again.
    auto outside = core::adopt(new CBaseNode(rig.ref(), nullptr, nullptr));
    // The name is set before any ancestor has it and is found later, once holder is named.
    rig.node->setGlobalParentName(core::NameId("holder"));
    holder->setName(core::NameId("holder"));
    EXPECT_EQ(rig.node->getEmitterPosition(), core::vector3df(200.0f, 50.0f, 0.0f));
    rig.node->setParent(outside.get());
    rig.scene->removeChild(holder.get());
    // From here on holder may be gone, so the node must not use the ancestor it found before.
    holder.reset();
    RenderList list;
    outside->collectRenderList(list);
    // outside lies at the origin, so the screen position has the same numbers as the one in
    // holder's space did.
    EXPECT_EQ(rig.node->getEmitterPosition(), core::vector3df(200.0f, 50.0f, 0.0f));
    // outside is destroyed before the rig, so the node goes back under the scene first.
    rig.node->setParent(rig.scene.get());
}

TEST(ParticleSystemNode, EmittersComeFromTheCacheOrTheirFile)
{
    SNodeRig rig("emitters");
    auto other = core::adopt(new CParticleSystemNode(rig.ref(), rig.scene.get(), nullptr));
    rig.node->setEmitterName(u"spark");
    other->setEmitterName(u"spark");
    // findEmitter gives the emitter kept by the collection. A node must work on a clone of it, or
    // two nodes would share one accumulator and one target array.
    CBaseEmitter* prototype = rig.collection->findEmitter("spark");
    ASSERT_NE(rig.node->getEmitter(), nullptr);
    ASSERT_NE(other->getEmitter(), nullptr);
    EXPECT_NE(rig.node->getEmitter(), prototype);
    EXPECT_NE(rig.node->getEmitter(), other->getEmitter());
    EXPECT_EQ(rig.node->getEmitter()->getParticles(), &rig.node->getParticles());
    EXPECT_EQ(rig.node->getColors().size(), 2u);
    EXPECT_EQ(rig.node->getEmitterName(), w("spark"));
    // Called directly, without the scheduler: 100 ms at 20 per second give 2 particles, and the
    // other node's emitter must not notice.
    rig.node->getEmitter()->update(100);
    EXPECT_EQ(rig.node->getParticles().size(), 2u);
    EXPECT_EQ(other->getParticles().size(), 0u);
    EXPECT_EQ(other->getEmitter()->getAccumulator(), 0.0f);
    other.reset();

    // From a file, named relative to the base directory of the moment.
    rig.node->setEmitterName(u"particles/smoke.xml");
    ASSERT_NE(rig.node->getEmitter(), nullptr);
    EXPECT_EQ(rig.node->getEmitter()->getName(), core::stringc("smoke"));
    EXPECT_EQ(rig.node->getEmitterName(), w("particles/smoke.xml"));
    // A file path is pushed, but its folder counts: seen from particles/ the same file is just
    // smoke.xml. The name is answered for the base directory at the time of the call.
    rig.f.content.manager->pushBaseDirectory(u"particles/scene.kscn");
    EXPECT_EQ(rig.node->getEmitterName(), w("smoke.xml"));
    rig.f.content.manager->popBaseDirectory();

    // A name that leads nowhere leaves the node without an emitter.
    testing::internal::CaptureStdout();
    rig.node->setEmitterName(u"particles/none.xml");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rig.node->getEmitter(), nullptr);
    // The name goes with the emitter: the string that failed isn't answered here.
    EXPECT_EQ(rig.node->getEmitterName(), w(""));
    rig.node->setEmitterName(u"");
    EXPECT_EQ(rig.node->getEmitter(), nullptr);
}

TEST(ParticleSystemNode, SavesChangedValuesAndLoadsThemBack)
{
    SNodeRig rig("save");
    auto defaults = core::adopt(new CPropertyContainer(rig.f.content.manager.get()));
    // A fresh node holds its defaults, and properties at their default are left out of the
    // container.
    rig.node->saveProperties(defaults.get());
    for (const char* key : {"EmitterName", "ParticleTexture", "AdditiveBlending", "Enabled", "EmitterEnabled",
                            "PregenTime", "Global", "GlobalParentName"})
        EXPECT_FALSE(defaults->contains(key)) << key;
    defaults.reset();

    rig.node->setTexture(rig.f.spark());
    rig.node->setEmitterName(u"spark");
    rig.node->setAdditiveBlending(true);
    rig.node->setEnabled(false);
    rig.node->setEmitterEnabled(false);
    rig.node->setPregenTime(600);
    rig.node->setGlobal(true);
    rig.node->setGlobalParentName(core::NameId("root"));
    auto saved = core::adopt(new CPropertyContainer(rig.f.content.manager.get()));
    rig.node->saveProperties(saved.get());
    EXPECT_EQ(saved->getStringW("EmitterName"), w("spark"));
    EXPECT_EQ(saved->getInt("PregenTime"), 600);
    EXPECT_EQ(saved->getString("GlobalParentName"), core::stringc("root"));

    auto loaded = core::adopt(new CParticleSystemNode(rig.ref(), rig.scene.get(), nullptr));
    loaded->loadProperties(saved.get());
    EXPECT_EQ(loaded->getTexture(), rig.f.spark());
    ASSERT_NE(loaded->getEmitter(), nullptr);
    EXPECT_EQ(loaded->getEmitterName(), w("spark"));
    EXPECT_TRUE(loaded->getAdditiveBlending());
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_FALSE(loaded->isEmitterEnabled());
    EXPECT_EQ(loaded->getPregenTime(), 600);
    EXPECT_EQ(loaded->getPregenTimeLeft(), 600);
    EXPECT_TRUE(loaded->isGlobal());
    EXPECT_EQ(loaded->getGlobalParentName(), core::NameId("root"));
    EXPECT_EQ(loaded->getEmitter()->getScheduler(), nullptr);
    saved.reset();

    // Values of another type read as false, 0 and no texture.
    auto wrong = core::adopt(new CPropertyContainer(rig.f.content.manager.get()));
    // The keys are known but the types are wrong. The earlier texture, flag and time must not
    // survive such a load.
    wrong->setString("ParticleTexture", "spark");
    wrong->setInt("Global", 1);
    wrong->setString("PregenTime", "300");
    loaded->loadProperties(wrong.get());
    EXPECT_EQ(loaded->getTexture(), nullptr);
    EXPECT_FALSE(loaded->isGlobal());
    EXPECT_EQ(loaded->getPregenTime(), 0);
    wrong.reset();

    // The same values through the descriptor list.
    EXPECT_TRUE(loaded->setPropertyByName("AtlasTexture", CPropertyDataAtlasTexture::create(rig.f.spark())));
    EXPECT_EQ(loaded->getTexture(), rig.f.spark());
    EXPECT_TRUE(loaded->setPropertyByName("EmitterName", CPropertyDataStringW::create(u"particles/smoke.xml")));
    EXPECT_EQ(loaded->getEmitter()->getName(), core::stringc("smoke"));
    EXPECT_TRUE(loaded->setPropertyByName("GlobalParentName", CPropertyDataString::create("holder")));
    EXPECT_EQ(loaded->getPropertyByName("GlobalParentName")->toString(), core::stringc("holder"));
    EXPECT_FALSE(loaded->hitTest({0.0f, 0.0f}));
    // The rig's destructor switches off just its own node, so this extra one is stopped by hand.
    loaded->setEnabled(false);
    loaded->setEmitterEnabled(false);
}

TEST(ParticleSystemNode, ReadsItsValuesFromSceneFileProperties)
{
    SNodeRig rig("scene-file");
    // The paths go up from scenes/ with "..", so they need that folder as base directory to
    // resolve.
    rig.f.data.write("scenes/node.xml", "<Properties>\n" + value("atlasTexture", "ParticleTexture", "../spark") +
                                            value("bool", "EmitterEnabled", "false") +
                                            value("stringw", "EmitterName", "../particles/smoke.xml") +
                                            value("int", "PregenTime", "400") + "</Properties>\n");
    auto file = core::adopt<io::IReadFile>(rig.f.content.fileSystem->createAndOpenFile(w("scenes/node.xml")));
    ASSERT_NE(file.get(), nullptr);
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    file.reset();
    ASSERT_TRUE(reader->read());
    auto properties = core::adopt(new CPropertyContainer(rig.f.content.manager.get()));
    // Names in a scene file are relative to the file.
    rig.f.content.manager->pushBaseDirectory(u"scenes/node.xml");
    EXPECT_TRUE(properties->load(reader.get()));
    rig.node->loadProperties(properties.get());
    // With the base still pushed the name is relative to scenes/; after the pop below the same
    // emitter reads as particles/smoke.xml.
    EXPECT_EQ(rig.node->getEmitterName(), w("../particles/smoke.xml"));
    rig.f.content.manager->popBaseDirectory();
    properties.reset();
    reader.reset();

    EXPECT_EQ(rig.node->getTexture(), rig.f.spark());
    ASSERT_NE(rig.node->getEmitter(), nullptr);
    EXPECT_EQ(rig.node->getEmitter()->getName(), core::stringc("smoke"));
    EXPECT_EQ(rig.node->getEmitterName(), w("particles/smoke.xml"));
    EXPECT_EQ(rig.node->getPregenTime(), 400);
    // The emitter was taken after its switch was read: it waits.
    rig.collect();
    EXPECT_EQ(rig.node->getEmitter()->getScheduler(), nullptr);
    // The 400 ms of pre-generation make no particles either, because the emitter is off.
    EXPECT_EQ(rig.node->getParticles().size(), 0u);
}

TEST(ParticleSystemNode, ClonesTakeTheirOwnEmitter)
{
    SNodeRig rig("clone");
    rig.node->setTexture(rig.f.spark());
    rig.node->setEmitterName(u"spark");
    rig.node->setAdditiveBlending(true);
    rig.node->setPregenTime(400);
    rig.node->setGlobal(true);
    rig.node->setGlobalParentName(core::NameId("root"));
    // This leaves 20 particles in the original, so the empty array of the clone shows that
    // particles aren't copied.
    rig.node->getEmitter()->update(1000);
    ASSERT_EQ(rig.node->getParticles().size(), 20u);

    auto copy = core::adopt<CBaseNode>(rig.node->clone());
    CParticleSystemNode* clone = nodeCast<CParticleSystemNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getTypeId(), 18);
    ASSERT_NE(clone->getEmitter(), nullptr);
    EXPECT_NE(clone->getEmitter(), rig.node->getEmitter());
    EXPECT_EQ(clone->getEmitter()->getParticles(), &clone->getParticles());
    EXPECT_EQ(clone->getParticles().size(), 0u);
    EXPECT_EQ(clone->getTexture(), rig.node->getTexture());
    EXPECT_TRUE(clone->getAdditiveBlending());
    // The pending time is taken along, so the clone has its own pre-generation still to run.
    EXPECT_EQ(clone->getPregenTimeLeft(), 400);
    EXPECT_TRUE(clone->isGlobal());
    EXPECT_EQ(clone->getGlobalParentName(), core::NameId("root"));
    EXPECT_EQ(clone->getColors().size(), 2u);
    copy.reset();

    // Scene files create the class by name.
    auto factory = core::adopt(new CNodeFactory());
    // The node type has to be registered with the factory before it can be created by its name.
    registerParticleSystemNodeType(factory.get());
    auto made = core::adopt<CBaseNode>(factory->createNode(u"ParticleSystemNode", rig.ref()));
    EXPECT_NE(nodeCast<CParticleSystemNode>(made.get()), nullptr);
}
} // namespace
} // namespace ketra::scene::test
