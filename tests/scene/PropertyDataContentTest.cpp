/*
 * Tests the property values that hold content objects: fonts, sounds and atlas textures. A value
 * reads a name through its content manager, holds the loaded object, and writes the name back
 * relative to the file being read. The tests follow that path directly, then through the shared
 * factory and an XML property container, and last through interpolation between numbered texture
 * frames. Each test fills a data folder of its own before it loads anything from it.
 */
#include <gtest/gtest.h>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/FontBase.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/BufferFile.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/scene/ContentObjectsSupport.h"

using namespace ketra;
using ketra::content::test::CDataFolder;
using ketra::content::test::CTestProcessorsManager;

namespace
{
// One folder with the objects needed to load from it. Members are destroyed in reverse order, so
// the manager goes first, while the processors, file system and folder it was set up with still
// exist; keep the manager declared last.
struct SContent
{
    explicit SContent(const char* name) : folder(name)
    {
        processors = core::adopt(new CTestProcessorsManager());
        scene::test::registerObjectProcessors(processors.get());
        fileSystem = core::adopt(content::test::makeTestFileSystem());
        manager = core::adopt(new content::CContentManager(nullptr, fileSystem.get(), processors.get()));
    }

    // Gives null both when nothing loads and when the object is not a T. The callers adopt the
    // result, so the reference that comes with it must not be dropped.
    template <class T>
    T* get(u32 type, const char* name)
    {
        return dynamic_cast<T*>(manager->getContent(type, core::stringw(name), false));
    }

    CDataFolder folder;
    core::ref_ptr<CTestProcessorsManager> processors;
    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<content::CContentManager> manager;
};

core::stringw w(const char* text)
{
    return core::stringw(text);
}
} // namespace

TEST(PropertyDataContent, FontAndSoundNamesResolveAgainstTheFileBeingRead)
{
    SContent c("font-sound");
    c.folder.write("ui/fonts/Big.kfnt", "font");
    c.folder.write("ui/sounds/Click.ogg", "sound");

    CPropertyDataFont loose;
    loose.fromStringW(w("ui/fonts/Big.kfnt"));
    // A value without a manager has nothing to load with, so even a name that exists in the folder
    // leaves it empty.
    EXPECT_EQ(loose.getFont(), nullptr); // no content manager

    CPropertyDataFont font(c.manager.get());
    CPropertyDataSound sound(c.manager.get());
    // The argument is a file's name, and its directory becomes the base: with "ui/Menu.kscn",
    // "fonts/Big.kfnt" is found as "ui/fonts/Big.kfnt". Menu.kscn itself is never written to the
    // folder; only its path counts.
    c.manager->pushBaseDirectory(w("ui/Menu.kscn"));
    font.fromStringW(w("fonts/Big.kfnt"));
    sound.fromString("sounds/Click.ogg");
    ASSERT_NE(font.getFont(), nullptr);
    ASSERT_NE(sound.getSound(), nullptr);
    EXPECT_EQ(font.getFont()->getContentName(), w("ui/fonts/Big.kfnt"));
    // Writing undoes the reading: the "ui/" base is taken off again, so the text matches what the
    // file said.
    EXPECT_EQ(font.toStringW(), w("fonts/Big.kfnt"));
    EXPECT_EQ(sound.toString(), core::stringc("sounds/Click.ogg"));
    c.manager->popBaseDirectory();
    EXPECT_EQ(font.toStringW(), w("ui/fonts/Big.kfnt")); // top level: unchanged
    // The value holds its object: the cache's and the value's references.
    EXPECT_EQ(font.getFont()->getReferenceCount(), 2);

    // Copies hold the same object; other objects are never equal.
    auto copy = core::adopt(font.clone());
    EXPECT_TRUE(copy->equals(font));
    CPropertyDataFont other(c.manager.get());
    EXPECT_FALSE(other.equals(font));
    // The result tells whether the output changed. The copy already holds Big.kfnt, so keeping the
    // start at 0.5 gives false; at 1.0 it takes the empty end value and gives true.
    EXPECT_FALSE(font.interpolate(&other, copy.get(), 0.5f)); // t < 1 keeps the start
    EXPECT_TRUE(font.interpolate(&other, copy.get(), 1.0f));
    EXPECT_EQ(static_cast<CPropertyDataFont*>(copy.get())->getFont(), nullptr);
    copy.reset();

    // A copy of an empty value can still read a name (key frames are read
    // into copies of an empty template).
    CPropertyDataSound silent(c.manager.get());
    for (IPropertyData* empty : {static_cast<IPropertyData*>(&other), static_cast<IPropertyData*>(&silent)})
    {
        auto blank = core::adopt(empty->clone());
        // The base directory was popped above, so these names are given in full from the top
        // level.
        blank->fromStringW(empty == &other ? w("ui/fonts/Big.kfnt") : w("ui/sounds/Click.ogg"));
        EXPECT_FALSE(blank->toStringW().empty());
    }

    // A name that does not load leaves nothing held.
    font.fromStringW(w("fonts/Missing.kfnt"));
    EXPECT_EQ(font.getFont(), nullptr);
    EXPECT_EQ(font.toStringW(), core::stringw());
    // Here an empty text clears the held sound. Atlas texture values differ: they ignore an empty
    // text, as the last test shows.
    sound.fromStringW(core::stringw());
    EXPECT_EQ(sound.getSound(), nullptr);
}

