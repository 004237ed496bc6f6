/*
 * Tests the loading of emitters from XML through the content manager: which elements a collection
 * keeps, what lands in the cache by name, and what broken input leaves behind. Each test builds
 * its own SParticleContent, writes a file into its data folder and fetches it as content.
 * loadCollection hands the caller a reference to adopt, while cached looks an emitter up without
 * taking one, so the reference counts checked here stay exact. kCollection is the input shared by
 * several of the tests.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/particles/ParticleCollection.h"
#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"
#include "tests/particles/ParticleTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// Null means either that the cache has no such entry or that the entry is no CBaseEmitter. The
// pointer is borrowed: the reference counts below don't grow with a lookup, so callers must not
// adopt or drop it.
CBaseEmitter* cached(SParticleContent& f, const char* name)
{
    return dynamic_cast<CBaseEmitter*>(
        f.content.manager->findCached(content::CT_PARTICLE_EMITTER, content::SContentRef(nullptr, w(name))));
}

// The collection with a reference for the caller, or null.
CParticleCollection* loadCollection(SParticleContent& f, const char* file)
{
    // The adopted reference is let go on return if the object is of another type. It is released
    // to the caller after the cast has worked, which keeps the count balanced on both paths.
    auto object = core::adopt(f.content.manager->getContent(content::CT_PARTICLE_COLLECTION, w(file), false));
    CParticleCollection* collection = dynamic_cast<CParticleCollection*>(object.get());
    if (collection)
        (void)object.release();
    return collection;
}

// The second "rect" carries another XRange, so a test can tell which of the two was kept. In
// "spark", AccelXRange is a key the emitter doesn't read, PPSRange has the type float in place of
// vector2d, and Unknown matches nothing; the values next to them must still be read.
const std::string kCollection =
    "<ParticleCollection>\n" +
    emitterElement("RectangleEmitter", value("string", "Name", "rect") + value("vector2d", "XRange", "90;100")) +
    emitterElement("rectangleemitter", value("string", "Name", "lower")) +
    emitterElement("PointEmitter",
                   value("string", "Name", "spark") + value("string", "ColorsRange", "ff0000ff;") +
                       value("vector2d", "AccelXRange", "5;5") + value("vector2d", "AccelerationYRange", "-3;4") +
                       value("color", "ColorEnd", "00ff0000") + value("float", "ScaleVariation", "0.5") +
                       value("float", "PPSRange", "12") + value("vector2d", "LifeTimeRange", "100;200") +
                       value("vector2d", "RadiusRange", "1;2") + value("int", "Unknown", "7")) +
    emitterElement("RectangleEmitter", value("string", "Name", "rect") + value("vector2d", "XRange", "1;2")) +
    emitterElement("PointEmitter", value("vector2d", "PPSRange", "1;1")) +
    emitterElement("PointEmitter", value("string", "Name", "")) +
    "<ParticleEmitter Type=\"PointEmitter\"/>\n" +
    emitterElement("PointEmitter", value("string", "Name", "after")) + "</ParticleCollection>\n" +
    emitterElement("PointEmitter", value("string", "Name", "outside"));

TEST(ParticleCollection, ReadsNamedEmittersIntoTheCache)
{
    SParticleContent f("collection");
    f.data.write("scenes/ParticleCollection.xml", kCollection);
    auto collection = core::adopt(loadCollection(f, "scenes/ParticleCollection.xml"));
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->getContentType(), content::CT_PARTICLE_COLLECTION);
    EXPECT_EQ(collection->cloneContent(), nullptr);

    // "rect", "spark" and "after": the lower-case type, the repeated name,
    // the emitters without a name and the one after the root are not kept.
    EXPECT_EQ(collection->getEmitterCount(), 3u);
    for (const char* name : {"lower", "outside", ""})
        EXPECT_EQ(cached(f, name), nullptr) << name;

    CRectangleEmitter* rect = reflectCast<CRectangleEmitter>(cached(f, "rect"));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect, collection->findEmitter("rect"));
    // 90;100 comes from the first "rect"; 1;2 would mean that the later one had replaced it.
    EXPECT_EQ(rect->getXRange(), core::vector2df(90.0f, 100.0f));
    // Held by the cache and by the collection.
    EXPECT_EQ(rect->getReferenceCount(), 2);

    CPointEmitter* spark = reflectCast<CPointEmitter>(cached(f, "spark"));
    ASSERT_NE(spark, nullptr);
    // The text "ff0000ff;" ends in a separator, so it splits into two entries, and the empty
    // second one reads as colour 0.
    ASSERT_EQ(spark->getColorsRange().size(), 2u);
    EXPECT_EQ(spark->getColorsRange()[0], video::SColor(0xFF0000FFu));
    EXPECT_EQ(spark->getColorsRange()[1], video::SColor(0u));
    // AccelXRange left the X range at zero, while the full key AccelerationYRange was taken.
    EXPECT_EQ(spark->getStartValues().accelerationXRange, core::vector2df(0.0f, 0.0f));
    EXPECT_EQ(spark->getStartValues().accelerationYRange, core::vector2df(-3.0f, 4.0f));
    EXPECT_EQ(spark->getStartValues().colorEnd, video::SColor(0x00FF0000u));
    EXPECT_EQ(spark->getStartValues().colorStart, video::SColor(0xFFFFFFFFu));
    EXPECT_EQ(spark->getStartValues().scaleVariation, 0.5f);
    // A float under the name PPSRange is not converted to a range; the rate stays at zero.
    EXPECT_EQ(spark->getPPSRange(), core::vector2df(0.0f, 0.0f));
    EXPECT_EQ(spark->getLifeTimeRange(), core::vector2df(100.0f, 200.0f));
    EXPECT_EQ(spark->getRadiusRange(), core::vector2df(1.0f, 2.0f));
    EXPECT_NE(cached(f, "after"), nullptr);

    // rect holds no reference of its own, so it may be read after this only because the cache
    // still keeps the emitter.
    collection.reset();
    // The cache keeps its own reference.
    EXPECT_EQ(rect->getReferenceCount(), 1);
}

TEST(ParticleCollection, WithoutCachingOrManagerNothingIsFoundByName)
{
    SParticleContent f("uncached");
    f.data.write("fx.xml", kCollection);
    f.content.manager->setCaching(false);
    auto collection = core::adopt<CParticleCollection>(loadCollection(f, "fx.xml"));
    ASSERT_NE(collection.get(), nullptr);
    EXPECT_EQ(collection->getEmitterCount(), 3u);
    EXPECT_NE(collection->findEmitter("spark"), nullptr);
    // Caching is on again before the lookup, so the miss shows that the load stored nothing.
    f.content.manager->setCaching(true);
    EXPECT_EQ(cached(f, "spark"), nullptr);
    EXPECT_TRUE(collection->removeEmitter("spark"));
    EXPECT_FALSE(collection->removeEmitter("spark"));
    collection.reset();

    // A collection that belongs to no content manager reads nothing.
    auto file = core::adopt<io::IReadFile>(f.content.fileSystem->createAndOpenFile(w("fx.xml")));
    ASSERT_NE(file.get(), nullptr);
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    // The reader has to go on without the caller's reference to the file.
    file.reset();
    auto loose = core::adopt(new CParticleCollection(content::SContentRef()));
    EXPECT_FALSE(loose->load(reader.get()));
    EXPECT_EQ(loose->getEmitterCount(), 0u);
}

TEST(ParticleCollection, EmitterFileGivesItsEmitter)
{
    SParticleContent f("emitter-file");
    f.data.write("particles/smoke.xml",
                 emitterElement("RectangleEmitter", value("string", "Name", "smoke") + value("vector2d", "YRange", "4;8")));
    auto object = core::adopt<content::IContentObject>(
        f.content.manager->getContent(content::CT_PARTICLE_EMITTER, w("particles/smoke.xml"), false));
    CRectangleEmitter* smoke = reflectCast<CRectangleEmitter>(dynamic_cast<CBaseEmitter*>(object.get()));
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getYRange(), core::vector2df(4.0f, 8.0f));
    // The content name is the path the emitter was loaded from, separate from the Name property
    // that serves as a second cache key.
    EXPECT_EQ(smoke->getContentName(), w("particles/smoke.xml"));
    // The file's emitter is also cached under its Name.
    EXPECT_NE(cached(f, "smoke"), nullptr);
}

TEST(ParticleCollection, SavingIsRefusedWithAWarning)
{
    SParticleContent f("save");
    f.data.write("fx.xml", kCollection);
    auto collection = core::adopt<CParticleCollection>(loadCollection(f, "fx.xml"));
    ASSERT_NE(collection.get(), nullptr);
    // Both content types refuse with the same text, so an emitter is also reported as a particle
    // collection.
    for (u32 type : {content::CT_PARTICLE_COLLECTION, content::CT_PARTICLE_EMITTER})
    {
        testing::internal::CaptureStdout();
        content::IContentObject* object = type == content::CT_PARTICLE_COLLECTION
                                              ? static_cast<content::IContentObject*>(collection.get())
                                              : cached(f, "rect");
        EXPECT_FALSE(f.content.manager->saveContent(type, object, w("out.xml"), nullptr));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("WRN: Particle collection can't be saved: out.xml"), std::string::npos) << out;
    }
}

TEST(ParticleCollection, BrokenFilesGiveNothingOrWhatWasRead)
{
    struct Case
    {
        const char* text;
        u32 kept; // emitters the collection holds
    };
    // Emitters count even when their element is cut off: "cut" has its Name before the text stops
    // inside PPSRange. "twice" gets its name from the second Properties block after an empty first
    // one. "bare" has no collection around it, and its 1e39 lies beyond the float range, which
    // ends near 3.4e38.
    const Case cases[] = {
        {"", 0},
        {"not xml at all \x01\x02\xff", 0},
        {"<ParticleCollection><ParticleEmitter Type=\"PointEmitter\"><Properties>"
         "<string Name=\"Name\" Value=\"cut\"/><vector2d Name=\"PPSRange\" Value=\"1;",
         1},
        {"<ParticleCollection><ParticleEmitter Type=\"PointEmitter\"><Properties/>"
         "<Properties><string Name=\"Name\" Value=\"twice\"/></Properties></ParticleEmitter>",
         1},
        {"<ParticleEmitter Type=\"PointEmitter\"><Properties><string Name=\"Name\" Value=\"bare\"/>"
         "<vector2d Name=\"LifeTimeRange\" Value=\"1e39;-1e39\"/><vector2d Name=\"PPSRange\" Value=\"1e30;1e30\"/>"
         "</Properties></ParticleEmitter>",
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SParticleContent f("broken");
        f.data.write("fx.xml", c.text);
        auto collection = core::adopt<CParticleCollection>(loadCollection(f, "fx.xml"));
        ASSERT_NE(collection.get(), nullptr);
        EXPECT_EQ(collection->getEmitterCount(), c.kept);
        // Whatever was read runs without harm.
        for (const char* name : {"cut", "twice", "bare"})
            if (CBaseEmitter* emitter = collection->findEmitter(name))
            {
                SEmitterRig rig(dynamic_cast<CBaseEmitter*>(emitter->cloneContent()));
                ASSERT_NE(rig.emitter.get(), nullptr);
                rig.emitter->update(1000);
                stepParticles(rig.particles, 1000, rig.emitter->getColorsRange());
            }
        collection.reset();
        // A load that broke off must not leave its base directory pushed for the next one.
        EXPECT_EQ(f.content.manager->popBaseDirectory(), w(""));
    }
}
} // namespace
} // namespace ketra::scene::test
