/*
 * Runs the engine's own content processors behind a content manager and checks what they make of
 * small XML, image and sound files. A request goes from the manager to the processor of its type,
 * which reads the file and may put further named objects in the cache. The tests then look at the
 * object handed out, at the cache and at the reference counts. Most of them use a fixture without
 * video driver or audio device, and those that need one build the managers by hand. Log output is
 * captured where silence or a certain message is part of the expected behaviour.
 */
#include "tests/content/ContentTestSupport.h"

#include <list>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundPack.h"
#include "engine/content/AtlasCollection.h"
#include "engine/content/FontBase.h"
#include "engine/audio/SoundProcessors.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/content/ContentServices.h"
#include "engine/audio/SoundProcessors.h"
#include "engine/core/EventSystem.h"
#include "engine/io/FileSystem.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/particles/ParticleCollection.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/io/WriteFile.h"
#include "engine/video/NullDriver.h"

using namespace ketra;
using namespace ketra::content;
using namespace ketra::content::test;

namespace
{
struct SProcessorsFixture
{
    // The video driver and the audio device are passed as null, so tests on this fixture see how
    // the processors behave without them. The file system is made first because both managers are
    // given it.
    SProcessorsFixture()
    {
        fileSystem = core::adopt(makeTestFileSystem());
        processors = core::adopt(new CContentProcessorsManager(nullptr, nullptr, fileSystem.get(), nullptr));
        manager = core::adopt(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    }
    // The cached objects are released first, while the processors and the file system they came
    // from still exist.
    ~SProcessorsFixture()
    {
        manager.reset();
        processors.reset();
        fileSystem.reset();
    }

    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<CContentProcessorsManager> processors;
    core::ref_ptr<CContentManager> manager;
};

// Returns one complete element. Joining several results gives a file with more than one top-level
// element, which the emitter tests use on purpose. Both arguments go into the XML unescaped, so
// they must not contain quotes or markup.
std::string emitterXml(const char* type, const char* name)
{
    return std::string("<ParticleEmitter Type=\"") + type + "\">\n  <Properties>\n    <string Name=\"Name\" Value=\"" +
           name + "\"/>\n  </Properties>\n</ParticleEmitter>\n";
}
} // namespace

TEST(ContentProcessorsManager, CreatesTheTenProcessorsInOrder)
{
    struct Row
    {
        u32 type;
        u32 mask;
        s32 priority;
    };
    // The rows follow the order in which the processors are created, because the loop compares
    // them by index. A mask of 0 means that the processor listens to no events.
    const Row rows[] = {
        {CT_IMAGE_TEXTURE, EC_SYSTEM, 1}, {CT_ATLAS_TEXTURE, EC_SYSTEM, 0},    {CT_ATLAS_COLLECTION, 0, 0},
        {CT_IMAGE, 0, 0},                 {CT_SCENE_NODE, 0, 0},               {CT_FONT, EC_SYSTEM, 0},
        {CT_PARTICLE_COLLECTION, 0, 0},   {CT_PARTICLE_EMITTER, 0, 0},         {CT_SOUND, EC_SYSTEM, 1},
        {CT_SOUND_PACK, 0, 0},
    };
    auto processors = core::adopt(new CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(processors->getProcessorCount(), 10u);
    for (u32 i = 0; i < 10; ++i)
    {
        IContentProcessor* processor = processors->getProcessorAt(i);
        EXPECT_EQ(processor->getType(), rows[i].type) << i;
        EXPECT_EQ(processor->getEventCategoryMask(), rows[i].mask) << i;
        EXPECT_EQ(processor->getPriority(), rows[i].priority) << i;
        EXPECT_EQ(processors->getProcessor(rows[i].type), processor);
        // The two lookups above added no reference, so the pointers they return are borrowed.
        EXPECT_EQ(processor->getReferenceCount(), 1);
    }
    EXPECT_EQ(processors->getProcessor(makeContentType("xxxx")), nullptr);
    // The manager's mask is the union of its processors' masks. EC_SYSTEM is the only bit that
    // occurs in the table.
    EXPECT_EQ(processors->getEventCategoryMask(), static_cast<u32>(EC_SYSTEM));

    // A second processor of a type is refused; the first stays.
    auto second = core::adopt(new CTestProcessor(CT_IMAGE_TEXTURE, 0));
    processors->registerProcessor(second.get());
    processors->registerProcessor(nullptr);
    EXPECT_EQ(processors->getProcessorCount(), 10u);
    // The test's reference is still the only one, so the refused processor was not retained. The
    // null passed above is ignored and does not change the count either.
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_NE(processors->getProcessor(CT_IMAGE_TEXTURE), second.get());
}

TEST(ContentProcessorsManager, PassesSystemEventsOnlyToProcessorsThatListen)
{
    auto processors = core::adopt(new CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr));
    // This processor keeps its mask without EC_SYSTEM, so the system event must pass it by.
    auto deaf = core::adopt(new CTestProcessor(makeContentType("deaf"), 0));
    auto listening = core::adopt(new CTestProcessor(makeContentType("lstn"), 0));
    listening->setEventCategoryMask(EC_SYSTEM);
    processors->registerProcessor(deaf.get());
    processors->registerProcessor(listening.get());

    s32 seen[2] = {0, 0};
    // Counts the events that reach the processor it is attached to. The counter lives in the test,
    // so it can still be read after the handler is gone.
    struct CCounter : IEventHandler
    {
        explicit CCounter(s32* counter) : count(counter) {}
        bool onEvent(CEvent*) override
        {
            ++*count;
            return true; // a taken event must not stop the others
        }
        s32* count;
    };
    auto deafCounter = core::adopt(new CCounter(&seen[0]));
    auto listeningCounter = core::adopt(new CCounter(&seen[1]));
    deaf->addPreHandler(deafCounter.get());
    listening->addPreHandler(listeningCounter.get());

    auto event = core::adopt(new CEventSystemAudioDriverReleased());
    // The answer is false although the listening processor's handler returns true: a handler
    // taking the event is not reported to the sender.
    EXPECT_FALSE(processors->routeEventDown(ERM_SELF_DOWN, event.get()));
    event.reset();
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);