TEST(PropertyDataContent, ContainersReadContentValuesThroughTheFactory)
{
    SContent c("factory");
    c.folder.write("Big.kfnt", "font");
    c.folder.write("walk0002.png", "texture");
    // The factory is the shared one and must know these types before it can create "font" here or
    // the container can load its elements.
    content::registerContentPropertyTypes(CPropertyDataFactory::getShared());
    PropertyDataPtr unbound(CPropertyDataFactory::getShared()->create(w("font"), nullptr));
    ASSERT_TRUE(unbound);
    unbound->fromStringW(w("Big.kfnt"));
    EXPECT_EQ(static_cast<CPropertyDataFont*>(unbound.get())->getFont(), nullptr);

    char document[] = R"(<Properties>
  <font Name="Font" Value="Big.kfnt"/>
  <atlasTexture Name="Image" Value="walk0002.png"/>
  <sound Name="Sound" Value="Missing.ogg"/>
</Properties>)";
    // The length leaves out the array's closing zero, which is not part of the XML text.
    auto file = core::adopt<io::IReadFile>(
        new io::CBufferFile(document, sizeof document - 1, core::stringw(u"mem.xml"), false));
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    // The test gives up its file reference before the first read, so the reader has to manage
    // without it.
    file.reset();
    ASSERT_TRUE(reader->read());
    auto container = core::adopt(new CPropertyContainer(c.manager.get()));
    ASSERT_TRUE(container->load(reader.get()));
    // The loaded values must outlive the reader, so it is released before they are looked at.
    reader.reset();
    auto* font = propertyCast<CPropertyDataFont>(container->get("Font"));
    auto* image = propertyCast<CPropertyDataAtlasTexture>(container->get("Image"));
    auto* sound = propertyCast<CPropertyDataSound>(container->get("Sound"));
    ASSERT_TRUE(font && image && sound);
    EXPECT_NE(font->getFont(), nullptr);
    ASSERT_NE(image->getAtlasTexture(), nullptr);
    // The frame number comes from the digits of the name: "walk0002.png" gives 2.
    EXPECT_EQ(image->getAtlasTexture()->getFrameNumber(), 2);
    // A name that fails to load does not fail the container: the property is there, empty, and
    // still has the manager it would need to read another name.
    EXPECT_EQ(sound->getSound(), nullptr);
    EXPECT_EQ(sound->getContentManager(), c.manager.get());
}

