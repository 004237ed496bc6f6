/*
 * Checks that pictures decoded ahead of time reach the loads that want them, and that loads still
 * work where the preloader has nothing to give. A test writes pictures into its own folder, starts
 * a preloader with a list of names, attaches it to a manager and loads through the image
 * processor. Results are compared with a manager that has no preloader, and the preloader's
 * counters show what was decoded or is still waiting. The last test covers how picture names are
 * gathered from an XML file.
 */
#include "tests/content/ContentTestSupport.h"

#include <cstring>
#include <string>

#include "engine/content/ContentServices.h"
#include "engine/content/ImagePreloader.h"
#include "engine/content/ImageProcessors.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathUtil.h"
#include "engine/video/ImageBuffer.h"
#include "tests/video/ImageFixtures.h"

using namespace ketra;
using namespace ketra::content;
using namespace ketra::content::test;
using namespace fixtures;

namespace
{
// Copies by range, not as a C string, since picture data may contain zero bytes.
std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The lambda holds its own copy of the names, so it can run after the caller's vector is gone.
CImagePreloader::NameCollector namesOf(std::vector<std::string> names)
{
    return [names](io::IFileSystem*, core::array<core::stringw>& out) {
        for (const std::string& name : names)
            out.push_back(w(name.c_str()));
    };
}

// A preloader over the working folder for the given names (and those held
// back for later).
core::ref_ptr<CImagePreloader> makePreloader(std::vector<std::string> names, u32 threads = 2,
                                             std::vector<std::string> later = {})
{
    // The preloader gets a function that makes file systems, not the one the test's manager uses.
    // Without later names it gets an empty collector, not one that adds nothing.
    return core::adopt(new CImagePreloader([] { return makeTestFileSystem(); }, namesOf(std::move(names)),
                                           getImageCodecManager(), threads,
                                           later.empty() ? CImagePreloader::NameCollector() : namesOf(later)));
}

// Images through the real image processor, cached by the manager.
struct SImageManager
{
    SImageManager()
    {
        fileSystem = core::adopt(makeTestFileSystem());
        processors = core::adopt(new CTestProcessorsManager());
        images = core::adopt(new CImageProcessor());
        processors->registerProcessor(images.get());
        // No video driver is passed: these tests load plain images and create no textures.
        manager = core::adopt(new CContentManager(nullptr, fileSystem.get(), processors.get()));
    }
    core::ref_ptr<video::CImageBuffer> load(const char* name)
    {
        // A failed load gives null, which passes through the cast and becomes an empty pointer
        // that tests can check.
        return core::adopt(dynamic_cast<video::CImageBuffer*>(manager->getContent(CT_IMAGE, w(name), false)));
    }
    // Members are destroyed in reverse order, so the manager goes before the processors and the
    // file system it was built with. Keep it last.
    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<CTestProcessorsManager> processors;
    core::ref_ptr<CImageProcessor> images;
    core::ref_ptr<CContentManager> manager;
};

// Null on either side counts as different. Size, format and pitch are compared first, because
// memcmp reads the same number of bytes from both. That number is pitch times height, so a pitch
// of 20 and a height of 3 compare 60 bytes, including any padding at the row ends.
bool samePixels(const video::CImageBuffer* a, const video::CImageBuffer* b)
{
    if (!a || !b || a->getDimension() != b->getDimension() || a->getColorFormat() != b->getColorFormat() ||
        a->getPitch() != b->getPitch())
        return false;
    const size_t bytes = static_cast<size_t>(a->getPitch()) * static_cast<size_t>(a->getDimension().height);
    return std::memcmp(a->getData(), b->getData(), bytes) == 0;
}
} // namespace