    // The handlers come off before their references are dropped, so that no processor can be left
    // pointing at a handler that is gone.
    deaf->removePreHandler(deafCounter.get());
    listening->removePreHandler(listeningCounter.get());
    deafCounter.reset();
    listeningCounter.reset();
    deaf.reset();
}

TEST(ContentProcessors, EmitterFileCachesEveryNamedEmitterAndAnswersTheLast)
{
    CDataFolder data("emitters");
    // Three emitters in one file. The unknown type of C is passed over without spoiling the
    // others, which makes B the last one created and therefore the answer to the request.
    data.write("particles/fire.xml", emitterXml("PointEmitter", "A") + emitterXml("RectangleEmitter", "B") +
                                         emitterXml("NoSuchEmitter", "C"));
    SProcessorsFixture f;

    auto result = core::adopt(f.manager->getContent(CT_PARTICLE_EMITTER, w("particles/fire.xml"), false));
    ASSERT_NE(result, nullptr);
    scene::CBaseEmitter* emitter = dynamic_cast<scene::CBaseEmitter*>(result.get());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getName(), core::stringc("B"));
    EXPECT_EQ(emitter->getTypeName(), w("RectangleEmitter"));

    IContentObject* a = f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("A")));
    IContentObject* b = f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("B")));
    IContentObject* file = f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("particles/fire.xml")));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // B is filed twice, under its own name and under the name of the file, and both keys lead to
    // the same object.
    EXPECT_EQ(file, b);
    EXPECT_EQ(f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("C"))), nullptr);
    // Emitters are cloned from the cached prototype.
    EXPECT_NE(result, b);
    // A has one reference, for its single key. B has two, one for each key, and the clone handed
    // to the caller adds none to either.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 2);

    // An unknown type name creates nothing (names are case-sensitive).
    EXPECT_EQ(scene::CEmitterFactory().create(w("pointemitter"), SContentRef()), nullptr);
}