TEST(PropertyDataContent, AtlasTexturesStepThroughNumberedFrames)
{
    SContent c("frames");
    for (const char* name : {"anim/walk0001.png", "anim/walk0002.png", "anim/walk0003.png", "anim/walk0004.png",
                             "anim/walk0005.png", "anim/plain.png", "anim/other.png"})
        c.folder.write(name, "texture");
    // The expected frames come from the same manager, so the checks below can compare objects by
    // address instead of by name.
    auto first = core::adopt(c.get<scene::SAtlasTexture>(content::CT_ATLAS_TEXTURE, "anim/walk0001.png"));
    auto last = core::adopt(c.get<scene::SAtlasTexture>(content::CT_ATLAS_TEXTURE, "anim/walk0005.png"));
    ASSERT_TRUE(first && last);
    auto third = core::adopt(c.get<scene::SAtlasTexture>(content::CT_ATLAS_TEXTURE, "anim/walk0003.png"));
    auto fourth = core::adopt(c.get<scene::SAtlasTexture>(content::CT_ATLAS_TEXTURE, "anim/walk0004.png"));

    // No content manager is passed to these values, yet the frames between the two ends must still
    // be found.
    PropertyDataPtr from = CPropertyDataAtlasTexture::create(first.get());
    PropertyDataPtr to = CPropertyDataAtlasTexture::create(last.get());
    PropertyDataPtr out = CPropertyDataAtlasTexture::create(nullptr);
    // Reads the output afresh at each call, since every interpolation may put another texture into
    // it.
    auto texture = [&out] { return static_cast<CPropertyDataAtlasTexture*>(out.get())->getAtlasTexture(); };

    // Loaded by name, then from the prepared list: the same frames.
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.5f));
    EXPECT_EQ(texture(), third.get());
    // The output already holds frame 3, so the same step again reports no change.
    EXPECT_FALSE(from->interpolate(to.get(), out.get(), 0.5f));
    from->prepareInterpolation(to.get());
    // The prepared list includes both ends: frames 1 to 5 make five entries, and a clone carries
    // them along.
    EXPECT_EQ(static_cast<CPropertyDataAtlasTexture*>(from.get())->getFrames().size(), 5u);
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.0f));
    EXPECT_EQ(texture(), first.get());
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 0.5f));
    EXPECT_EQ(texture(), third.get());
    EXPECT_TRUE(from->interpolate(to.get(), out.get(), 1.0f));
    EXPECT_EQ(texture(), last.get());
    auto copy = core::adopt<IPropertyData>(from->clone());
    EXPECT_EQ(static_cast<CPropertyDataAtlasTexture*>(copy.get())->getFrames().size(), 5u);
    copy.reset();

    // Counting down.
    to->prepareInterpolation(from.get());
    // A quarter of the way from 5 down to 1 is one frame: 5 - 0.25 * 4 = 4.
    EXPECT_TRUE(to->interpolate(from.get(), out.get(), 0.25f));
    EXPECT_EQ(texture(), fourth.get());

    // Without a frame number it switches at the end only.
    PropertyDataPtr plain = CPropertyDataAtlasTexture::create(nullptr);
    plain->fromStringW(w("anim/plain.png")); // no content manager yet: ignored
    EXPECT_EQ(plain->toStringW(), core::stringw());
    // Replaced by a value that has a manager, as the one before could not load any name.
    plain.reset(new CPropertyDataAtlasTexture(c.manager.get()));
    plain->fromStringW(w("anim/plain.png"));
    plain->fromStringW(core::stringw()); // an empty text changes nothing
    EXPECT_EQ(plain->toStringW(), w("anim/plain.png"));
    PropertyDataPtr other(new CPropertyDataAtlasTexture(c.manager.get()));
    other->fromStringW(w("anim/other.png"));
    plain->prepareInterpolation(other.get());
    // True although this is still the start value: the output held frame 4 until now, so taking
    // plain.png is a change.
    EXPECT_TRUE(plain->interpolate(other.get(), out.get(), 0.9f));
    EXPECT_EQ(out->toStringW(), w("anim/plain.png"));
    EXPECT_TRUE(plain->interpolate(other.get(), out.get(), 1.0f));
    EXPECT_EQ(out->toStringW(), w("anim/other.png"));
}