TEST(ImagePreloader, ALoadTakesThePreloadedPictureOnceWithItsOwnReference)
{
    CDataFolder data("preload");
    data.write("images/first.png", asText(makeRgbPng(5, 3)));
    data.write("images/second.png", asText(makeRgbPng(2, 4)));

    // This manager has no preloader, so its picture shows what an ordinary load gives.
    SImageManager plain;
    const auto expected = plain.load("images/first.png");
    ASSERT_TRUE(expected);

    SImageManager f;
    const auto preloader = makePreloader({"images/first.png", "images/second.png", "images/first.png"});
    ASSERT_TRUE(preloader->start());
    // Attached before the first load; a load made earlier would decode the file without asking the
    // preloader.
    f.manager->setImagePreloader(preloader.get());
    const auto first = f.load("images/first.png");
    ASSERT_TRUE(first);
    EXPECT_TRUE(samePixels(first.get(), expected.get()));
    // The picture belongs to the load: the manager's reference and name.
    EXPECT_EQ(first->getContentManager(), f.manager.get());
    EXPECT_EQ(first->getContentName(), expected->getContentName());
    EXPECT_EQ(preloader->getWaitingCount(), 1u); // the second; the repeated name was read once

    // Handed out once: a load after the cache let it go decodes again.
    f.manager->clearCache();
    // Set again after the clear, so the second load can ask the preloader whether or not
    // clearCache let go of it.
    f.manager->setImagePreloader(preloader.get());
    const auto again = f.load("images/first.png");
    ASSERT_TRUE(again);
    // The test still holds first, so its memory can't be reused and a different address proves a
    // new object.
    EXPECT_NE(again.get(), first.get());
    EXPECT_TRUE(samePixels(again.get(), expected.get()));
    // Still the second picture alone: the repeated load took nothing from the preloader.
    EXPECT_EQ(preloader->getWaitingCount(), 1u);
}

TEST(ImagePreloader, LaterPicturesWaitForTheirTurnUnlessALoadWantsThemFirst)
{
    CDataFolder data("preload-later");
    for (const char* name : {"images/first.png", "images/second.png", "images/third.png", "images/fourth.png"})
        data.write(name, asText(makeRgbPng(3, 2)));

    SImageManager plain;
    const auto expected = plain.load("images/third.png");
    ASSERT_TRUE(expected);

    // One thread and one picture to start with; the other three are held back until
    // decodeLaterPictures or a load asks for them.
    const auto preloader = makePreloader({"images/first.png"}, 1,
                                         {"images/second.png", "images/third.png", "images/fourth.png"});
    ASSERT_TRUE(preloader->start());
    SImageManager f;
    f.manager->setImagePreloader(preloader.get());
    ASSERT_TRUE(f.load("images/first.png"));
    // Wanted before its turn: decoded for the load, the others still held.
    const auto third = f.load("images/third.png");
    ASSERT_TRUE(third);
    EXPECT_TRUE(samePixels(third.get(), expected.get()));
    // The first and the third. Asking for one held picture doesn't release the second and the
    // fourth.
    EXPECT_EQ(preloader->getDecodedCount(), 2u);

    // Releases the remaining two, which brings the count from 2 to 4; the third isn't decoded
    // again. They are loaded in the opposite order to the list, so a load doesn't depend on its
    // place there.
    preloader->decodeLaterPictures();
    EXPECT_TRUE(f.load("images/fourth.png"));
    EXPECT_TRUE(f.load("images/second.png"));
    EXPECT_EQ(preloader->getDecodedCount(), 4u);
    EXPECT_EQ(preloader->getWaitingCount(), 0u);

    // Dropped while its later pictures still wait: it ends without them.
    const auto dropped = makePreloader({"images/first.png"}, 2, {"images/second.png"});
    ASSERT_TRUE(dropped->start());
    SImageManager g;
    g.manager->setImagePreloader(dropped.get());
    EXPECT_TRUE(g.load("images/first.png"));
    // decodeLaterPictures is not called for this one, so the second picture is still held when the
    // last reference goes. The preloader has to end anyway, or the test would hang here.
    g.manager->setImagePreloader(nullptr);
}

TEST(ImagePreloader, FilesItCannotReadOrDecodeAreLeftToTheirLoadWhichReportsThem)
{
    CDataFolder data("preload-bad");
    // The file begins with the PNG signature but has no valid data after it, so it looks like a
    // picture until it is decoded.
    data.write("images/broken.png", "\x89PNG\r\n\x1a\nnot a picture");
    data.write("images/good.png", asText(makeRgbPng(2, 2)));

    // Capturing starts before the preloader is made, so whatever its worker prints is caught. It
    // ends before the broken picture is loaded, which keeps the worker's output apart from the
    // load's own message.
    testing::internal::CaptureStdout();
    const auto preloader = makePreloader({"images/broken.png", "images/missing.png", "images/good.png"}, 1);
    ASSERT_TRUE(preloader->start());
    SImageManager f;
    f.manager->setImagePreloader(preloader.get());
    // Nothing is waiting once the good one is taken: the broken one gave no
    // picture and the missing one was never read.
    const auto good = f.load("images/good.png");
    EXPECT_TRUE(good);
    const std::string workers = testing::internal::GetCapturedStdout();
    EXPECT_EQ(workers, "");
    EXPECT_EQ(preloader->getWaitingCount(), 0u);

    // The broken file's load decodes it itself and says so, once.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.load("images/broken.png"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Can't load image: "), std::string::npos) << log;
}