TEST(ContentProcessors, ParticleCollectionIsReadAnewAndCachesItsEmitters)
{
    CDataFolder data("collection");
    // Of the three emitters, the second repeats a name and the third has an empty one. The
    // collection ends up with 1 emitter.
    data.write("particles/all.xml", "<ParticleCollection>\n" + emitterXml("PointEmitter", "spark") +
                                        emitterXml("PointEmitter", "spark") + emitterXml("PointEmitter", "") +
                                        "</ParticleCollection>\n");
    SProcessorsFixture f;

    auto first = core::adopt(f.manager->getContent(CT_PARTICLE_COLLECTION, w("particles/all.xml"), false));
    // This load reads the file again and makes a "spark" of its own, but that key is already taken
    // in the cache.
    auto second = core::adopt(f.manager->getContent(CT_PARTICLE_COLLECTION, w("particles/all.xml"), false));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getReferenceCount(), 1);
    scene::CParticleCollection* collection = dynamic_cast<scene::CParticleCollection*>(first.get());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->getEmitterCount(), 1u);
    // The emitter is cached under its bare name and its own type, apart from the collection, which
    // is not cached itself.
    IContentObject* spark = f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("spark")));
    ASSERT_NE(spark, nullptr);
    // The first load's emitter stays the one found by name.
    EXPECT_EQ(spark, collection->findEmitter("spark"));
}

TEST(ContentProcessors, SoundPackIsSharedAndNamesItsSoundsFromItsFolder)
{
    CDataFolder data("pack");
    // The sound names are relative to the folder of the pack: "ui/click.ogg" becomes
    // sounds/ui/click.ogg, and "../music/theme.ogg" leaves the folder and becomes music/theme.ogg.
    // Neither file is written, so loading a pack does not depend on its sounds being there.
    data.write("sounds/SoundPack.xml", "<SoundPack>\n"
                                       "  <SoundCue Name=\"Click\">\n"
                                       "    <Sound Filename=\"ui/click.ogg\"/>\n"
                                       "    <Sound Filename=\"../music/theme.ogg\"/>\n"
                                       "  </SoundCue>\n"
                                       "  <SoundCue Name=\"Empty\"/>\n"
                                       "</SoundPack>\n");
    SProcessorsFixture f;

    auto first = core::adopt<IContentObject>(f.manager->getContent(CT_SOUND_PACK, w("sounds/SoundPack.xml"), false));
    auto second = core::adopt<IContentObject>(f.manager->getContent(CT_SOUND_PACK, w("sounds/SoundPack.xml"), false));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get(), second.get());
    audio::CSoundPack* pack = dynamic_cast<audio::CSoundPack*>(first.get());
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->getCueCount(), 2u);
    EXPECT_EQ(pack->getCue(0).name.getText(), core::stringc("Click"));
    ASSERT_EQ(pack->getCue(0).soundFiles.size(), 2u);
    EXPECT_EQ(pack->getCue(0).soundFiles[0], w("sounds/ui/click.ogg"));
    EXPECT_EQ(pack->getCue(0).soundFiles[1], w("music/theme.ogg"));
    // A cue without sounds is kept, with an empty list.
    EXPECT_EQ(pack->getCue(1).soundFiles.size(), 0u);
    // The base directory of the pack is gone again.
    EXPECT_EQ(f.manager->popBaseDirectory(), w(""));
    // From here on the cache alone keeps the pack alive, and the raw pointer stays usable only
    // because nothing empties the cache before the last save.
    first.reset();
    second.reset();

    // Saving a pack answers true and leaves an empty file.
    EXPECT_TRUE(f.manager->saveContent(CT_SOUND_PACK, pack, w("out.xml"), nullptr));
    EXPECT_TRUE(data.exists("out.xml"));
    // The type argument selects the processor, whatever the object is. The one for emitters
    // answers false here.
    EXPECT_FALSE(f.manager->saveContent(CT_PARTICLE_EMITTER, pack, w("out2.xml"), nullptr));
}

