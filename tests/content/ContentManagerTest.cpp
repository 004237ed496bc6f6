/*
 * Runs a content manager over a small folder of files and checks which object a request hands out,
 * how many references it carries and what stays cached afterwards. A test typically writes its
 * files, builds the fixture, asks for content by type and name, and then compares reference
 * counts, load counts, cache lookups and captured log text. The test processors record their loads
 * and events, and a static counter of living objects is expected to be back at zero when the
 * fixture is destroyed. References that a test holds therefore have to go before its fixture does.
 */
#include "tests/content/ContentTestSupport.h"

#include "engine/core/RefPtr.h"
#include "engine/core/Sound.h"
#include "engine/audio/SoundProcessors.h"
#include "engine/core/Logger.h"
#include "engine/core/EventSystem.h"
#include "engine/io/FileSystem.h"

using namespace ketra;
using namespace ketra::content;
using namespace ketra::content::test;

namespace
{
// A manager over the working folder with test processors for the scene,
// font, atlas-collection and image types (cloned, shared, not cacheable,
// shared).
struct SManagerFixture
{
    SManagerFixture()
    {
        fileSystem = core::adopt(makeTestFileSystem());
        processors = core::adopt(new CTestProcessorsManager());
        scenes = add(CT_SCENE_NODE, CONTENT_CLONED);
        fonts = add(CT_FONT, CONTENT_SHARED);
        collections = add(CT_ATLAS_COLLECTION, CONTENT_NOT_CACHEABLE);
        images = add(CT_IMAGE, CONTENT_SHARED);
        // Priority 1 puts the textures behind the other types, which stay at the default 0. The
        // test of system events relies on this difference.
        textures = add(CT_IMAGE_TEXTURE, CONTENT_SHARED, 1);
        manager = core::adopt(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    }
    // The manager goes first, so that its cache gives up its objects before they are counted.
    // Locals declared after the fixture are destroyed before it, so a nonzero count here means
    // that a reference was leaked during the test.
    ~SManagerFixture()
    {
        manager.reset();
        processors.reset();
        fileSystem.reset();
        EXPECT_EQ(CTestContent::s_alive, 0);
    }

    // The returned pointer is borrowed. The local holder drops its reference on return, and the
    // processor lives on only through the one taken at registration, so the pointer is good until
    // the destructor resets the processors.
    CTestProcessor* add(u32 type, u32 flags, s32 priority = 0)
    {
        auto processor = core::adopt(new CTestProcessor(type, flags, priority));
        processors->registerProcessor(processor.get());
        return processor.get(); // the manager holds it
    }

    // A non-null result carries a reference that belongs to the caller, which is why the tests
    // wrap it in core::adopt. The cast is unchecked and holds because the types requested with
    // success here are served by test processors or were put in the cache as test content.
    CTestContent* get(u32 type, const char* name, bool resolve = false)
    {
        return static_cast<CTestContent*>(manager->getContent(type, w(name), resolve));
    }

    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<CTestProcessorsManager> processors;
    CTestProcessor* scenes;
    CTestProcessor* fonts;
    CTestProcessor* collections;
    CTestProcessor* images;
    CTestProcessor* textures;
    core::ref_ptr<CContentManager> manager;
};

// Counts occurrences rather than lines: text that appears twice in one line counts twice. The
// search resumes one character after each match, so overlapping matches count too: "aa" is found 2
// times in "aaa". Passing "\n" gives the number of finished lines.
u32 countLines(const std::string& text, const std::string& what)
{
    u32 count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(ContentManager, HandsOutSharedObjectsClonesOfPrototypesAndUncachedObjects)
{
    CDataFolder data("flags");
    data.write("fonts/a.kfnt", "font");
    data.write("scenes/a.kscn", "scene");
    data.write("atlas/a.xml", "atlas");
    SManagerFixture f;

    // Shared: the same object, one more reference per request, one load.
    auto font1 = core::adopt(f.get(CT_FONT, "fonts/a.kfnt"));
    auto font2 = core::adopt(f.get(CT_FONT, "fonts/a.kfnt"));
    ASSERT_NE(font1, nullptr);
    EXPECT_EQ(font1, font2);
    // The three references are the cache's, font1's and font2's.
    EXPECT_EQ(font1->getReferenceCount(), 3);
    EXPECT_EQ(f.fonts->loads, 1);

    // Cloned: two distinct trees with one reference each; the prototype stays
    // cached with the cache's reference only.
    auto scene1 = core::adopt(f.get(CT_SCENE_NODE, "scenes/a.kscn"));
    auto scene2 = core::adopt(f.get(CT_SCENE_NODE, "scenes/a.kscn"));
    ASSERT_NE(scene1, nullptr);
    ASSERT_NE(scene2, nullptr);
    EXPECT_NE(scene1, scene2);
    EXPECT_EQ(scene1->getReferenceCount(), 1);
    EXPECT_EQ(scene2->getReferenceCount(), 1);
    // The lookup returns a borrowed pointer and adds no reference, as the count of 1 below shows.
    // Adopting it would take away the cache's own reference.
    IContentObject* prototype = f.manager->findCached(CT_SCENE_NODE, SContentRef(nullptr, w("scenes/a.kscn")));
    ASSERT_NE(prototype, nullptr);
    EXPECT_NE(prototype, scene1.get());
    EXPECT_EQ(prototype->getReferenceCount(), 1);
    EXPECT_EQ(scene1->getContentName(), w("scenes/a.kscn"));
    EXPECT_EQ(f.scenes->loads, 1);

    // Not cacheable: built anew on every request, never cached.
    auto atlas1 = core::adopt(f.get(CT_ATLAS_COLLECTION, "atlas/a.xml"));
    auto atlas2 = core::adopt(f.get(CT_ATLAS_COLLECTION, "atlas/a.xml"));
    ASSERT_NE(atlas1, nullptr);
    EXPECT_NE(atlas1, atlas2);
    EXPECT_EQ(atlas1->getReferenceCount(), 1);
    // Two requests cost two loads, and each object has its caller as sole owner, so nothing was
    // left behind in the cache.
    EXPECT_EQ(f.collections->loads, 2);
    EXPECT_EQ(f.manager->findCached(CT_ATLAS_COLLECTION, atlas1->getContentRef()), nullptr);
}

TEST(ContentManager, NamesInsideAContentFileResolveAgainstThatFile)
{
    CDataFolder data("base");
    // The names are taken relative to scenes/menu, the folder of the file that contains them.
    // "../atlas/menu.fnt" drops "menu" and gives scenes/atlas/menu.fnt, while "./b.fnt" gives
    // scenes/menu/b.fnt.
    data.write("scenes/menu/Main.kscn", "use images/a.fnt\nuse ../atlas/menu.fnt\nuse ./b.fnt\n");
    data.write("scenes/menu/images/a.fnt", "a");
    data.write("scenes/atlas/menu.fnt", "menu");
    data.write("scenes/menu/b.fnt", "b");
    // A decoy with the same relative name at the top level. If the scene's first line were looked
    // up from the working folder, it would find this file instead of the one beside the scene.
    data.write("images/a.fnt", "top");
    SManagerFixture f;

    auto scene = core::adopt<CTestContent>(f.get(CT_SCENE_NODE, "scenes/menu/Main.kscn"));
    ASSERT_NE(scene.get(), nullptr);
    ASSERT_EQ(scene->getUsed().size(), 3u);
    EXPECT_EQ(scene->getUsed()[0]->getContentName(), w("scenes/menu/images/a.fnt"));
    EXPECT_EQ(scene->getUsed()[1]->getContentName(), w("scenes/atlas/menu.fnt"));
    EXPECT_EQ(scene->getUsed()[2]->getContentName(), w("scenes/menu/b.fnt"));
    EXPECT_EQ(static_cast<CTestContent*>(scene->getUsed()[1].get())->getText(), "menu");

    // At top level the name is used unchanged, resolved or not.
    auto top = core::adopt<CTestContent>(f.get(CT_FONT, "images/a.fnt", true));
    ASSERT_NE(top.get(), nullptr);
    EXPECT_EQ(top->getText(), "top");
    // With the scene's folder still in effect, this name would lead to scenes/atlas/menu.fnt,
    // which exists. Null therefore also shows that the load took its base directory off the stack
    // again.
    EXPECT_EQ(f.get(CT_FONT, "../atlas/menu.fnt", true), nullptr);
}

TEST(ContentManager, BaseDirectoryStackKeepsItsFirstEntry)
{
    CDataFolder data("stack");
    SManagerFixture f;
    CContentManager* m = f.manager.get();

    // Only the empty first entry is on the stack, so there is no folder for the ".." to remove and
    // the name comes back unchanged.
    EXPECT_EQ(m->resolveFromBaseDirectory(w("../a.png")), w("../a.png"));
    // A file name is pushed, not a folder. Resolving uses the part before the last slash, here
    // scenes/menu, while popping returns the whole name.
    m->pushBaseDirectory(w("scenes/menu/Main.kscn"));
    EXPECT_EQ(m->resolveFromBaseDirectory(w("images/a.png")), w("scenes/menu/images/a.png"));
    EXPECT_EQ(m->resolveFromBaseDirectory(w("../images/a.png")), w("scenes/images/a.png"));
    // The inverse of the line above: from scenes/menu, one step up and down into images leads to
    // the same file.
    EXPECT_EQ(m->makeRelativeToBaseDirectory(w("scenes/images/a.png")), w("../images/a.png"));
    EXPECT_EQ(m->popBaseDirectory(), w("scenes/menu/Main.kscn"));
    // The empty first entry is returned but not removed, so one pop too many does no harm and
    // names still resolve afterwards.
    EXPECT_EQ(m->popBaseDirectory(), w(""));
    EXPECT_EQ(m->popBaseDirectory(), w(""));
    EXPECT_EQ(m->resolveFromBaseDirectory(w("a/b.png")), w("a/b.png"));
}

TEST(ContentManager, ReleaseUnusedFreesWhatOnlyTheCacheHolds)
{
    CDataFolder data("release");
    data.write("fonts/kept.kfnt", "kept");
    data.write("fonts/free.kfnt", "free");
    data.write("scenes/a.kscn", "scene");
    SManagerFixture f;

    auto kept = core::adopt(f.get(CT_FONT, "fonts/kept.kfnt"));
    // The only outside reference is dropped at once, which leaves this font to the cache alone.
    core::adopt(f.get(CT_FONT, "fonts/free.kfnt")).reset();
    auto scene = core::adopt(f.get(CT_SCENE_NODE, "scenes/a.kscn"));
    EXPECT_EQ(CTestContent::s_alive, 4); // kept, free, the prototype and its clone

    // Objects whose sole reference is the cache's go: the free font and the scene prototype. The
    // kept font has a second owner, and the clone was never in the cache, so 4 living objects
    // become 2.
    f.manager->releaseUnused();
    EXPECT_EQ(CTestContent::s_alive, 2);
    EXPECT_EQ(f.manager->findCached(CT_FONT, kept->getContentRef()), kept.get());
    EXPECT_EQ(f.manager->findCached(CT_FONT, SContentRef(nullptr, w("fonts/free.kfnt"))), nullptr);
    EXPECT_EQ(f.manager->findCached(CT_SCENE_NODE, scene->getContentRef()), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 2);
    // The inner maps stay, even when empty.
    ASSERT_NE(f.manager->getCacheOfType(CT_SCENE_NODE), nullptr);
    // The map exists because a scene was cached once. A type that never had an entry gives null
    // instead, so callers must be ready for both null and an empty map.
    EXPECT_TRUE(f.manager->getCacheOfType(CT_SCENE_NODE)->empty());

    kept.reset();
    scene.reset();
    f.manager->releaseUnused();
    EXPECT_EQ(CTestContent::s_alive, 0);
}

TEST(ContentManager, ImageTypesFallBackToThePackedImageName)
{
    struct Case
    {
        u32 type;
        const char* requested;
        const char* onDisk; // null: no fallback for this type
    };
    // The packed name replaces everything from the last dot of the whole name with ".kimg", or
    // appends it when there is no dot. In "data.old/c" the last dot belongs to the folder, so the
    // result is "data.kimg".
    const Case cases[] = {
        {CT_IMAGE, "images/a.png", "images/a.kimg"},
        {CT_IMAGE, "images/b", "images/b.kimg"},
        {CT_IMAGE, "data.old/c", "data.kimg"},
        {CT_IMAGE_TEXTURE, "images/d.jpg", "images/d.kimg"},
        {CT_FONT, "fonts/e.png", nullptr},
    };
    CDataFolder data("kimg");
    data.write("images/a.kimg", "a");
    data.write("images/b.kimg", "b");
    data.write("data.kimg", "c");
    data.write("images/d.kimg", "d");
    // This file exists so that the null expected for the font shows that fonts have no fallback,
    // and not merely that nothing was there to find.
    data.write("fonts/e.kimg", "e");
    SManagerFixture f;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        auto object = core::adopt(f.get(c.type, c.requested));
        if (!c.onDisk)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getOpenedFrom(), w(c.onDisk));
        // Cached under the requested name, served from there without the file.
        EXPECT_EQ(object->getContentName(), w(c.requested));
        // With the file gone, the second request can succeed only from the cache, which proves
        // that the requested name is the key and not the packed one.
        data.remove(c.onDisk);
        auto again = core::adopt<CTestContent>(f.get(c.type, c.requested));
        EXPECT_EQ(again.get(), object);
    }
}

TEST(ContentManager, MissingFileGivesNullAndOneLogLine)
{
    CDataFolder data("missing");
    data.write("fonts/broken.kfnt", "broken");
    SManagerFixture f;

    testing::internal::CaptureStdout();
    EXPECT_EQ(f.get(CT_FONT, "fonts/none.kfnt"), nullptr);
    EXPECT_EQ(f.get(CT_IMAGE, "images/none.png"), nullptr); // and no "images/none.kimg"
    // The file exists, but its processor makes no object from it. This request and the one with
    // the empty name add nothing to the log.
    EXPECT_EQ(f.get(CT_FONT, "fonts/broken.kfnt"), nullptr);
    EXPECT_EQ(f.get(CT_FONT, ""), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLines(out, "fonts/none.kfnt"), 1u);
    // The shortened name would match both the .png and the .kimg form, so a count of 1 means that
    // the failed fallback is not reported as well.
    EXPECT_EQ(countLines(out, "images/none"), 1u);
    // Four requests failed, but only the two with a missing file were logged, one line each.
    EXPECT_EQ(countLines(out, "\n"), 2u) << out;
    // A failed load leaves the cache alone.
    EXPECT_EQ(f.manager->getCacheOfType(CT_FONT), nullptr);
}

TEST(ContentManager, TypeWithoutProcessorGivesNullSilently)
{
    CDataFolder data("noproc");
    data.write("sounds/a.ogg", "ogg");
    SManagerFixture f;
    testing::internal::CaptureStdout();
    // The fixture registers no processor for sounds. The file does exist, so the null comes from
    // the type alone.
    EXPECT_EQ(f.get(CT_SOUND, "sounds/a.ogg"), nullptr);
    EXPECT_EQ(f.manager->saveContent(CT_SOUND, nullptr, w("out.ogg"), nullptr), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The save gave up before it created the file, so an unsupported type leaves no empty file
    // behind.
    EXPECT_FALSE(data.exists("out.ogg"));
}

TEST(ContentManager, CachingOffStopsInsertionsButKeepsWhatIsCached)
{
    CDataFolder data("caching");
    data.write("images/old.png", "old");
    data.write("images/new.png", "new");
    SManagerFixture f;

    auto old = core::adopt(f.get(CT_IMAGE, "images/old.png"));
    // Switching caching off affects insertions only. Lookups go on, so the old image is still
    // found, while the new one belongs to its caller alone.
    f.manager->setCaching(false);
    EXPECT_FALSE(f.manager->isCaching());
    auto fresh = core::adopt(f.get(CT_IMAGE, "images/new.png"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getReferenceCount(), 1);
    EXPECT_EQ(f.manager->findCached(CT_IMAGE, fresh->getContentRef()), nullptr);
    auto oldAgain = core::adopt(f.get(CT_IMAGE, "images/old.png"));
    EXPECT_EQ(oldAgain, old);
    // One reference each for the cache, old and oldAgain.
    EXPECT_EQ(old->getReferenceCount(), 3);
}

TEST(ContentManager, CacheKeepsTheFirstObjectOfAKey)
{
    CDataFolder data("keys");
    data.write("scenes/a.kscn", "scene");
    SManagerFixture f;

    auto clone = core::adopt(f.get(CT_SCENE_NODE, "scenes/a.kscn"));
    ASSERT_NE(clone, nullptr);
    // The clone's key is the prototype's: refused, no reference added.
    EXPECT_FALSE(f.manager->addToCache(clone.get()));
    EXPECT_EQ(clone->getReferenceCount(), 1);
    EXPECT_FALSE(f.manager->addToCache(nullptr));

    auto other = core::adopt(new CTestContent(SContentRef(f.manager.get(), w("other")), CT_SCENE_NODE, 0, "x"));
    // The alias becomes the key in place of the object's own name, while the type under which it
    // is filed still comes from the object.
    EXPECT_TRUE(f.manager->addToCacheAs(SContentRef(nullptr, w("alias")), other.get()));
    EXPECT_EQ(other->getReferenceCount(), 2);
    EXPECT_EQ(f.manager->findCached(CT_SCENE_NODE, SContentRef(nullptr, w("alias"))), other.get());
    // Names are whole texts: letter case counts.
    EXPECT_EQ(f.manager->findCached(CT_SCENE_NODE, SContentRef(nullptr, w("Scenes/a.kscn"))), nullptr);

    // Removing through a clone removes the prototype cached under its key.
    f.manager->removeFromCache(clone.get());
    EXPECT_EQ(f.manager->findCached(CT_SCENE_NODE, clone->getContentRef()), nullptr);
    EXPECT_EQ(CTestContent::s_alive, 2);

    // The name is not in use yet, so the refusal below is due to the flag and not to a taken key.
    auto notCacheable =
        core::adopt(new CTestContent(SContentRef(f.manager.get(), w("nc")), CT_SCENE_NODE, CONTENT_NOT_CACHEABLE, ""));
    EXPECT_FALSE(f.manager->addToCache(notCacheable.get()));
    notCacheable.reset();

    // Unlike releaseUnused, this also drops entries that are still in use. The aliased object
    // loses the cache's reference and survives through the test's own.
    f.manager->clearCache();
    EXPECT_EQ(other->getReferenceCount(), 1);
}

TEST(ContentManager, CachedObjectThatStopsBeingCacheableIsHandedOutWithAReference)
{
    // Content may change its flags after it entered the cache.
    class CFlagChangingContent : public CTestContent
    {
    public:
        using CTestContent::CTestContent;
        void becomeNotCacheable() { setContentFlags(CONTENT_NOT_CACHEABLE); }
    };
    SManagerFixture f;
    auto cached = core::adopt(
        new CFlagChangingContent(SContentRef(f.manager.get(), w("changing")), CT_FONT, CONTENT_SHARED, "x"));
    ASSERT_TRUE(f.manager->addToCache(cached.get()));
    cached->becomeNotCacheable();

    // No file of this name was written, so the object can only come from the cache. It must gain a
    // reference on the way out even though its flags now say that it is not cacheable, otherwise
    // the caller's release would take away one that belongs to someone else.
    auto handedOut = core::adopt(f.get(CT_FONT, "changing"));
    EXPECT_EQ(handedOut.get(), cached.get());
    EXPECT_EQ(cached->getReferenceCount(), 3); // ours, the cache's and the request's
}

TEST(ContentManager, ContentFromFileIsNamedByTheFile)
{
    CDataFolder data("fromfile");
    data.write("images/a.png", "a");
    SManagerFixture f;

    auto file = core::adopt(f.fileSystem->createAndOpenFile(w("images/a.png")));
    ASSERT_NE(file, nullptr);
    auto first = core::adopt(f.manager->getContentFromFile(CT_IMAGE, file.get()));
    // The same open file is passed again. Its name is already a key in the cache, so the processor
    // is not called a second time.
    auto second = core::adopt(f.manager->getContentFromFile(CT_IMAGE, file.get()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getContentName(), file->getFileName());
    EXPECT_EQ(f.images->loads, 1);
    EXPECT_EQ(file->getReferenceCount(), 1); // the caller's file is left alone
}

TEST(ContentManager, SaveCreatesTheFileAndReportsTheProcessor)
{
    CDataFolder data("save");
    SManagerFixture f;
    auto object = core::adopt(new CTestContent(SContentRef(f.manager.get(), w("x")), CT_FONT, CONTENT_SHARED, ""));
    EXPECT_TRUE(f.manager->saveContent(CT_FONT, object.get(), w("out.kfnt"), nullptr));
    EXPECT_TRUE(data.exists("out.kfnt"));
    f.fonts->m_saveResult = false;
    EXPECT_FALSE(f.manager->saveContent(CT_FONT, object.get(), w("out2.kfnt"), nullptr));
    // The file is created before the processor runs, so a save that the processor reports as
    // failed still leaves a file behind.
    EXPECT_TRUE(data.exists("out2.kfnt"));
    EXPECT_FALSE(f.manager->saveContent(CT_FONT, object.get(), w("no-folder/out.kfnt"), nullptr));
}

namespace
{
// The least that makes a sound object which can be cached. It does not derive from CTestContent,
// so the counter of living objects does not include it.
class CTestSound : public audio::ISound
{
public:
    CTestSound(const SContentRef& ref) : ISound(ref, CONTENT_CLONED) {}
    ISound* clone() override { return new CTestSound(getContentRef()); }
    s32 getState() const override { return 0; }
    bool play() override { return false; }
    void stop() override {}
    void setPaused(bool) override {}
    f32 getVolume() const override { return 1.f; }
    void setVolume(f32) override {}
    bool isLooping() const override { return false; }
    void setLooping(bool) override {}
};
} // namespace

TEST(ContentManager, SystemEventsReachTheCachedContentByPriority)
{
    CDataFolder data("events");
    data.write("fonts/a.kfnt", "a");
    data.write("images/a.png", "a");
    data.write("images/b.png", "b");
    SManagerFixture f;
    // The fixture has no processor for sounds, so the real one is added here, without an audio
    // device. The processors manager keeps it alive after the local reference is dropped.
    auto sounds = core::adopt(new CSoundProcessor(nullptr));
    f.processors->registerProcessor(sounds.get());
    sounds.reset();

    auto font = core::adopt<IContentObject>(f.get(CT_FONT, "fonts/a.kfnt"));
    auto image = core::adopt<IContentObject>(f.get(CT_IMAGE, "images/a.png"));
    auto texture = core::adopt<IContentObject>(f.get(CT_IMAGE_TEXTURE, "images/b.png"));
    auto sound = core::adopt(new CTestSound(SContentRef(f.manager.get(), w("sounds/a.ogg"))));
    EXPECT_TRUE(f.manager->addToCache(sound.get()));
    // The cache is now the sound's only owner.
    sound.reset();

    // The order list is static and shared by the test processors, so entries from earlier events
    // must go before it is measured.
    CTestProcessor::order.clear();
    auto released = core::adopt(new CEventSystemAudioDriverReleased());
    EXPECT_FALSE(f.manager->sendEvent(ERM_SELF_DOWN, released.get()));
    released.reset();

    // Priority 0 before 1; every type with content and a processor is told.
    ASSERT_EQ(CTestProcessor::order.size(), 3u);
    EXPECT_EQ(CTestProcessor::order[2], CT_IMAGE_TEXTURE);
    EXPECT_EQ(f.fonts->lastCachedCount, 1u);
    // The sounds are forgotten; the map of their type stays, empty.
    ASSERT_NE(f.manager->getCacheOfType(CT_SOUND), nullptr);
    EXPECT_TRUE(f.manager->getCacheOfType(CT_SOUND)->empty());
    EXPECT_EQ(f.scenes->events.size(), 0u); // nothing of its type is cached

    font.reset();
    image.reset();
}

TEST(ContentManager, FileNamingItselfIsReadOnce)
{
    CDataFolder data("cycle");
    data.write("fonts/a.kfnt", "use b.kfnt\n");
    // Reading a.kfnt starts b.kfnt, whose two lines name a file still being read: first a.kfnt,
    // then b.kfnt itself. Both are refused with a log line, so b ends up using nothing and the
    // recursion stops after 2 loads.
    data.write("fonts/b.kfnt", "use a.kfnt\nuse b.kfnt\n");
    SManagerFixture f;

    testing::internal::CaptureStdout();
    auto a = core::adopt<CTestContent>(f.get(CT_FONT, "fonts/a.kfnt"));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(a.get(), nullptr);
    ASSERT_EQ(a->getUsed().size(), 1u);
    EXPECT_EQ(static_cast<CTestContent*>(a->getUsed()[0].get())->getUsed().size(), 0u);
    EXPECT_EQ(f.fonts->loads, 2);
    EXPECT_EQ(countLines(out, "refers to itself"), 2u) << out;
}
