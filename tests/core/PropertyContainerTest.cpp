/*
 * Tests the container of named, typed values: its XML form, its lookups, the factory that creates
 * values from type names, and objects that save themselves into it. The helpers build UTF-16
 * documents in memory, run them through a reader into a container, and collect what a writer
 * produces, so loading and saving can be compared byte for byte. Entries keep their order and may
 * share a name, in which case the later one is found. Missing names and wrong types read as zero
 * values rather than as errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/PropertyDataProperties.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/SerializableObject.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// UTF-16 little-endian bytes of a UTF-8 text, as the XML writer produces.
std::string utf16(const std::string& utf8)
{
    const stringw wide = utf8ToWide(utf8.c_str());
    std::string bytes;
    for (u32 i = 0; i < wide.size(); ++i)
    {
        // The low byte goes first: the euro sign U+20AC becomes AC 20.
        bytes.push_back(static_cast<char>(wide[i] & 0xFF));
        bytes.push_back(static_cast<char>(wide[i] >> 8));
    }
    return bytes;
}

// Puts the byte order mark and the XML declaration before the body. The tests use the result both
// as input and as expected output, so it must match the writer's header exactly.
std::string document(const std::string& body)
{
    // The explicit length of 2 takes just the two mark bytes, which stay outside the UTF-16
    // conversion.
    return std::string("\xFF\xFE", 2) + utf16("<?xml version=\"1.0\"?>\r\n" + body);
}

// A reader over the bytes, standing on the first element.
io::IXmlReader* readerOn(const std::string& bytes)
{
    auto file = core::adopt(new io::CVirtualFile(stringw(u"doc.xml"), 256));
    file->write(bytes.data(), static_cast<u32>(bytes.size()));
    // Writing left the position at the end; without going back, the reader would find nothing to
    // read.
    file->seek(0);
    io::IXmlReader* reader = io::createXmlReader(file.get());
    // The local reference goes before reading starts, so the reader must keep the file alive by
    // itself.
    file.reset();
    // Steps over the XML declaration and anything else before the first element, because load
    // expects the reader to stand on the element it reads.
    while (reader && reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
    {
    }
    // The caller owns the reader and must adopt or drop it.
    return reader;
}

// Loads a whole document into the container. With checkName set, the root element must have the
// given name; an empty elementName means the default, Properties.
bool loadFrom(CPropertyContainer& container, const std::string& bytes, bool checkName = true,
              const stringw& elementName = stringw())
{
    auto reader = core::adopt<io::IXmlReader>(readerOn(bytes));
    const bool ok = container.load(reader.get(), checkName, elementName);
    return ok;
}

// Returns the bytes the container saves. Without header both the byte order mark and the
// declaration are left out; without enclosing only the entries are written, with no element around
// them and no indentation.
std::string saveOf(const CPropertyContainer& container, bool header = true, bool enclosing = true)
{
    auto file = core::adopt(new io::CVirtualFile(stringw(u"out.xml"), 256));
    auto writer = core::adopt<io::IXmlWriter>(io::createXmlWriter(file.get()));
    container.save(writer.get(), header, stringw(), enclosing);
    // The writer is released before the size is taken, so the bytes are read after its last
    // possible write.
    writer.reset();
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}
} // namespace

TEST(PropertyContainer, DocumentRoundTripsByteIdentical)
{
    // The layout is the writer's own: tabs, CRLF line ends, a space before the closing slash,
    // escaped & and <, and numbers without trailing zeros. Any other spelling could load equally
    // well but would fail the byte comparison below.
    const std::string doc = document(
        "<Properties>\r\n"
        "\t<int Name=\"Count\" Value=\"-12\" />\r\n"
        "\t<bool Name=\"Visible\" Value=\"true\" />\r\n"
        "\t<float Name=\"Speed\" Value=\"0.5\" />\r\n"
        "\t<color Name=\"Tint\" Value=\"ff00ff00\" />\r\n"
        "\t<colorf Name=\"Light\" Value=\"1;0.5;0;1\" />\r\n"
        "\t<vector2d Name=\"Pivot\" Value=\"0.5;-2\" />\r\n"
        "\t<vector3d Name=\"Position\" Value=\"10;20;0\" />\r\n"
        "\t<rect Name=\"Bounds\" Value=\"0;0;1366;768\" />\r\n"
        "\t<string Name=\"Dup\" Value=\"first &amp; &lt;one&gt;\" />\r\n"
        "\t<stringw Name=\"Title\" Value=\"Caf\xC3\xA9 \xE2\x82\xAC\" />\r\n"
        "\t<string Name=\"Dup\" Value=\"second\" />\r\n"
        "\t<stringwArray Name=\"Lines\">\r\n"
        "\t\t<stringw Value=\"a\" />\r\n"
        "\t\t<stringw Value=\"b\" />\r\n"
        "\t</stringwArray>\r\n"
        "\t<properties Name=\"Nested\">\r\n"
        "\t\t<int Name=\"Inner\" Value=\"7\" />\r\n"
        "\t\t<stringwArray Name=\"Empty\">\r\n"
        "\t\t</stringwArray>\r\n"
        "\t\t<properties Name=\"Deeper\">\r\n"
        "\t\t\t<bool Name=\"Flag\" Value=\"false\" />\r\n"
        "\t\t</properties>\r\n"
        "\t</properties>\r\n"
        "</Properties>\r\n");
    auto c = core::adopt<CPropertyContainer>(new CPropertyContainer);
    ASSERT_TRUE(loadFrom(*c, doc));
    // Counts top-level entries only: both Dup entries count, and Nested is one entry whatever it
    // holds.
    EXPECT_EQ(c->getCount(), 13u);
    EXPECT_EQ(c->getInt("Count"), -12);
    EXPECT_TRUE(c->getBool("Visible"));
    EXPECT_EQ(c->getColor("Tint"), video::SColor(0xFF00FF00));
    EXPECT_EQ(c->getRect("Bounds"), rectf(0, 0, 1366, 768));
    // Two entries under one name: lookups find the later one.
    EXPECT_EQ(c->getString("Dup"), stringc("second"));
    // The first Dup stays at index 8 and the later one at 10, so both are written back when
    // saving.
    EXPECT_EQ(c->indexOf("Dup"), 10);
    EXPECT_EQ(c->getNameByIndex(8), stringc("Dup"));
    EXPECT_EQ(c->getStringW("Title"), utf8ToWide("Caf\xC3\xA9 \xE2\x82\xAC"));
    const array<stringw> lines = c->getStringWArray("Lines");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], stringw(u"b"));
    CPropertyContainer* nested = c->getProperties("Nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getInt("Inner"), 7);
    ASSERT_NE(nested->getProperties("Deeper"), nullptr);
    EXPECT_TRUE(nested->getProperties("Deeper")->contains("Flag"));

    EXPECT_EQ(saveOf(*c), doc);

    // A clone is deep and saves the same document.
    auto copy = core::adopt<CPropertyContainer>(c->clone());
    // A different nested object shows that the clone copies nested containers instead of sharing
    // them.
    EXPECT_NE(copy->getProperties("Nested"), nested);
    EXPECT_EQ(saveOf(*copy), doc);
}

TEST(PropertyContainer, LoadEdgeCases)
{
    CPropertyContainer c;
    // Present before loading, to show that load replaces the old contents instead of adding to
    // them.
    c.setInt("Old", 1);
    // Unregistered type: an entry without value, left out when saving;
    // a value without name is not stored.
    ASSERT_TRUE(loadFrom(c, document("<Properties>\r\n"
                                     "\t<widget Name=\"Odd\" Value=\"1\" />\r\n"
                                     "\t<int Value=\"3\" />\r\n"
                                     "\t<Int Name=\"Case\" Value=\"3\" />\r\n"
                                     "\t<int Name=\"Kept\" Value=\"3\" />\r\n"
                                     "</Properties>\r\n")));
    EXPECT_FALSE(c.contains("Old"));
    // Odd, Case and Kept remain. Type names are case-sensitive, so Int is as unknown as widget and
    // its entry has no value.
    EXPECT_EQ(c.getCount(), 3u);
    EXPECT_TRUE(c.contains("Odd"));
    EXPECT_FALSE(c.get("Odd"));
    EXPECT_FALSE(c.get("Case"));
    EXPECT_EQ(saveOf(c, false, false), utf16("<int Name=\"Kept\" Value=\"3\" />\r\n"));

    // List items contribute their first attribute whatever its name; a
    // self-closing list is empty.
    ASSERT_TRUE(loadFrom(c, document("<Properties><stringwArray Name=\"L\"><stringw Other=\"x\"/><note/>"
                                     "<stringw Value=\"y\"></stringw></stringwArray>"
                                     "<stringwArray Name=\"E\"/><int Name=\"After\" Value=\"2\"/></Properties>")));
    const array<stringw> items = c.getStringWArray("L");
    // The note element is not a stringw item and adds nothing, so two items remain.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], stringw(u"x"));
    EXPECT_EQ(items[1], stringw(u"y"));
    // contains tells an empty list from a missing one; getStringWArray alone returns an empty
    // array for the former.
    EXPECT_TRUE(c.contains("E"));
    EXPECT_TRUE(c.getStringWArray("E").empty());
    // After follows a self-closing list, so reading that list must not run on into its siblings.
    EXPECT_EQ(c.getInt("After"), 2);

    // Another element name: false, and the container is empty.
    EXPECT_FALSE(loadFrom(c, document("<Settings>\r\n\t<int Name=\"A\" Value=\"1\" />\r\n</Settings>\r\n")));
    // The old entries are gone even though the load failed, so a caller cannot rely on them after
    // a false result.
    EXPECT_EQ(c.getCount(), 0u);
    EXPECT_TRUE(loadFrom(c, document("<Settings>\r\n\t<int Name=\"A\" Value=\"1\" />\r\n</Settings>\r\n"), true,
                         stringw(u"Settings")));
    EXPECT_EQ(c.getInt("A"), 1);
    EXPECT_TRUE(loadFrom(c, document("<Properties />\r\n")));
    EXPECT_EQ(c.getCount(), 0u);
    // Null readers and writers are refused with false instead of being dereferenced.
    EXPECT_FALSE(c.load(nullptr));
    EXPECT_FALSE(c.save(nullptr));

    // An empty container with enclosing element: just the two tags.
    EXPECT_EQ(saveOf(c), document("<Properties>\r\n</Properties>\r\n"));
}

// Nests 200 containers to check that loading limits its depth without losing its place in the
// document.
TEST(PropertyContainer, DeeplyNestedPropertiesAreCutOff)
{
    std::string body;
    const int depth = 200;
    for (int i = 0; i < depth; ++i)
        body += "<properties Name=\"p\">";
    body += "<int Name=\"x\" Value=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        body += "</properties>";
    CPropertyContainer c;
    ASSERT_TRUE(loadFrom(c, document("<Properties>" + body + "<int Name=\"After\" Value=\"5\"/></Properties>")));
    // This entry comes after all 200 closing tags, so it is found only if the levels that were cut
    // off are skipped as a whole.
    EXPECT_EQ(c.getInt("After"), 5);
    u32 levels = 0;
    for (CPropertyContainer* p = c.getProperties("p"); p; p = p->getProperties("p"))
        ++levels;
    // The bounds are loose on purpose of the check: more than 10 levels must load and fewer than
    // 200, while the exact limit is left open.
    EXPECT_GT(levels, 10u);
    EXPECT_LT(levels, static_cast<u32>(depth));
}

TEST(PropertyContainer, EntriesAndTypedAccess)
{
    CPropertyContainer c;
    c.setInt("A", 1);
    c.setFloat("B", 2.5f);
    c.setString("C", stringc("three"));
    // Setting an existing name replaces the value in place, so A stays at index 0 and the count
    // stays 3.
    c.setInt("A", 10); // keeps its position
    EXPECT_EQ(c.indexOf("A"), 0);
    EXPECT_EQ(c.getInt("A"), 10);
    EXPECT_EQ(c.getCount(), 3u);

    // Wrong types and missing names read as zero; the text works for any type.
    EXPECT_EQ(c.getInt("B"), 0);
    // Typed getters do not convert between numbers: the int 10 in A reads as 0.0 through getFloat.
    // Only stringValueOf turns a value of another type into text.
    EXPECT_EQ(c.getFloat("A"), 0.0f);
    EXPECT_EQ(c.getString("B"), stringc());
    EXPECT_EQ(CPropertyContainer::stringValueOf(c.get("B")), stringc("2.5"));
    EXPECT_EQ(CPropertyContainer::vector3dValueOf(c.get("Missing")), vector3df());
    EXPECT_EQ(CPropertyContainer::colorValueOf(PropertyDataPtr()), video::SColor(0));
    EXPECT_EQ(CPropertyContainer::nameIdValueOf(c.get("C")), NameId("three"));
    // Index 3 is one past the last entry and gives a null value and an empty name.
    EXPECT_EQ(c.getByIndex(3), PropertyDataPtr());
    EXPECT_TRUE(c.getNameByIndex(3).empty());

    // Later entries move down by one, so indices taken before a removal are no longer valid.
    c.removeAt(0);
    EXPECT_EQ(c.indexOf("B"), 0);
    EXPECT_EQ(c.indexOf("C"), 1);
    EXPECT_FALSE(c.contains("A"));
    // A missing name and indices on either side of the range leave the container unchanged.
    c.remove("Missing");
    c.removeAt(5);
    c.removeAt(-1);
    EXPECT_EQ(c.getCount(), 2u);
    // Replaces the value but keeps the name, and the type may change: B goes from float to bool.
    c.setByIndex(0, CPropertyDataBool::create(true));
    EXPECT_TRUE(c.getBool("B"));
    c.setByIndex(9, CPropertyDataBool::create(true));

    // Duplicates from add: removing the later one makes the earlier findable.
    c.add("D", CPropertyDataInt::create(1));
    // add appends even if the name exists, where setInt would overwrite. remove below takes out
    // one entry, the later of the two.
    c.add("D", CPropertyDataInt::create(2));
    EXPECT_EQ(c.getInt("D"), 2);
    c.remove("D");
    EXPECT_EQ(c.getInt("D"), 1);

    // Nested containers are held by reference.
    auto inner = core::adopt(new CPropertyContainer);
    c.setProperties("Inner", inner.get());
    // One reference is held here and one by the container, so the object is shared rather than
    // copied.
    EXPECT_EQ(inner->getReferenceCount(), 2);
    EXPECT_EQ(c.getProperties("Inner"), inner.get());
}

// Lookups by a C text walk the index in place: they must find exactly the
// entry a lookup by string finds, for names that order by bytes above 0x7F
// (which order as negative), by prefixes and by length.
TEST(PropertyContainer, LookupByTextFindsWhatLookupByStringFinds)
{
    // "ab" appears at index 2 and again at 9, so a lookup must choose the last of equal names, not
    // just any match.
    const char* names[] = {"m", "a", "ab", "abc", "\xE9", "\xE9t\xE9", "z", "A", "Z\x7F", "ab", "\xC3\xA9", "b"};
    // Besides the names themselves, the probes include near misses: prefixes such as "\xC3",
    // longer texts such as "abcd", and neighbours in the order such as "aa".
    const char* probes[] = {"m", "a", "ab", "abc", "abcd", "", "\xE9", "\xE9t", "\xE9t\xE9", "z", "A", "Z", "Z\x7F",
                            "\xC3", "\xC3\xA9", "b", "B", "\x7F", "\xFF", "aa", "n"};
    CPropertyContainer c;
    // Each value is its own index, so getInt also reveals which duplicate was found.
    for (u32 i = 0; i < sizeof names / sizeof names[0]; ++i)
        c.add(stringc(names[i]), CPropertyDataInt::create(static_cast<s32>(i)));
    // A few entries, then enough for the index by name, then a few again.
    for (u32 round = 0; round < 3; ++round)
    {
        // Twenty more entries raise the count from 12 to 32, which puts f7 at 12 + 7 = 19 and f19
        // at 31.
        if (round == 1)
            for (s32 i = 0; i < 20; ++i)
                c.add(stringc("f") + stringc(i), CPropertyDataInt::create(100 + i));
        // Removes from the end until the original 12 remain, so their indices do not shift.
        if (round == 2)
            while (c.getCount() > sizeof names / sizeof names[0])
                c.removeAt(static_cast<s32>(c.getCount()) - 1);
        for (const char* probe : probes)
        {
            // The last entry of the name, by a plain walk over the entries.
            s32 expected = -1;
            for (u32 i = 0; i < c.getCount(); ++i)
                if (c.getNameByIndex(i) == stringc(probe))
                    expected = static_cast<s32>(i);
            EXPECT_EQ(c.indexOf(probe), expected) << probe;
            EXPECT_EQ(c.indexOf(stringc(probe)), expected) << probe;
            EXPECT_EQ(c.contains(probe), expected >= 0) << probe;
            // A missing name reads as 0, and so does "m", whose value really is 0; the contains
            // check above separates the two.
            EXPECT_EQ(c.getInt(probe), expected >= 0 ? expected : 0) << probe;
        }
        EXPECT_EQ(c.indexOf("f7"), round == 1 ? 19 : -1);
        // The copy must answer lookups like the original, in both the small and the large state.
        auto copy = core::adopt(c.clone());
        EXPECT_EQ(copy->indexOf("ab"), 9);
        EXPECT_EQ(copy->indexOf("f19"), round == 1 ? 31 : -1);
    }
    EXPECT_EQ(c.indexOf("ab"), 9);
    // A null text is treated as not found.
    EXPECT_EQ(c.indexOf(static_cast<const char*>(nullptr)), -1);
}

TEST(PropertyDataFactory, CreatesByExactTypeName)
{
    auto f = core::adopt(new CPropertyDataFactory);
    const char* names[] = {"bool",   "int",    "float",   "color",        "colorf",    "vector2d",
                           "vector3d", "rect", "string",  "stringw",      "stringwArray", "properties"};
    for (const char* name : names)
    {
        PropertyDataPtr v(f->create(stringw(name)));
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->getTypeName(), stringw(name));
        // The handle is the only owner: a higher count would mean that create left a reference
        // nobody releases, and the value would leak.
        EXPECT_EQ(v->getReferenceCount(), 1);
    }
    EXPECT_EQ(f->create(stringw(u"Int")), nullptr);
    EXPECT_EQ(f->create(stringw(u"widget")), nullptr);
    PropertyDataPtr i(f->create(stringw(u"int")));
    EXPECT_EQ(CPropertyContainer::intValueOf(i), 0);

    // The first creator of a name stays.
    EXPECT_FALSE(f->registerType(stringw(u"int"), [](content::CContentManager*) -> IPropertyData* {
        return new CPropertyDataInt(99);
    }));
    EXPECT_EQ(CPropertyContainer::intValueOf(PropertyDataPtr(f->create(stringw(u"int")))), 0);
    f->unregisterType(stringw(u"int"));
    EXPECT_EQ(f->create(stringw(u"int")), nullptr);
    // After unregisterType the name is free again, so the same registration now succeeds.
    EXPECT_TRUE(f->registerType(stringw(u"int"), [](content::CContentManager*) -> IPropertyData* {
        return new CPropertyDataInt(99);
    }));

    // Containers read through the installed factory.
    CPropertyDataFactory::setShared(f.get());
    EXPECT_EQ(CPropertyDataFactory::getShared(), f.get());
    CPropertyContainer c;
    ASSERT_TRUE(loadFrom(c, document("<Properties><int Name=\"N\" Value=\"abc\"/></Properties>")));
    EXPECT_EQ(c.getInt("N"), 0); // created as 99, then read from its text
    CPropertyDataFactory::setShared(nullptr);
    EXPECT_NE(CPropertyDataFactory::getShared(), f.get());
}

TEST(PropertyDataProperties, ValueBehaviour)
{
    CPropertyDataProperties empty;
    EXPECT_EQ(saveOf(CPropertyContainer()), document("<Properties>\r\n</Properties>\r\n"));
    {
        CPropertyContainer holder;
        holder.set("Nothing", PropertyDataPtr(new CPropertyDataProperties));
        // A value without container writes nothing at all.
        EXPECT_EQ(saveOf(holder, false, false), utf16("\r\n"));
    }
    auto inner = core::adopt(new CPropertyContainer);
    inner->setInt("X", 1);
    // Both values refer to the same container, which therefore has three references: inner, a and
    // b.
    CPropertyDataProperties a(inner.get()), b(inner.get());
    EXPECT_TRUE(a.equals(b));
    PropertyDataPtr copy(a.clone());
    // Equality compares which container is held, not its contents: the clone has the same X and is
    // still unequal.
    EXPECT_FALSE(copy->equals(a)); // a clone holds a clone of the container
    EXPECT_EQ(propertyCast<CPropertyDataProperties>(copy)->getContainer()->getInt("X"), 1);
    // Containers cannot be blended, so interpolate reports false.
    EXPECT_FALSE(a.interpolate(&b, &empty, 1.0f));
    EXPECT_TRUE(a.toString().empty());
    a.setContainer(nullptr);
    // Clearing a gives up its reference, leaving inner and b. The cloned value holds its own
    // container and does not count here.
    EXPECT_EQ(inner->getReferenceCount(), 2);
}

namespace
{
// Minimal serializable object whose two fields treat missing entries differently when loading.
struct Settings : io::ISerializableObject
{
    s32 volume = 0;
    stringw title;
    void saveProperties(CPropertyContainer* container) const override
    {
        container->setInt("Volume", volume);
        container->setStringW("Title", title);
    }
    void loadProperties(const CPropertyContainer* container) override
    {
        // Without this test a missing entry would read as 0 and overwrite the current volume. The
        // title below has no such test, so a missing one clears it.
        if (container->contains("Volume"))
            volume = container->getInt("Volume");
        title = container->getStringW("Title");
    }
};
} // namespace

TEST(SerializableObject, SavesIntoAndLoadsFromAContainer)
{
    Settings source;
    source.volume = 7;
    source.title = u"Game";
    auto container = core::adopt(new CPropertyContainer());
    // Calls go through the base interface, the way code that doesn't know the concrete type would
    // make them.
    io::ISerializableObject* part = &source;
    part->saveProperties(container.get());
    EXPECT_EQ(container->getCount(), 2u);

    Settings target;
    // A value other than 7 and 0 shows that loading really replaced it.
    target.volume = 3;
    static_cast<io::ISerializableObject&>(target).loadProperties(container.get());
    EXPECT_EQ(target.volume, 7);
    EXPECT_EQ(target.title, stringw(u"Game"));

    // A missing value leaves the field that is tested for presence alone.
    container->remove("Volume");
    // Set again because the earlier load stored 7; only an untouched field still holds 3
    // afterwards.
    target.volume = 3;
    target.loadProperties(container.get());
    EXPECT_EQ(target.volume, 3);
}