// The Null driver makes no device textures: an image it made none of is not
// decoded again when it is asked for again (here the file has been spoiled
// meanwhile, and the second request reads nothing of it), so a data set
// played without a screen does not decode every atlas image for each
// collection and scene that names it.
TEST(ContentProcessors, AnImageTheDriverMadeNoTextureOfIsNotDecodedAgain)
{
    CDataFolder data("untextured_images");
    // The empty file makes sure that the images folder exists before the encoder opens the real
    // file in it.
    data.write("images/c.png", "");
    auto fileSystem = core::adopt(makeTestFileSystem());
    {
        auto image = core::adopt(new video::CImageBuffer(SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(4, 4)));
        // The write file is held only inside this block, so it is released before the manager
        // opens the image for reading.
        auto file = core::adopt<io::IWriteFile>(fileSystem->createAndWriteFile(w("images/c.png")));
        ASSERT_NE(file.get(), nullptr);
        ASSERT_TRUE(getImageCodecManager()->writeImageFile(image.get(), file.get()));
    }
    auto driver = core::adopt(video::createNullDriver(SKetraCreationParameters(), nullptr));
    ASSERT_NE(driver, nullptr);
    auto processors = core::adopt(new CContentProcessorsManager(driver.get(), nullptr, fileSystem.get(), nullptr));
    auto manager = core::adopt(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    // The image itself is readable, so null here means only that the driver made no texture of it.
    EXPECT_EQ(core::adopt<IContentObject>(manager->getContent(CT_IMAGE_TEXTURE, w("images/c.png"), false)).get(),
              nullptr);

    // Unused content goes between the requests, as between two steps of a
    // loading scene.
    manager->releaseUnused();
    // Text that cannot be decoded replaces the image. A second attempt to decode it would log
    // "Can't load image", so the absence of that message shows that no attempt was made.
    data.write("images/c.png", "not an image");
    testing::internal::CaptureStdout();
    auto again = core::adopt<IContentObject>(manager->getContent(CT_IMAGE_TEXTURE, w("images/c.png"), false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(again.get(), nullptr);
    EXPECT_EQ(out.find("Can't load image"), std::string::npos) << out;
}

TEST(ContentProcessors, MissingSubsystemsAndBrokenFilesGiveNull)
{
    struct Case
    {
        u32 type;
        const char* file;
        const char* text;
        const char* logged; // expected in the one log line, or null for none
    };
    // Where the last column is null, the request must fail without any output. The sound and image
    // files do exist, so their failures come from unusable contents or from a subsystem the
    // fixture lacks, and not from a missing file.
    const Case cases[] = {
        {CT_SCENE_NODE, "scenes/a.kscn", "<SceneNode Type=\"NoSuchNode\"/>", "scenes/a.kscn"},
        {CT_SCENE_NODE, "scenes/b.kscn", "<SceneNode/>", "scenes/b.kscn"},
        {CT_FONT, "fonts/a.kfnt", "<Font Type=\"Outline\"/>", nullptr},
        {CT_ATLAS_TEXTURE, "images/a.png", "png", "Can't load image: images/a.png"},
        {CT_IMAGE, "images/b.png", "not an image", "Can't load image: images/b.png"},
        {CT_IMAGE_TEXTURE, "images/c.png", "not an image", "Can't load image: images/c.png"},
        {CT_SOUND, "sounds/a.ogg", "ogg", nullptr},
        {CT_PARTICLE_EMITTER, "particles/none.xml", "<Nothing/>", nullptr},
        {CT_PARTICLE_EMITTER, "particles/empty.xml", "", nullptr},
    };
    CDataFolder data("missing");
    for (const Case& c : cases)
        data.write(c.file, c.text);
    SProcessorsFixture f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Capturing anew for each case ties the output to the one request that caused it.
        testing::internal::CaptureStdout();
        auto object = core::adopt<IContentObject>(f.manager->getContent(c.type, w(c.file), false));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(object.get(), nullptr);
        object.reset();
        if (c.logged)
        {
            // The image codecs may add lines of their own.
            EXPECT_NE(out.find(c.logged), std::string::npos) << out;
            // For the remaining types the log must hold exactly one line, counted by its line
            // breaks.
            if (c.type != CT_IMAGE && c.type != CT_IMAGE_TEXTURE && c.type != CT_ATLAS_TEXTURE)
            {
                EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            }
        }
        else
            EXPECT_EQ(out, "");
    }
}

TEST(ContentProcessors, ImagesAreWrittenAndReadThroughTheCodecs)
{
    CDataFolder data("images");
    SProcessorsFixture f;
    // This image is named "made" and was not put in the cache, and it is released after saving, so
    // the later request for "out.png" has to read the file.
    auto image = core::adopt(new video::CImageBuffer(SContentRef(f.manager.get(), w("made")), video::ECF_A8R8G8B8,
                                                     core::dimension2di(3, 2)));
    // In a 3 by 2 image, (2, 1) is the last pixel, so swapped dimensions or a lost row would show.
    // The three colour channels differ, so exchanged channels would show too. PNG is lossless,
    // which allows an exact comparison.
    image->setPixel(2, 1, video::SColor(255, 10, 20, 30));
    EXPECT_TRUE(f.manager->saveContent(CT_IMAGE, image.get(), w("out.png"), nullptr));
    image.reset();

    auto read = core::adopt<video::CImageBuffer>(f.manager->createContent<video::CImageBuffer>(w("out.png")));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(read->getDimension(), core::dimension2di(3, 2));
    EXPECT_EQ(read->getPixel(2, 1).color, video::SColor(255, 10, 20, 30).color);
    // Shared: the cache hands out the same image.
    auto again = core::adopt<video::CImageBuffer>(f.manager->createContent<video::CImageBuffer>(w("out.png")));
    EXPECT_EQ(again.get(), read.get());
}

TEST(ContentProcessors, PicturesOfAnEarlierManagerAreSharedUntilTheFileChanges)
{
    CDataFolder data("kept_pictures");
    const video::SColor blue(255, 0, 0, 255);
    const video::SColor green(255, 0, 255, 0);
    // Each manager stands for a game started anew in the same program; all
    // stay until the end.
    std::list<SProcessorsFixture> games;
    // Saves through a manager of its own, so none of the managers that later load the picture has
    // handled it before.
    const auto writePicture = [&](video::SColor colour) {
        SProcessorsFixture& f = games.emplace_back();
        auto image = core::adopt(new video::CImageBuffer(SContentRef(f.manager.get(), w("made")), video::ECF_A8R8G8B8,
                                                         core::dimension2di(3, 2)));
        image->fill(colour);
        EXPECT_TRUE(f.manager->saveContent(CT_IMAGE, image.get(), w("k.png"), nullptr));
    };
    // Each call starts with an empty cache, so anything shared between two results must come from
    // outside the managers. The log text is passed on only when the caller asks for it.
    const auto loadInANewManager = [&](const char* file, std::string* said = nullptr) {
        SProcessorsFixture& f = games.emplace_back();
        testing::internal::CaptureStdout();
        auto image = core::adopt(f.manager->createContent<video::CImageBuffer>(w(file)));
        const std::string out = testing::internal::GetCapturedStdout();
        if (said)
            *said = out;
        return image;
    };
    // The image is viewed as const, so that asking for the address of its pixels is a read and not
    // a write.
    const auto pixelsOf = [](const core::ref_ptr<video::CImageBuffer>& image) {
        return static_cast<const video::CImageBuffer&>(*image).getData();
    };

    writePicture(blue);
    const auto first = loadInANewManager("k.png");
    const auto second = loadInANewManager("k.png");
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(second.get(), nullptr);
    // Two image objects over the same pixel memory: the second manager made its own object but did
    // not decode the file again.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(pixelsOf(first), pixelsOf(second)) << "the second manager decoded the file again";
    // Writing to a shared picture must give the writer its own copy. The first image stays blue,
    // and so does the one a further manager loads, which shows that the kept pixels were not
    // touched.
    second->setPixel(2, 1, green);
    EXPECT_EQ(first->getPixel(2, 1).color, blue.color);
    EXPECT_EQ(loadInANewManager("k.png")->getPixel(2, 1).color, blue.color);

    // The new picture has the same name and dimensions and differs only in colour, so neither of
    // those is enough to decide that the kept pixels are still good.
    writePicture(green);
    const auto changed = loadInANewManager("k.png");
    ASSERT_NE(changed.get(), nullptr);
    EXPECT_EQ(changed->getPixel(0, 0).color, green.color);

    data.write("bad.png", "not an image");
    std::string said[2];
    for (std::string& out : said)
        EXPECT_EQ(loadInANewManager("bad.png", &out).get(), nullptr);
    EXPECT_NE(said[0].find("Can't load image: bad.png"), std::string::npos) << said[0];
    // The second failure must be reported like the first, in a manager that knows nothing of the
    // earlier attempt.
    EXPECT_EQ(said[1], said[0]);
}

TEST(ContentProcessors, LoadedObjectThatFindsItsKeyTakenGoesToTheCaller)
{
    // The first emitter takes the file's own name in the cache, so the
    // processor's result cannot be cached under it: the caller receives the
    // result itself and owns its only reference.
    CDataFolder data("taken");
    // While the file is read, the first emitter is cached as "fx.xml" and the second as "B". The
    // processor then answers B, but the key "fx.xml" is no longer free for it.
    data.write("fx.xml", emitterXml("PointEmitter", "fx.xml") + emitterXml("PointEmitter", "B"));
    SProcessorsFixture f;

    auto result = core::adopt(f.manager->getContent(CT_PARTICLE_EMITTER, w("fx.xml"), false));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(dynamic_cast<scene::CBaseEmitter*>(result.get())->getName(), core::stringc("B"));
    IContentObject* b = f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("B")));
    // The caller gets the cached B itself here, not a clone of it as when the file's key is free.
    EXPECT_EQ(result, b);
    EXPECT_EQ(result->getReferenceCount(), 2); // the cache's under "B" and the caller's
    IContentObject* first = f.manager->findCached(CT_PARTICLE_EMITTER, SContentRef(nullptr, w("fx.xml")));
    ASSERT_NE(first, nullptr);
    // The emitter that took the key first keeps it.
    EXPECT_NE(first, result);
}