TEST(ImagePreloader, WithoutAStartOrACodecManagerNothingIsPreloaded)
{
    CDataFolder data("preload-idle");
    data.write("images/a.png", asText(makeRgbPng(2, 2)));
    const auto idle = makePreloader({"images/a.png"});
    const auto files = core::adopt(makeTestFileSystem());
    const auto file = core::adopt(files->createAndOpenFile(w("images/a.png")));
    ASSERT_TRUE(file);
    // Without a start, take must answer null at once; waiting for a decode that nobody runs would
    // block the load. It is asked with the name of the opened file, as a load would know it.
    EXPECT_EQ(idle->take(file->getFileName()), nullptr);

    const auto noCodecs = core::adopt(new CImagePreloader(
        [] { return makeTestFileSystem(); }, [](io::IFileSystem*, core::array<core::stringw>&) {}, nullptr, 1));
    // With no codec manager nothing could be decoded, so start reports false, and take answers as
    // it does for an idle preloader.
    EXPECT_FALSE(noCodecs->start());
    EXPECT_EQ(noCodecs->take(file->getFileName()), nullptr);
}

TEST(ImagePreloader, CollectsThePicturesAnXmlFileNamesAsItsLoadResolvesThem)
{
    CDataFolder data("preload-collect");
    // Two of these values name pictures. The extension is matched without regard to case
    // ("logo.JPG"), while "png" alone, the number and the atlas entry "atlas/menu.xml#button" are
    // passed over. Both atlasTexture elements have the same tag, so the value decides between
    // them.
    data.write("scenes/First.kscn", "<SceneNode Class=\"SpriteNode\" Name=\"Root\"><Properties>"
                                    "<atlasTexture Name=\"AtlasTexture\" Value=\"../images/bg/back.png\"/>"
                                    "<atlasTexture Name=\"Other\" Value=\"atlas/menu.xml#button\"/>"
                                    "<stringw Name=\"Text\" Value=\"png\"/>"
                                    "<image Name=\"Logo\" Value=\"logo.JPG\"/>"
                                    "<float Name=\"Alpha\" Value=\"1\"/>"
                                    "</Properties></SceneNode>");
    const auto files = core::adopt(makeTestFileSystem());
    const auto scene = core::adopt(files->createAndOpenFile(w("scenes/First.kscn")));
    ASSERT_TRUE(scene);
    core::array<core::stringw> names;
    CImagePreloader::collectImageFiles(files.get(), w("scenes/First.kscn"), names);
    ASSERT_EQ(names.size(), 2u);
    // The path is relative to the scene, not to the working folder: from scenes/ the name
    // "../images/bg/back.png" leads to images/bg/back.png. The expected value starts from the
    // opened file's name, which may be spelled differently from the requested one.
    EXPECT_EQ(names[0], core::resolvePath(scene->getFileName(), w("../images/bg/back.png")));
    EXPECT_EQ(names[1], core::resolvePath(scene->getFileName(), w("logo.JPG")));

    // A missing file adds nothing.
    CImagePreloader::collectImageFiles(files.get(), w("scenes/Missing.kscn"), names);
    EXPECT_EQ(names.size(), 2u);

    // A picture named twice, and a document ending in text (which reports its
    // last element once more), give the picture once.
    data.write("scenes/Twice.kscn", "<SceneNode><image Name=\"A\" Value=\"a.png\"/>"
                                    "<image Name=\"B\" Value=\"a.png\"/><image Name=\"C\" Value=\"c.png\"/>tail");
    // A fresh list, so names from the first scene can't hide a repeated one here.
    core::array<core::stringw> twice;
    CImagePreloader::collectImageFiles(files.get(), w("scenes/Twice.kscn"), twice);
    const auto twiceFile = core::adopt(files->createAndOpenFile(w("scenes/Twice.kscn")));
    ASSERT_TRUE(twiceFile);
    // Three elements give two names, in the order in which they first appear.
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], core::resolvePath(twiceFile->getFileName(), w("a.png")));
    EXPECT_EQ(twice[1], core::resolvePath(twiceFile->getFileName(), w("c.png")));
}
