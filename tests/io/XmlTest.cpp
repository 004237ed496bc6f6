/*
 * Checks the XML reader and the XML writer through bytes held in memory. Most reader tests build a
 * byte string, pass it to nodeStream() and compare the resulting lines with the expected ones, so
 * a change in node order, names, values or the empty flag shows up as a text difference. The
 * encode helpers turn one 16-bit text into marked UTF-8, UTF-16 and UTF-32 bytes, so that a single
 * expected list serves every encoding. Tests of typed values, entities, lookups and damage drive a
 * reader directly. The writer tests compare output with a stored file byte by byte and also feed
 * it back through nodeStream().
 */
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "tests/TestPaths.h"
#include "tests/io/IoTestUtil.h"

using namespace ketra;
using namespace ketra::io;
using ketra::test::W;

namespace
{
std::string narrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
    {
        const c16 c = text[i];
        if (c >= 32 && c < 127)
            out += static_cast<char>(c);
        else
        {
            // A 16-bit unit needs at most four hex digits, so the longest result takes seven bytes
            // with its closing zero.
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

// Reads a whole document from bytes into one line per read() call.
std::vector<std::string> nodeStream(const std::string& bytes, size_t limit = 10000)
{
    // The file is given a writable pointer into this string. Being declared first, the string is
    // destroyed after the file and the reader.
    std::string copy = bytes;
    CBufferFile file(copy.data(), static_cast<s32>(copy.size()), W("doc.xml"), false);
    auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
    std::vector<std::string> nodes;
    // The limit turns a reader that never ends into a failed comparison instead of a hanging test.
    // As read() is called before the size is compared, reaching the limit uses up one more node,
    // which is not recorded.
    while (reader->read() && nodes.size() < limit)
    {
        // The name also carries the content of text, comment and CDATA nodes, so "3:x" is a text
        // node holding x. The number is the raw node type: 1 opens an element, 2 closes one, 3 is
        // text, 4 a comment, 5 CDATA and 6 a "<?" node.
        std::string line = std::to_string(reader->getNodeType()) + ":" + narrow(reader->getNodeName());
        // Later nodes can still answer with the attributes of the element before them, so printing
        // these for other node types would repeat them in the stream.
        if (reader->getNodeType() == EXN_ELEMENT)
        {
            for (u32 i = 0; i < reader->getAttributeCount(); ++i)
                line += " " + narrow(reader->getAttributeName(i)) + "=[" + narrow(reader->getAttributeValue(i)) + "]";
            if (reader->isEmptyElement())
                line += " /";
        }
        nodes.push_back(line);
    }
    return nodes;
}

// Puts the byte order mark in front and splits each unit into two bytes: U+20AC gives AC 20 in
// little endian order and 20 AC in big endian order.
std::string encodeUtf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (c16 c : text)
    {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// Widens each 16-bit unit to four bytes on its own. Surrogate pairs are not joined, so the text
// must hold only characters up to U+FFFF, as kDocument does.
std::string encodeUtf32(const std::u16string& text, bool bigEndian)
{
    // The length has to be given because the marks contain zero bytes. Without it the big endian
    // mark would be an empty string, and the little endian one would shrink to the UTF-16 mark.
    std::string out = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (c16 c : text)
    {
        const char b[4] = {0, 0, static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        out += bigEndian ? std::string(b, 4) : std::string{b[3], b[2], b[1], b[0]};
    }
    return out;
}

// Writes one to three bytes per unit after the mark: U+00E9 becomes C3 A9 and U+20AC becomes E2 82
// AC. A surrogate pair would come out as two three-byte sequences, so it must not occur in the
// text.
std::string encodeUtf8(const std::u16string& text)
{
    std::string out = "\xEF\xBB\xBF";
    for (c16 c : text)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A small scene-like document holding non-ASCII text.
const std::u16string kDocument =
    u"<?xml version=\"1.0\"?>\r\n<Scene name=\"caf\u00E9 \u0101\u20AC\">\r\n\t<Node x='1' y=\"a &amp; b\"/>\r\n"
    u"\t<!-- note -->\r\n\t<Text>Gr\u00FC\u00DFe &lt;3</Text>\r\n</Scene>\r\n";

// White space of one or two characters between tags gives no node, while three or more do. So the
// bare "\r\n" after the declaration and after </Text> is missing here, but each "\r\n\t" has its
// line.
const std::vector<std::string> kDocumentNodes = {
    "6:",
    "1:Scene name=[caf\\u00E9 \\u0101\\u20AC]",
    "3:\\u000D\\u000A\\u0009",
    "1:Node x=[1] y=[a & b] /",
    "3:\\u000D\\u000A\\u0009",
    "4: note ",
    "3:\\u000D\\u000A\\u0009",
    "1:Text",
    "3:Gr\\u00FC\\u00DFe <3",
    "2:Text",
    "2:Scene",
    "2:Scene", // the final line break: one more true with the previous node
};
} // namespace

// Five encodings of the same text must agree with one list, so a fault in a single decoder shows
// up alone.
TEST(XmlReader, EveryEncodingGivesTheSameNodeStream)
{
    EXPECT_EQ(nodeStream(encodeUtf8(kDocument)), kDocumentNodes);
    EXPECT_EQ(nodeStream(encodeUtf16(kDocument, false)), kDocumentNodes);
    EXPECT_EQ(nodeStream(encodeUtf16(kDocument, true)), kDocumentNodes);
    EXPECT_EQ(nodeStream(encodeUtf32(kDocument, false)), kDocumentNodes);
    EXPECT_EQ(nodeStream(encodeUtf32(kDocument, true)), kDocumentNodes);

    // Without a mark every byte is one character (ISO 8859-1): in names,
    // values and texts with and without references, comments and CDATA.
    const std::string latin1 = "<a v=\"caf\xE9\">\xFC</a>";
    EXPECT_EQ(nodeStream(latin1), (std::vector<std::string>{"1:a v=[caf\\u00E9]", "3:\\u00FC", "2:a"}));
    EXPECT_EQ(nodeStream("<\xE9l \xE0=\"\xFF&amp;\x80\">\xFC&lt;\xA0</\xE9l><!--\xFF--><![CDATA[\xFE]]>"),
              (std::vector<std::string>{"1:\\u00E9l \\u00E0=[\\u00FF&\\u0080]", "3:\\u00FC<\\u00A0", "2:\\u00E9l",
                                        "4:\\u00FF", "5:\\u00FE"}));
}

TEST(XmlReader, ReferencesAndQuotesAtEveryOffsetOfLongRuns)
{
    // Texts and values are scanned, and 8-bit ones widened, in blocks: a
    // reference, a closing quote or the end of the file falls on every
    // offset of a block, in 8-bit and in 16-bit documents, and a value of
    // every length lies far from the end.
    const auto wide = [](const std::string& text) {
        // Widens char by char, which is right for ASCII only: where char is signed, a byte from
        // 0x80 up would turn into a different 16-bit value.
        return encodeUtf16(std::u16string(text.begin(), text.end()), false);
    };
    for (size_t at = 0; at <= 40; ++at)
    {
        // The two runs together are always 40 characters long, so the reference slides through a
        // text of constant length. With at = 3, the value is three x, "&lt;" and 37 y.
        const std::string before(at, 'x');
        const std::string after(40 - at, 'y');
        const std::string document =
            "<a w=\"" + before + "\" v=\"" + before + "&lt;" + after + "\">" + before + "&gt;" + after + "</a>";
        const std::vector<std::string> nodes = {"1:a w=[" + before + "] v=[" + before + "<" + after + "]",
                                                "3:" + before + ">" + after, "2:a"};
        EXPECT_EQ(nodeStream(document), nodes) << at;
        EXPECT_EQ(nodeStream(wide(document)), nodes) << at;
        // A value closed by the last character of the file is kept; one whose
        // quote never comes is not.
        for (const std::string& cut : {"<a v='" + before + "'", wide("<a v='" + before + "'")})
            EXPECT_EQ(nodeStream(cut), (std::vector<std::string>{"1:a v=[" + before + "]"})) << at;
        // The element is still reported when its tag is cut, with the attributes completed before
        // the cut: w stays and v is dropped.
        for (const std::string& cut : {"<a w='1' v='" + before, wide("<a w='1' v='" + before)})
            EXPECT_EQ(nodeStream(cut), (std::vector<std::string>{"1:a w=[1]"})) << at;
    }
}

TEST(XmlReader, Utf8NeedsItsMark)
{
    // With the mark, C3 A9 is one character, U+00E9; without it the same bytes are two. Index 1 is
    // the text node after the opening tag.
    EXPECT_EQ(nodeStream("\xEF\xBB\xBF<a>\xC3\xA9</a>")[1], "3:\\u00E9");
    EXPECT_EQ(nodeStream("<a>\xC3\xA9</a>")[1], "3:\\u00C3\\u00A9");
    // Characters beyond 16 bits become "?"; a lead byte cut by the end of
    // the file reads no further than the file.
    EXPECT_EQ(nodeStream("\xEF\xBB\xBF<a>\xF0\x9F\x98\x80</a>")[1], "3:?");
    // E2 announces two more bytes that are not there. As trailing text it gives one more read with
    // the previous node, which is the second "2:a".
    EXPECT_EQ(nodeStream("\xEF\xBB\xBF<a>x</a>\xE2"), (std::vector<std::string>{"1:a", "3:x", "2:a", "2:a"}));
}

TEST(XmlReader, ElementAndTagQuirks)
{
    struct Case
    {
        // The document ends at its first zero byte, so a case with zero bytes cannot be put in
        // this table.
        const char* document;
        std::vector<std::string> nodes;
    };
    // In the DOCTYPE case the inner "<" and ">" are counted as a pair, so the node ends at the
    // last ">". Two characters are then dropped after "<!" and two before that ">", as the dashes
    // of a comment would be: "DO" and ">]" go, and "CTYPE x [<!ENTITY y "z"" is left. A closing
    // tag keeps the space before its ">", hence "2:b ".
    const std::vector<Case> cases = {
        {"<a x='say \"hi\"' y=\"it's > 1\r\nok\"/>", {"1:a x=[say \"hi\"] y=[it's > 1\\u000D\\u000Aok] /"}},
        {"<b ></b >", {"1:b", "2:b "}},
        {"<c/>", {"1:c /"}},
        {"<d k = \"v\" k=\"w\"></d>", {"1:d k=[v] k=[w]", "2:d"}},
        {"<e>\r\n<f/>\r\n\t<g/></e>", {"1:e", "1:f /", "3:\\u000D\\u000A\\u0009", "1:g /", "2:e"}},
        {"<h> </h>", {"1:h", "2:h"}},
        {"<i>   </i>", {"1:i", "3:   ", "2:i"}},
        {"<![CDATA[a<b>]]c]]><!DOCTYPE x [<!ENTITY y \"z\">]><?pi x?>",
         // The "<!" body is cut as if it were "<!--...-->"; "<?" keeps the last text.
         {"5:a<b>]]c", "4:CTYPE x [<!ENTITY y \"z\"", "6:CTYPE x [<!ENTITY y \"z\""}},
        {"<j>text at the end", {"1:j", "1:j"}},
        // Long names end only where their own characters say, whatever else
        // of the kind (control characters, quotes, "=") they hold.
        {"<long\x01name\x7f-with\"quote=x x\x02" "attr-name-longer-than-16=\"v\"/>",
         {"1:long\\u0001name\\u007F-with\"quote=x x\\u0002attr-name-longer-than-16=[v] /"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeStream(c.document), c.nodes) << c.document;
}

TEST(XmlReader, EntitiesAreReplacedOnceAndOnlyFromTheTable)
{
    // Replaced text is not scanned again: "&amp;lt;" becomes "&lt;" and not "<". A reference
    // without an entry (&#65;), a lone "&" and "&lt" without its semicolon stay as written.
    const auto nodes = nodeStream("<a v=\"&amp;lt; &#65; & &quot;&apos;&gt;&#xD;&#xA;&lt\">&amp;amp;&lt;</a>");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], "1:a v=[&lt; &#65; & \"'>\\u000D\\u000A&lt]");
    EXPECT_EQ(nodes[1], "3:&amp;<");

    // Names are never decoded; an added entity works for every reader.  In
    // 8-bit text a byte matches the character of its number only.
    std::string doc = "<a&amp; v='&euro;' w='&\xE9;' x='&\x01;'/>";
    CBufferFile file(doc.data(), static_cast<s32>(doc.size()), W("e.xml"), false);
    auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
    EXPECT_EQ(reader->getEntityTable().size(), 7u);
    // The first character of an entity string is the replacement; the rest is the reference
    // without its "&" but with the semicolon. This entry therefore turns "&euro;" into U+20AC.
    reader->addEntity(core::stringw(u"\u20ACeuro;"));
    reader->addEntity(core::stringw(u"\u00C9\u00E9;"));
    // U+0101 has 01 as its low byte. The document holds the byte 01 in that place, so a comparison
    // of low bytes alone would wrongly give "!" for the third value.
    reader->addEntity(core::stringw(u"!\u0101;"));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeName(), W("a&amp;"));
    EXPECT_EQ(reader->getAttributeValue(0u), core::stringw(u"\u20AC"));
    EXPECT_EQ(reader->getAttributeValue(1u), core::stringw(u"\u00C9"));
    EXPECT_EQ(reader->getAttributeValue(2u), core::stringw(u"&\u0001;"));
}

TEST(XmlReader, TextsAskedForOnlyNowAndThenAreTheCurrentNodes)
{
    // Each node's texts are asked for on some reads only, in another order
    // (by name, typed, by index) and never on others; what is answered must
    // be the current node's, never one made for an earlier node.
    const std::u16string doc = u"<r><a x=\"1&amp;2\" y=\"7\">t&lt;1</a>\r\n\t<b y=\"8\" x=\"3\"/>"
                               u"<!--c--><c x=\"5\"/>\r\n\t<![CDATA[d]]><e/></r>";
    const std::string narrowDoc(doc.begin(), doc.end());
    for (const std::string& bytes : {narrowDoc, encodeUtf16(doc, false)})
    {
        std::string copy = bytes;
        CBufferFile file(copy.data(), static_cast<s32>(copy.size()), W("doc.xml"), false);
        auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
        std::vector<std::string> seen;
        for (u32 n = 0; reader->read(); ++n)
        {
            const u32 count = reader->getAttributeCount();
            // This reaches reads 1, 4, 7 and 10, but 4 and 10 have no attributes and add nothing.
            // At read 1 the value "1&2" must be decoded and then parsed up to the "&", giving 1.
            if (n % 3 == 1 && count > 0)
                seen.push_back(std::to_string(n) + " x#" + std::to_string(reader->getAttributeValueAsInt(W("x"), -1)));
            if (n % 2 == 0)
            {
                std::string line = std::to_string(reader->getNodeType()) + ":" + narrow(reader->getNodeData());
                // Counts down with an unsigned index: the test comes before the decrement, so a
                // count of zero ends the loop at once.
                for (u32 i = count; i-- > 0;)
                    line += " " + narrow(reader->getAttributeValue(i)) + "<" + narrow(reader->getAttributeName(i));
                seen.push_back(std::to_string(n) + " " + line);
            }
        }
        ASSERT_EQ(nodeStream(bytes).size(), 12u);
        // Reads 3, 5, 9 and 11 are never asked. Read 5 is <b>, whose attributes are first asked
        // for at read 6, on the comment after it, and must still be 3 and 8. The closing </a>
        // clears the attributes, so read 4 shows none.
        const std::vector<std::string> expected = {"0 1:r",
                                                   "1 x#1",
                                                   "2 3:t<1 7<y 1&2<x",
                                                   "4 3:\\u000D\\u000A\\u0009",
                                                   "6 4:c 3<x 8<y",
                                                   "7 x#5",
                                                   "8 3:\\u000D\\u000A\\u0009 5<x",
                                                   "10 1:e"};
        EXPECT_EQ(seen, expected);
    }
}

TEST(XmlReader, AttributeLookupAndTypedValues)
{
    std::string doc = "<a n=\"12ab\" t=\"abc\" f=\"-2.5e1\" big=\"-9000000000x\" n=\"7\" e=\"\"/>";
    CBufferFile file(doc.data(), static_cast<s32>(doc.size()), W("t.xml"), false);
    auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeCount(), 6u);
    EXPECT_EQ(reader->getAttributeValueAsInt(W("n"), 5), 12); // the first of repeated names
    // The default answers only for an attribute that is missing. One that is present but holds no
    // number, or nothing, gives 0.
    EXPECT_EQ(reader->getAttributeValueAsInt(W("t"), 5), 0);
    EXPECT_EQ(reader->getAttributeValueAsInt(W("e"), 5), 0);
    EXPECT_EQ(reader->getAttributeValueAsInt(W("missing"), 5), 5);
    EXPECT_EQ(reader->getAttributeValueAsInt(W("N"), 5), 5); // case counts
    EXPECT_EQ(reader->getAttributeValueAsInt(99u, -4), -4);
    // The value does not fit into 32 bits, so a detour through a 32-bit integer would show here.
    // Parsing stops at the x.
    EXPECT_EQ(reader->getAttributeValueAsInt64(W("big"), 1), -9000000000LL);
    EXPECT_EQ(reader->getAttributeValueAsInt64(99u, -1), -1LL);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(W("f"), 1.f), -25.f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(W("missing"), 1.5f), 1.5f);
    EXPECT_TRUE(reader->getAttributeValue(W("")).empty());
    // With six attributes the last index is 5, so 6 is the first one out of range; it answers with
    // an empty text.
    EXPECT_TRUE(reader->getAttributeName(6).empty());
    EXPECT_TRUE(reader->getAttributeValue(6u).empty());
}

TEST(XmlReader, EmptyAndUnreadableFilesGiveNoNode)
{
    // No file means no reader at all, so callers have to check the pointer before they read. An
    // empty file does give a reader, whose first read() returns false.
    EXPECT_EQ(createXmlReader(nullptr), nullptr);
    EXPECT_TRUE(nodeStream("").empty());
    EXPECT_TRUE(nodeStream("\xFF\xFE").empty());

    // A file that delivers fewer bytes than its size claims: only those count.
    class ShortFile : public CBufferFile
    {
    public:
        using CBufferFile::CBufferFile;
        // Claims 4096 bytes where the buffer holds 8, so a reader that trusted the size over the
        // count actually read would parse bytes that were never delivered.
        s32 getSize() const override { return 4096; }
    };
    std::string doc = "<a>x</a>";
    ShortFile file(doc.data(), static_cast<s32>(doc.size()), W("short.xml"), false);
    auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
    int nodes = 0;
    while (reader->read())
        ++nodes;
    EXPECT_EQ(nodes, 3);
    // The read() that finds nothing more leaves the last node in place, here the closing tag.
    EXPECT_EQ(reader->getNodeType(), EXN_ELEMENT_END);
}

TEST(XmlReader, BrokenDocumentsEndCleanly)
{
    // Every cut of a document, and some malformed pieces, end the stream.
    const std::string whole = "<?xml v?><!-- c --><a x=\"1\" y='2'><![CDATA[d]]><b/>t&amp;</a >";
    // The bound is far below the default limit of nodeStream(), so a reader stuck on one spot
    // fails here. The last round takes the uncut document.
    for (size_t cut = 0; cut <= whole.size(); ++cut)
        EXPECT_LT(nodeStream(whole.substr(0, cut)).size(), 20u) << cut;
    for (const char* piece : {"<!>", "<!", "<", "<![", "<![CDATA[x]>", "</", "<?", "<a x=\"1", "<a x", "<a x='1'",
                              "<<<<>", "<!-->", "&", "<a>&", "<a>&am"})
        EXPECT_LT(nodeStream(piece).size(), 10u) << piece;
    // "<!>" is shorter than the marks cut from a comment. It must give an empty comment and leave
    // the element after it untouched.
    EXPECT_EQ(nodeStream("<!><a/>"), (std::vector<std::string>{"4:", "1:a /"}));
    EXPECT_EQ(nodeStream("<a x=\"1\" y=\"2"), (std::vector<std::string>{"1:a x=[1]"}));
}

// A document that is not whole is told apart once the reader has reached
// its end: cut inside a tag, cut with elements left open, or with a closing
// tag that closes no element of its name.
TEST(XmlReader, DocumentsThatAreNotWholeAreToldApart)
{
    struct SCase
    {
        // A std::string and not a pointer, because the UTF-16 case contains zero bytes.
        std::string text;
        // The answer expected from isDamaged() once read() has returned false. Several root
        // elements, or no content, do not count as damage.
        bool damaged;
    };
    const std::string whole = "<?xml version=\"1.0\"?>\n<!-- c --><a x=\"1\"><b/><c>t</c><![CDATA[d]]></a >\n";
    const SCase cases[] = {
        {whole, false},
        {"", false},
        {"<a/><b/>", false},
        {"<a></a><b><c/></b>", false},
        {whole.substr(0, whole.size() - 6), true},   // cut inside the last closing tag
        {whole.substr(0, whole.find("<c>") + 4), true}, // two elements left open
        {"<a><b></a>", true},
        {"<a></b>", true},
        {"</a>", true},
        {std::string("\xFF\xFE<\0a\0>\0", 8), true},
        {"\xEF\xBB\xBF<a><b></b>", true},
    };
    for (const SCase& c : cases)
    {
        std::string copy = c.text;
        CBufferFile file(copy.data(), static_cast<s32>(copy.size()), W("doc.xml"), false);
        auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
        int nodes = 0;
        while (reader->read() && nodes < 100)
            ++nodes;
        EXPECT_EQ(reader->isDamaged(), c.damaged) << c.text;
    }
    // Every cut of a whole document inside its root element is damaged.
    for (size_t cut = whole.find("<a") + 1; cut + 1 < whole.size(); ++cut)
    {
        // The cuts run from just after the "<" of the root element to just before the ">" of its
        // closing tag. One that took only the final line break would leave the document whole, so
        // the loop stops short of it.
        std::string copy = whole.substr(0, cut);
        CBufferFile file(copy.data(), static_cast<s32>(copy.size()), W("doc.xml"), false);
        auto reader = core::adopt<IXmlReader>(createXmlReader(&file));
        while (reader->read())
        {
        }
        EXPECT_TRUE(reader->isDamaged()) << cut;
    }
}

TEST(XmlWriter, ByteLayoutMatchesTheExpectedFile)
{
    auto file = core::adopt(new CVirtualFile(W("out.xml"), 256));
    auto writer = core::adopt<IXmlWriter>(createXmlWriter(file.get()));
    writer->writeXMLHeader();
    writer->writeElement(u"Root", false, u"version", u"2");
    writer->writeLineBreak();
    writer->writeElement(u"Properties");
    writer->writeLineBreak();
    writer->writeElement(u"Int", true, u"Name", u"Count", nullptr, u"skipped", u"Value", u"3");
    writer->writeLineBreak();
    core::array<core::stringw> names, values;
    names.push_back(W("Name"));
    names.push_back(W("Value"));
    names.push_back(W("Extra")); // no value: left out
    values.push_back(W("Text"));
    // Holds the characters with a meaning in markup as well as a line break, so the comparison
    // covers how each of them is written.
    values.push_back(core::stringw(u"a<b & \"c\" 'd'\r\ne>"));
    writer->writeElement(u"StringW", true, names, values);
    writer->writeLineBreak();
    writer->writeElement(u"Item");
    writer->writeText(u"inline & text");
    writer->writeClosingTag(u"Item");
    writer->writeLineBreak();
    writer->writeElement(u"Empty");
    writer->writeClosingTag(u"Empty");
    writer->writeLineBreak();
    writer->writeClosingTag(u"Properties");
    writer->writeLineBreak();
    writer->writeComment(u"note <1>");
    // The null calls are part of the compared output: whatever they wrote would have to be in the
    // expected file too.
    writer->writeElement(nullptr);
    writer->writeText(nullptr);
    writer->writeClosingTag(u"Root");
    writer->writeLineBreak();
    writer.reset();

    std::string written(static_cast<size_t>(file->getSize()), '\0');
    // Writing has moved the position to the end, so reading has to start over from the front.
    file->seek(0);
    file->read(written.data(), static_cast<u32>(written.size()));
    file.reset();

    // Binary mode keeps the line breaks as stored; in text mode Windows would turn "\r\n" into
    // "\n" and the comparison would fail.
    std::ifstream in(std::string(KETRA_SOURCE_DIR) + "/tests/io/data/writer-expected.xml", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, and this tells that case apart from a
    // real difference.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written, expected);
}

TEST(XmlWriter, OutputReadsBackAndANullFileWritesNothing)
{
    auto file = core::adopt(new CVirtualFile(W("out.xml"), 64));
    auto writer = core::adopt<IXmlWriter>(createXmlWriter(file.get()));
    writer->writeXMLHeader();
    writer->writeElement(u"a", false, u"v", u"x&y<z>\"'\r\n");
    writer->writeLineBreak();
    writer->writeElement(u"b", true, u"w", u"\u20AC");
    writer->writeLineBreak();
    writer->writeClosingTag(u"a");
    writer.reset();
    file->seek(0);
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    file.reset();
    // The text node is the line break plus the tab that indents <b>. The break before </a> has no
    // tab, and its two characters give no node.
    EXPECT_EQ(nodeStream(bytes), (std::vector<std::string>{"6:", "1:a v=[x&y<z>\"'\\u000D\\u000A]",
                                                           "3:\\u000D\\u000A\\u0009", "1:b w=[\\u20AC] /", "2:a"}));

    // Unlike the reader, a writer is created even without a file. Nothing is compared: the calls
    // only have to return.
    auto silent = core::adopt<IXmlWriter>(createXmlWriter(nullptr));
    silent->writeXMLHeader();
    silent->writeElement(u"a");
    silent->writeClosingTag(u"a");
}