TEST(ContentProcessors, FontsAreSharedAndAtlasCollectionsReadAnew)
{
    CDataFolder data("fonts");
    data.write("fonts/a.kfnt", "<Font Type=\"Bitmap\">\n  <c c=\"A\" r=\"0 0 10 20\" i=\"0\"/>\n</Font>\n");
    // The image is missing on purpose: its name turns up in the log and shows which path was
    // tried.
    data.write("atlas/a.xml", "<AtlasTextureCollection>\n  <a f=\"missing.png\"/>\n</AtlasTextureCollection>\n");
    SProcessorsFixture f;

    auto first = core::adopt(f.manager->createContent<scene::CFontBase>(w("fonts/a.kfnt")));
    auto second = core::adopt(f.manager->createContent<scene::CFontBase>(w("fonts/a.kfnt")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // One reference for the cache and one for each of the two holders.
    EXPECT_EQ(first->getReferenceCount(), 3);

    testing::internal::CaptureStdout();
    auto one = core::adopt(f.manager->createContent<scene::CAtlasTextureCollection>(w("atlas/a.xml")));
    auto two = core::adopt(f.manager->createContent<scene::CAtlasTextureCollection>(w("atlas/a.xml")));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->getReferenceCount(), 1);
    // Its image names resolve against the collection file.
    ASSERT_EQ(one->getImageFileNames().size(), 1u);
    EXPECT_NE(out.find("atlas/missing.png"), std::string::npos) << out;
    EXPECT_EQ(f.manager->popBaseDirectory(), w(""));
}

TEST(ContentProcessors, TypedRequestHoldsTheObjectOfTheAskedClassOrNothing)
{
    CDataFolder data("typed");
    data.write("fonts/a.kfnt", "<Font Type=\"Bitmap\">\n  <c c=\"A\" r=\"0 0 10 20\" i=\"0\"/>\n</Font>\n");
    SProcessorsFixture f;

    // loadContent returns a holder that already owns its reference, whereas createContent returns
    // a bare pointer that has to be adopted.
    const auto font = f.manager->loadContent<scene::CFontBase>(w("fonts/a.kfnt"));
    ASSERT_NE(font.get(), nullptr);
    EXPECT_EQ(font->getReferenceCount(), 2); // the cache's and the holder's

    // A class other than the object's, or no file: nothing, and no
    // reference left behind.
    EXPECT_EQ(f.manager->loadContent<video::CImageBuffer>(CT_FONT, w("fonts/a.kfnt"), false).get(), nullptr);
    EXPECT_EQ(font->getReferenceCount(), 2);
    EXPECT_EQ(f.manager->loadContent<scene::CFontBase>(w("fonts/none.kfnt")).get(), nullptr);
    EXPECT_EQ(f.manager->loadContent(CT_FONT, w("fonts/a.kfnt"), false).get(), font.get());
}

TEST(ContentProcessors, SceneTreesAreClonedFromTheCachedPrototype)
{
    CDataFolder data("scenes");
    // The file names a game class and an engine class for its root. The child checks that cloning
    // copies the whole tree and not just the root.
    data.write("scenes/Main.kscn", "<SceneNode ClassOverride=\"GFarmNode\" Type=\"SceneNode\">\n"
                                   "  <SceneNode Type=\"BaseNode\"/>\n"
                                   "</SceneNode>\n");
    SProcessorsFixture f;

    auto first = core::adopt(f.manager->createContent<scene::CBaseNode>(w("scenes/Main.kscn")));
    auto second = core::adopt(f.manager->createContent<scene::CBaseNode>(w("scenes/Main.kscn")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The game's class is not registered: the engine class stands in.
    EXPECT_NE(dynamic_cast<scene::CSceneNode*>(first.get()), nullptr);
    EXPECT_EQ(first->getChildCount(), 1u);
    EXPECT_EQ(second->getChildCount(), 1u);
    // The clone belongs to its caller alone, yet it keeps the name of the file it was made from.
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(first->getContentName(), w("scenes/Main.kscn"));
    IContentObject* prototype = f.manager->findCached(CT_SCENE_NODE, SContentRef(nullptr, w("scenes/Main.kscn")));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->getReferenceCount(), 1);

    // Written back and read again, the tree keeps its shape.
    EXPECT_TRUE(f.manager->saveContent(CT_SCENE_NODE, first.get(), w("scenes/Copy.kscn"), nullptr));
    auto copy = core::adopt(f.manager->createContent<scene::CBaseNode>(w("scenes/Copy.kscn")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildCount(), 1u);

    // Both clones are still held here, but they hold no reference to the prototype. Only the cache
    // owned it, so it goes.
    f.manager->releaseUnused();
    EXPECT_EQ(f.manager->findCached(CT_SCENE_NODE, SContentRef(nullptr, w("scenes/Main.kscn"))), nullptr);
}

TEST(ContentProcessors, SoundProcessorFollowsTheAudioDevice)
{
    CDataFolder data("sounds");
    data.write("sounds/a.ogg", "ogg");
    SKetraAudioParameters parameters;
    auto first = core::adopt(new audio::CNullAudioDevice(parameters, nullptr, nullptr));
    auto processors = core::adopt(new CContentProcessorsManager(nullptr, first.get(), nullptr, nullptr));
    CSoundProcessor* sounds = static_cast<CSoundProcessor*>(processors->getProcessor(CT_SOUND));
    EXPECT_EQ(sounds->getAudioDevice(), first.get());
    EXPECT_EQ(first->getReferenceCount(), 3); // the creator's, the manager's and the processor's

    auto released = core::adopt(new CEventSystemAudioDriverReleased());
    // Both the manager and the sound processor must let go of the device on this event, which
    // takes the count from 3 back to the creator's 1.
    processors->sendEvent(ERM_SELF_DOWN, released.get());
    released.reset();
    EXPECT_EQ(sounds->getAudioDevice(), nullptr);
    EXPECT_EQ(processors->getAudioDevice(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1);

    auto second = core::adopt(new audio::CNullAudioDevice(parameters, nullptr, nullptr));
    // The new device travels inside the event, and the manager and the sound processor both take
    // it from there. The event is dropped straight after sending, so it cannot affect the
    // reference count checked at the end.
    auto created = core::adopt(new CEventSystemAudioDriverCreated(second.get()));
    processors->sendEvent(ERM_SELF_DOWN, created.get());
    created.reset();
    EXPECT_EQ(sounds->getAudioDevice(), second.get());
    EXPECT_EQ(processors->getAudioDevice(), second.get());

    // The null device makes no sounds.
    auto fileSystem = core::adopt(makeTestFileSystem());
    auto manager = core::adopt(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    // The file exists and a device is set, so the null comes from the device, which creates no
    // sound.
    EXPECT_EQ(manager->getContent(CT_SOUND, w("sounds/a.ogg"), false), nullptr);

    // The processors hold references to the second device. They must be gone before the count, and
    // the content manager that uses them goes first.
    manager.reset();
    processors.reset();
    EXPECT_EQ(second->getReferenceCount(), 1);
}
