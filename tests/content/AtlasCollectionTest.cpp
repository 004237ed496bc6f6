/*
 * Loads texture atlas collections from XML and checks the regions they put into the content cache,
 * the damage they report and the way they are saved. A test writes small PNG images and a
 * collection file into a data folder, requests the collection from a content manager and then
 * looks up single regions by name with cached(). Captured console output and a file system that
 * records opened names show what was searched or read a second time. Regions are given in pixels
 * and checked as fractions of the texture's size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/video/CreationParameters.h"
#include "engine/video/NullDriver.h"
#include "engine/io/WriteFile.h"
#include "engine/scene/SceneProcessors.h"
#include "engine/core/XmlWriter.h"
#include "tests/content/AtlasTestSupport.h"

namespace ketra::content::test
{
namespace
{
using scene::CAtlasTextureCollection;
using scene::SAtlasTexture;

// Gives each pixel the same colour with full alpha; the tests depend on the size of an image, not
// on its picture.
video::SColor opaque(s32, s32)
{
    return video::SColor(255, 200, 100, 50);
}

// Compares left, top, right and bottom in texture fractions. With a null atlas the assertion
// leaves this helper only, and the calling test goes on with its next line.
void expectRect(const SAtlasTexture* atlas, f32 l, f32 t, f32 r, f32 b)
{
    ASSERT_NE(atlas, nullptr);
    const core::rectf& rect = atlas->getTextureRect();
    EXPECT_FLOAT_EQ(rect.upperLeft.x, l);
    EXPECT_FLOAT_EQ(rect.upperLeft.y, t);
    EXPECT_FLOAT_EQ(rect.lowerRight.x, r);
    EXPECT_FLOAT_EQ(rect.lowerRight.y, b);
}

// Looks in the cache without loading anything. The result is not adopted by the callers, unlike
// that of getContent, and is null when the name is absent or belongs to another type.
SAtlasTexture* cached(CContentManager* manager, const char* name)
{
    return dynamic_cast<SAtlasTexture*>(manager->findCached(CT_ATLAS_TEXTURE, SContentRef(nullptr, w(name))));
}

// The working folder, with the names of the files asked to be opened.
class COpenRecordingFileSystem : public io::CWin32FileSystem
{
public:
    io::IReadFile* createAndOpenFile(const core::stringw& path) override
    {
        // Noted before the attempt, so names of files that cannot be opened are recorded too.
        opened.push_back(core::wideToUtf8(path).c_str());
        return io::CWin32FileSystem::createAndOpenFile(path);
    }
    std::vector<std::string> opened;
};

// Counts by moving on one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

// Follows one sheet from its text to the cache: separators, margins, the image index, rectangles
// that are turned round or flat, and entries that must give no region.
TEST(AtlasCollection, RegionsBecomeCachedAtlasTextures)
{
    CDataFolder data("atlas-regions");
    SAtlasContent content;
    content.writePng("atlas/atlas1.png", 256, 128, opaque);
    content.writePng("atlas/atlas2.png", 64, 64, opaque);
    // Images are numbered from 0 in the order of their a elements, and a t element without an i
    // belongs to image 0. The last three entries in the root and the one behind it must leave
    // nothing new under their names, apart from the second "hero", which is made but not cached.
    data.write("atlas/sheet.xml",
               "<AtlasTextureCollection>\n"
               "  <a f=\"atlas1.png\"/>\n"
               "  <a f=\"atlas2.png\"/>\n"
               "  <t n=\"hero\" i=\"0\" r=\"0 0 64 32\"/>\n"
               "  <t n=\"semi\" r=\"10;20;74;52\" b=\"1 2\" a=\"3,4\"/>\n"
               "  <t n=\"comma\" i=\"1\" r=\"10.9,0 , 32;16x64\"/>\n"
               "  <t n=\"inverted\" r=\"50 0 10 10\"/>\n"
               "  <t n=\"flat\" r=\"8 8 8 16\"/>\n"
               "  <t n=\"outside\" i=\"2\" r=\"0 0 1 1\"/>\n"
               "  <t n=\"\" r=\"0 0 1 1\"/>\n"
               "  <t n=\"hero\" i=\"1\" r=\"0 0 32 32\"/>\n"
               "  <unknown n=\"other\"/>\n"
               "</AtlasTextureCollection>\n"
               "<t n=\"after\" r=\"0 0 1 1\"/>\n");

    auto collection = core::adopt<CAtlasTextureCollection>(
        content.get<CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "atlas/sheet.xml"));
    ASSERT_NE(collection.get(), nullptr);
    // Stops here on a wrong count, since the elements are read by index below.
    ASSERT_EQ(collection->getImageFileNames().size(), 2u);
    EXPECT_EQ(collection->getImageFileNames()[0], w("atlas1.png"));
    EXPECT_NE(collection->getImageTextures()[0], nullptr);
    // hero, semi, comma, inverted, flat and the second hero.
    EXPECT_EQ(collection->getAtlasTextures().size(), 6u);

    SAtlasTexture* hero = cached(content.manager.get(), "hero");
    ASSERT_NE(hero, nullptr);
    // 64 of 256 pixels across and 32 of 128 down are both a quarter.
    expectRect(hero, 0.0f, 0.0f, 0.25f, 0.25f);
    EXPECT_EQ(hero->getLeadingMargin(), core::vector2df(0.0f, 0.0f));
    EXPECT_EQ(hero->getTrailingMargin(), core::vector2df(0.0f, 0.0f));
    // The first region of a name is the one the cache hands out.
    EXPECT_EQ(hero, collection->getAtlasTextures()[0]);
    // Index 5 is the second "hero"; the collection keeps it although the cache does not.
    EXPECT_NE(hero, collection->getAtlasTextures()[5]);

    SAtlasTexture* semi = cached(content.manager.get(), "semi");
    ASSERT_NE(semi, nullptr);
    expectRect(semi, 10.0f / 256, 20.0f / 128, 74.0f / 256, 52.0f / 128);
    // The b attribute holds the leading margin and the a attribute the trailing one; both stay in
    // pixels.
    EXPECT_EQ(semi->getLeadingMargin(), core::vector2df(1.0f, 2.0f));
    EXPECT_EQ(semi->getTrailingMargin(), core::vector2df(3.0f, 4.0f));
    // "10.9" is truncated; numbers after the fourth are not read.
    expectRect(cached(content.manager.get(), "comma"), 10.0f / 64, 0.0f, 32.0f / 64, 16.0f / 64);
    // The right edge 10 lies left of 50, so the region falls back to the whole image.
    expectRect(cached(content.manager.get(), "inverted"), 0.0f, 0.0f, 1.0f, 1.0f);
    // Left and right are both 8. This is not turned round, so the region stays as it is, with no
    // width.
    expectRect(cached(content.manager.get(), "flat"), 8.0f / 256, 8.0f / 128, 8.0f / 256, 16.0f / 128);
    // Index 2 points behind the two images 0 and 1.
    EXPECT_EQ(cached(content.manager.get(), "outside"), nullptr);
    EXPECT_EQ(cached(content.manager.get(), "after"), nullptr);
    EXPECT_EQ(hero->getImageTexture(), collection->getImageTextures()[0]);

    // A second request reads the file again; the cache keeps the first set.
    auto again = core::adopt<CAtlasTextureCollection>(
        content.get<CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "atlas/sheet.xml"));
    ASSERT_NE(again.get(), nullptr);
    // The collection itself is a new object with regions of its own, but the names in the cache
    // still lead to the first ones.
    EXPECT_NE(again.get(), collection.get());
    EXPECT_EQ(again->getAtlasTextures().size(), 6u);
    EXPECT_EQ(cached(content.manager.get(), "hero"), hero);
    // A region can be requested by its bare name like any content, and the cached one comes back
    // with a reference for the caller.
    auto fetched = core::adopt<SAtlasTexture>(content.get<SAtlasTexture>(CT_ATLAS_TEXTURE, "hero"));
    EXPECT_EQ(fetched.get(), hero);
}

// Wrong image indices, an image that does not exist and an oversized number must neither stop the
// load nor spoil the good entries.
TEST(AtlasCollection, BadIndicesAndMissingImagesArePassedOver)
{
    CDataFolder data("atlas-bad");
    SAtlasContent content;
    content.writePng("one.png", 16, 16, opaque);
    data.write("bad.xml", "<AtlasTextureCollection>\n"
                          "  <a f=\"one.png\"/>\n"
                          "  <a f=\"missing.png\"/>\n"
                          "  <t n=\"negative\" i=\"-1\" r=\"0 0 4 4\"/>\n"
                          "  <t n=\"huge\" i=\"2147483647\" r=\"0 0 4 4\"/>\n"
                          "  <t n=\"lost\" i=\"1\" r=\"0 0 4 4\"/>\n"
                          "  <t n=\"big\" r=\"0 0 99999999999 4\"/>\n"
                          "</AtlasTextureCollection>\n");
    testing::internal::CaptureStdout();
    auto collection =
        core::adopt<CAtlasTextureCollection>(content.get<CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "bad.xml"));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(collection.get(), nullptr);
    // One line for the file: its first damage and how many more there are.
    EXPECT_NE(out.find("Data file has damaged values: bad.xml: <a> f=\"missing.png\" names no file (and 3 more in "
                       "the file)"),
              std::string::npos)
        << out;
    // The missing image keeps its place with a null texture, so the indices written in the regions
    // still match.
    EXPECT_EQ(collection->getImageTextures().size(), 2u);
    EXPECT_EQ(collection->getImageTextures()[1], nullptr);
    EXPECT_EQ(cached(content.manager.get(), "negative"), nullptr);
    EXPECT_EQ(cached(content.manager.get(), "huge"), nullptr);
    EXPECT_EQ(cached(content.manager.get(), "lost"), nullptr);
    // An absurd right edge saturates instead of overflowing.
    ASSERT_NE(cached(content.manager.get(), "big"), nullptr);
    // Only "big" became a region; the other three have no usable image.
    EXPECT_EQ(collection->getAtlasTextures().size(), 1u);
    collection.reset();

    // Without an owning content manager nothing is read.
    CAtlasTextureCollection orphan{SContentRef()};
    // The file is the same one that gave a region above, so the empty result below comes from the
    // missing manager.
    auto reader = core::adopt<io::IXmlReader>(content.fileSystem->createXMLReader(w("bad.xml")));
    orphan.load(reader.get());
    EXPECT_TRUE(orphan.getImageFileNames().empty());
}

// An image that gave no texture is asked for once more by its first region
// only: its other regions of the same load pass over it without opening the
// file again (a headless level loads hundreds of such regions), and the
// next load asks afresh.
TEST(AtlasCollection, AnImageWithoutATextureIsAskedForAgainOncePerLoad)
{
    CDataFolder data("atlas-untextured");
    SAtlasContent content;
    content.writePng("one.png", 16, 16, opaque);
    data.write("gaps.xml", "<AtlasTextureCollection>\n"
                           "  <a f=\"missing.png\"/>\n"
                           "  <a f=\"one.png\"/>\n"
                           "  <t n=\"gap1\" i=\"0\" r=\"0 0 4 4\"/>\n"
                           "  <t n=\"kept\" i=\"1\" r=\"0 0 4 4\"/>\n"
                           "  <t n=\"gap2\" i=\"0\" r=\"0 0 4 4\"/>\n"
                           "  <t n=\"gap3\" i=\"0\" r=\"0 0 4 4\"/>\n"
                           "</AtlasTextureCollection>\n");
    // Counts the reports of files not found. Each stands for one attempt to load an image, which
    // is how the test sees repeated requests.
    const auto notFound = [](const std::string& out) {
        size_t count = 0;
        for (size_t at = out.find("Content file not found"); at != std::string::npos;
             at = out.find("Content file not found", at + 1))
            ++count;
        return count;
    };
    // The second round shows that the memory of a failed image lasts for one load only: the count
    // must be 2 again, not 0.
    for (int load = 0; load < 2; ++load)
    {
        testing::internal::CaptureStdout();
        auto collection =
            core::adopt<CAtlasTextureCollection>(content.get<CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "gaps.xml"));
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(collection.get(), nullptr);
        // The image's own line and its first region's.
        EXPECT_EQ(notFound(out), 2u) << "load " << load << "\n" << out;
        // Of the four regions only "kept" has an image that loads.
        EXPECT_EQ(collection->getAtlasTextures().size(), 1u) << load;
    }
    EXPECT_NE(cached(content.manager.get(), "kept"), nullptr);
    for (const char* gap : {"gap1", "gap2", "gap3"})
        EXPECT_EQ(cached(content.manager.get(), gap), nullptr) << gap;
}

// With the Null driver no region can be made: asked for, a region's name
// answers null at once, without a search of the files (a file of that name
// would give null too) and without a line of its own, the image being
// reported once instead.  Names no collection has are still looked for and
// reported; a collection read again and a new driver renew the names.
TEST(AtlasCollection, RegionsTheDriverCannotShowAnswerNullWithoutASearch)
{
    CDataFolder data("atlas-null-driver");
    // Serves only to write the image; the requests go through the manager built below on the Null
    // driver.
    SAtlasContent pictures;
    pictures.writePng("atlas/one.png", 16, 16, opaque);
    // The third region bears the name of the image file itself, so that a region's name and a
    // file's name compete.
    const std::string withTree = "<AtlasTextureCollection>\n"
                                 "  <a f=\"one.png\"/>\n"
                                 "  <t n=\"hero\" r=\"0 0 4 4\"/>\n"
                                 "  <t n=\"tree\" r=\"4 0 8 4\"/>\n"
                                 "  <t n=\"atlas/one.png\" r=\"0 0 16 16\"/>\n"
                                 "</AtlasTextureCollection>\n";
    data.write("atlas/set.xml", withTree);
    auto files = core::adopt(new COpenRecordingFileSystem());
    auto driver = core::adopt(video::createNullDriver(SKetraCreationParameters(), nullptr));
    ASSERT_NE(driver, nullptr);
    // The processors and the manager get the same driver and the same recording file system, so
    // each file opened for a request shows up in the list.
    auto processors = core::adopt(new CContentProcessorsManager(driver.get(), nullptr, files.get(), nullptr));
    auto manager = core::adopt(new CContentManager(driver.get(), files.get(), processors.get()));
    // Requests one atlas texture and replaces the text in said with what was printed meanwhile.
    // The returned reference may be null.
    const auto request = [&](const char* name, std::string& said) {
        testing::internal::CaptureStdout();
        auto object = core::adopt(manager->getContent(CT_ATLAS_TEXTURE, w(name), false));
        said = testing::internal::GetCapturedStdout();
        return object;
    };
    // Reads the collection and returns what was printed; the collection itself is dropped at once.
    const auto readCollection = [&] {
        testing::internal::CaptureStdout();
        EXPECT_NE(core::adopt(manager->getContent(CT_ATLAS_COLLECTION, w("atlas/set.xml"), false)).get(), nullptr);
        return testing::internal::GetCapturedStdout();
    };
    const std::string unshown = "regions are not shown: atlas/one.png";

    // Two reads, yet the line about the image may appear only once in their joined output.
    std::string out = readCollection();
    out += readCollection();
    EXPECT_EQ(countOf(out, unshown), 1u) << out;
    EXPECT_EQ(countOf(out, "Content file not found"), 0u) << out;

    std::string said;
    // Reading the collection opened files as well, so the list has to be emptied before the region
    // requests are watched.
    files->opened.clear();
    for (const char* region : {"hero", "tree", "atlas/one.png"})
    {
        EXPECT_EQ(request(region, said).get(), nullptr) << region;
        EXPECT_EQ(said, "") << region;
    }
    // The call to front() is safe on an empty list, because the message is evaluated only when the
    // check fails, and then the list has an entry.
    EXPECT_TRUE(files->opened.empty()) << files->opened.front();
    // No collection has this name, so it must be searched for and reported as usual.
    EXPECT_EQ(request("ghost", said).get(), nullptr);
    EXPECT_NE(said.find("Content file not found: ghost"), std::string::npos) << said;

    // Read again without "tree": the name is looked for like any other.
    data.write("atlas/set.xml", "<AtlasTextureCollection><a f=\"one.png\"/><t n=\"hero\" r=\"0 0 4 4\"/>"
                                "</AtlasTextureCollection>");
    readCollection();
    EXPECT_EQ(request("tree", said).get(), nullptr);
    EXPECT_NE(said.find("Content file not found: tree"), std::string::npos) << said;
    // "hero" is still in the file and keeps its silent null answer.
    EXPECT_EQ(request("hero", said).get(), nullptr);
    EXPECT_EQ(said, "");

    // A driver that makes textures: the file named like a region is found
    // again, and a region of no file is reported.
    data.write("atlas/set.xml", withTree);
    // Brings all three names back, so the new driver is met with "hero" and "atlas/one.png" both
    // known as regions that cannot be shown.
    readCollection();
    auto textures = core::adopt(new CTextureDriver());
    // Both objects were built with the old driver, so both are told of the new one.
    const auto created = core::adopt<CEvent>(new CEventSystemVideoDriverCreated(textures.get()));
    processors->sendEvent(ERM_SELF_DOWN, created.get());
    manager->sendEvent(ERM_SELF_DOWN, created.get());
    files->opened.clear();
    auto whole = request("atlas/one.png", said);
    // The same name gave null under the Null driver, even though the file existed all along.
    ASSERT_NE(whole.get(), nullptr) << said;
    EXPECT_NE(scene::driverTextureOf(dynamic_cast<SAtlasTexture*>(whole.get())), nullptr);
    // The collection has not been read since the driver changed, so no region "hero" exists, and
    // there is no file of that name either.
    EXPECT_EQ(request("hero", said).get(), nullptr);
    EXPECT_NE(said.find("Content file not found: hero"), std::string::npos) << said;
    EXPECT_FALSE(files->opened.empty());
    // The textures driver is declared after the manager and so its reference is dropped first at
    // the end of the test. The atlas and the cache are let go here, while that reference is still
    // held.
    whole.reset();
    manager->clearCache();
}

// The engine's collection processor takes a collection's last load again
// for the same bytes while the textures it made are still the cached ones;
// changed bytes, a texture gone from the cache or a damaged file are read
// anew (and a damaged one reported each time).
TEST(AtlasCollection, TheSameBytesAreReadOnceWhileTheirTexturesStayCached)
{
    CDataFolder data("atlas-read-once");
    SAtlasContent pictures;
    pictures.writePng("atlas/one.png", 64, 64, opaque);
    auto files = core::adopt(makeTestFileSystem());
    auto driver = core::adopt(new CTextureDriver());
    auto processors = core::adopt(new CTestProcessorsManager());
    // The casts give the list one element type, which the loop needs. Each processor is adopted by
    // a temporary whose reference ends with the statement, so the one taken at registration keeps
    // it alive.
    for (IContentProcessor* processor :
         {static_cast<IContentProcessor*>(new CImageProcessor()),
          static_cast<IContentProcessor*>(new CImageTextureProcessor(driver.get())),
          static_cast<IContentProcessor*>(new CAtlasTestProcessor()),
          static_cast<IContentProcessor*>(new CAtlasTextureCollectionProcessor(files.get()))})
        processors->registerProcessor(core::adopt(processor).get());
    auto manager = core::adopt(new CContentManager(driver.get(), files.get(), processors.get()));
    // Requests the collection and, if said is given, appends the printed text to it, so several
    // reads can be counted together. The text is captured either way.
    const auto read = [&](std::string* said = nullptr) {
        testing::internal::CaptureStdout();
        auto object = core::adopt(manager->getContent(CT_ATLAS_COLLECTION, w("atlas/set.xml"), false));
        const std::string out = testing::internal::GetCapturedStdout();
        if (said)
            *said += out;
        auto* collection = dynamic_cast<CAtlasTextureCollection*>(object.get());
        // The object gives up its reference when the lambda ends, so the result needs one of its
        // own.
        return collection ? core::share(collection) : core::ref_ptr<CAtlasTextureCollection>();
    };
    const std::string whole = "<AtlasTextureCollection><a f=\"one.png\"/><t n=\"hero\" r=\"0 0 32 32\"/>"
                              "<t n=\"tree\" r=\"32 0 64 16\"/></AtlasTextureCollection>";
    data.write("atlas/set.xml", whole);

    const auto first = read();
    ASSERT_NE(first.get(), nullptr);
    SAtlasTexture* hero = cached(manager.get(), "hero");
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(first->getAtlasTextures().size(), 2u);
    EXPECT_EQ(first->getAtlasTextures()[0], hero);

    // Taken again: the cached textures themselves, the same image.
    const auto second = read();
    ASSERT_NE(second.get(), nullptr);
    // Each request makes a new collection object; what is taken over is the textures inside it.
    EXPECT_NE(second.get(), first.get());
    ASSERT_EQ(second->getAtlasTextures().size(), 2u);
    // Being the very same object shows that the region was not made again: a fresh one would
    // differ from the cached "hero", as the changed file does below.
    EXPECT_EQ(second->getAtlasTextures()[0], hero);
    EXPECT_EQ(second->getAtlasTextures()[1], cached(manager.get(), "tree"));
    ASSERT_EQ(second->getImageTextures().size(), 1u);
    EXPECT_EQ(second->getImageTextures()[0], first->getImageTextures()[0]);
    EXPECT_EQ(second->getImageFileNames()[0], w("one.png"));

    // Other bytes are read: the new region is made (the cache keeps the
    // first of a name).
    data.write("atlas/set.xml", "<AtlasTextureCollection><a f=\"one.png\"/><t n=\"hero\" r=\"0 0 16 16\"/>"
                                "</AtlasTextureCollection>");
    const auto changed = read();
    ASSERT_NE(changed.get(), nullptr);
    ASSERT_EQ(changed->getAtlasTextures().size(), 1u);
    EXPECT_NE(changed->getAtlasTextures()[0], hero);
    // 16 of 64 pixels is a quarter in both directions, where the first "hero" covered half.
    expectRect(changed->getAtlasTextures()[0].get(), 0.0f, 0.0f, 0.25f, 0.25f);
    EXPECT_EQ(cached(manager.get(), "hero"), hero);

    // A texture let go of by the cache is made again, and cached.
    data.write("atlas/set.xml", whole);
    // The last load was of other bytes, so this one reads the file again and makes it the load to
    // be compared with next.
    read();
    // The collections first and second still hold the old "tree", so the object lives on; what
    // counts is that the cache no longer has it.
    manager->removeFromCache(cached(manager.get(), "tree"));
    ASSERT_EQ(cached(manager.get(), "tree"), nullptr);
    const auto renewed = read();
    ASSERT_NE(renewed.get(), nullptr);
    ASSERT_NE(cached(manager.get(), "tree"), nullptr);
    // The new texture must be both in the collection and in the cache, or the two would drift
    // apart.
    EXPECT_EQ(renewed->getAtlasTextures()[1], cached(manager.get(), "tree"));
    // From 32 to 64 of 64 pixels across gives 0.5 to 1, and 16 of 64 down gives 0.25.
    expectRect(cached(manager.get(), "tree"), 0.5f, 0.0f, 1.0f, 0.25f);
    manager->clearCache();
    // With the cache empty the unchanged bytes alone are not enough, and the regions are made and
    // cached again.
    ASSERT_NE(read().get(), nullptr);
    EXPECT_NE(cached(manager.get(), "hero"), nullptr);

    // A damaged file is read, and its damage said, on every request.
    data.write("atlas/set.xml", "<AtlasTextureCollection><a f=\"one.png\"/><t n=\"hero\" r=\"0 0 32\"/>"
                                "</AtlasTextureCollection>");
    std::string said;
    read(&said);
    read(&said);
    // The rectangle has three numbers. One report for each of the two reads shows that a damaged
    // load is not taken again.
    EXPECT_EQ(countOf(said, "is not four numbers"), 2u) << said;
    manager->clearCache();
}

TEST(AtlasCollection, CoordinatesFollowTheTexturesRealSize)
{
    CDataFolder data("atlas-padded");
    SAtlasContent content;
    // Makes the driver create textures larger than their images, so that image size and texture
    // size differ.
    content.driver->padTextures = true;
    content.writePng("odd.png", 100, 50, opaque);
    data.write("odd.xml", "<AtlasTextureCollection><a f=\"odd.png\"/>"
                          "<t n=\"part\" r=\"0 0 50 25\"/><t n=\"whole\" r=\"1 1 0 0\"/>"
                          "</AtlasTextureCollection>");
    auto collection =
        core::adopt<CAtlasTextureCollection>(content.get<CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "odd.xml"));
    ASSERT_NE(collection.get(), nullptr);
    // The texture is 128x64: pixel rectangles are fractions of that size.
    expectRect(cached(content.manager.get(), "part"), 0.0f, 0.0f, 50.0f / 128, 25.0f / 64);
    // The rectangle "1 1 0 0" is turned round and stands for the whole image. That ends at 100/128
    // and 50/64, not at 1, because the rest of the texture is padding.
    expectRect(cached(content.manager.get(), "whole"), 0.0f, 0.0f, 100.0f / 128, 50.0f / 64);
    collection.reset();

    // A whole image asked for as an atlas texture.
    auto whole = core::adopt<SAtlasTexture>(content.get<SAtlasTexture>(CT_ATLAS_TEXTURE, "odd.png"));
    // The same limits hold without any collection, when the image file itself is requested.
    expectRect(whole.get(), 0.0f, 0.0f, 100.0f / 128, 50.0f / 64);
}

// A name is split at its last dot, and the digits directly before that dot are the frame number.
TEST(AtlasCollection, NameParts)
{
    struct SCase
    {
        const char* name;
        const char* prefix;
        s32 frame;
        const char* suffix;
    };
    // Without digits the frame is -1. "icon" has no dot and ".png" nothing before it, and both
    // give empty parts. In "a.b.7.png" the earlier dots stay in the prefix, "42.png" leaves the
    // prefix empty, and a number too large for 32 bits stops at 0x7FFFFFFF.
    const SCase cases[] = {
        {"walk0012.png", "walk", 12, ".png"},     {"button.png", "button", -1, ".png"},
        {"icon", "", -1, ""},                     {"fx/spark_7.png", "fx/spark_", 7, ".png"},
        {".png", "", -1, ""},                     {"42.png", "", 42, ".png"},
        {"a.b.7.png", "a.b.", 7, ".png"},         {"x99999999999999.png", "x", 0x7FFFFFFF, ".png"},
    };
    for (const SCase& c : cases)
    {
        core::stringw prefix, suffix;
        // Starts at 0, so the expected -1 has to be written by the call.
        s32 frame = 0;
        SAtlasTexture::splitName(w(c.name), prefix, frame, suffix);
        EXPECT_EQ(prefix, w(c.prefix)) << c.name;
        EXPECT_EQ(frame, c.frame) << c.name;
        EXPECT_EQ(suffix, w(c.suffix)) << c.name;
    }
    SAtlasTexture named(SContentRef(nullptr, w("walk0003.png")), nullptr, core::rectf(), core::vector2df(0, 0),
                        core::vector2df(0, 0));
    // The constructor splits the name it is given: "0003" becomes 3, without a texture being
    // needed.
    EXPECT_EQ(named.getFrameNumber(), 3);
    EXPECT_EQ(named.getNamePrefix(), w("walk"));
}

// Builds a collection in memory, saves it and reads the file back as plain elements, so the order
// and the attributes are checked apart from the collection's own loader.
TEST(AtlasCollection, SaveWritesImagesAndSortedRegions)
{
    CDataFolder data("atlas-save");
    SAtlasContent content;
    CAtlasTextureCollection collection{SContentRef(content.manager.get(), w("out.xml"))};
    scene::SAtlasRegion region;
    region.name = "zeta";
    region.left = 1;
    region.top = 2;
    region.right = 3;
    region.bottom = 4;
    // The same region variable is changed and passed again below, so the collection has to keep a
    // copy. Three separate names in the saved file show that it does.
    collection.addRegion(w("b.png"), region);
    region.name = "alpha";
    collection.addRegion(w("c.png"), region);
    region.name = "beta";
    collection.addRegion(w("b.png"), region);
    // A null writer is accepted and the call does nothing that the test could see; the regions are
    // still there for the real save.
    collection.save(nullptr);

    auto file = core::adopt<io::IWriteFile>(content.fileSystem->createAndWriteFile(w("out.xml")));
    auto writer = core::adopt<io::IXmlWriter>(content.fileSystem->createXMLWriter(file.get()));
    writer->writeXMLHeader();
    collection.save(writer.get());
    // The writer goes before the file it writes to, and both go before the reader opens the same
    // name, so the text is complete by then.
    writer.reset();
    file.reset();

    auto reader = core::adopt<io::IXmlReader>(content.fileSystem->createXMLReader(w("out.xml")));
    ASSERT_NE(reader.get(), nullptr);
    std::string seen;
    while (reader->read())
    {
        // Header, line breaks and end tags are skipped; elements remain, with their attributes in
        // the order they were written.
        if (reader->getNodeType() == io::EXN_ELEMENT)
        {
            seen += core::wideToUtf8(reader->getNodeName()).c_str();
            for (u32 i = 0; i < reader->getAttributeCount(); ++i)
                seen += std::string(" ") + core::wideToUtf8(reader->getAttributeName(i)).c_str() + "=" +
                        core::wideToUtf8(reader->getAttributeValue(i)).c_str();
            seen += "\n";
        }
    }
    reader.reset();
    // The images are numbered as they were first used, b.png 0 and c.png 1. The regions are sorted
    // by image and then by name, so "beta" comes before "zeta", and "alpha" stands last because it
    // belongs to image 1.
    EXPECT_EQ(seen, "AtlasTextureCollection\n"
                    "a Index=0 Filename=b.png\n"
                    "a Index=1 Filename=c.png\n"
                    "t Name=beta i=0 r=1,2,3,4\n"
                    "t Name=zeta i=0 r=1,2,3,4\n"
                    "t Name=alpha i=1 r=1,2,3,4\n");
}
} // namespace ketra::content::test
