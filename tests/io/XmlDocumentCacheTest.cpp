#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/BufferFile.h"
#include "engine/io/XmlDocumentCache.h"
#include "tests/io/IoTestUtil.h"

using namespace ketra;
using namespace ketra::io;
using ketra::test::W;

// Named apart: the test files of a program are compiled together.
namespace kept_documents
{
std::string narrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += text[i] < 127 ? std::string(1, static_cast<char>(text[i])) : "\\u" + std::to_string(text[i]);
    return out;
}

// Everything a reader answers after each read, and after the read that
// found no node left: the node, its attributes by index and by name (the
// names asked include a missing one and the empty one), typed values.
std::vector<std::string> everyAnswer(IXmlReader* reader)
{
    std::vector<std::string> lines;
    const core::stringw asked[] = {W("n"), W("v"), W("missing"), W("")};
    bool more = true;
    while (more)
    {
        more = reader->read();
        std::string line = std::to_string(more) + " " + std::to_string(reader->getNodeType()) + ":" +
                           narrow(reader->getNodeName()) + "|" + narrow(reader->getNodeData()) +
                           (reader->isEmptyElement() ? " /" : "") + " #" +
                           std::to_string(reader->getAttributeCount());
        for (u32 i = 0; i <= reader->getAttributeCount(); ++i)
            line += " " + narrow(reader->getAttributeName(i)) + "=" + narrow(reader->getAttributeValue(i)) + "," +
                    std::to_string(reader->getAttributeValueAsInt(i, -7)) + "," +
                    std::to_string(reader->getAttributeValueAsInt64(i, -8)) + "," +
                    std::to_string(reader->getAttributeValueAsFloat(i, -9.5f));
        for (const core::stringw& name : asked)
            line += " " + narrow(name) + ":" + narrow(reader->getAttributeValue(name)) + "," +
                    std::to_string(reader->getAttributeValueAsInt(name, -7)) + "," +
                    std::to_string(reader->getAttributeValueAsInt64(name, -8)) + "," +
                    std::to_string(reader->getAttributeValueAsFloat(name, -9.5f));
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> answersOf(IXmlReader* reader)
{
    return reader ? everyAnswer(core::adopt(reader).get()) : std::vector<std::string>{"no reader"};
}

std::vector<std::string> textReaderAnswers(std::string bytes)
{
    CBufferFile file(bytes.data(), static_cast<s32>(bytes.size()), W("doc.xml"), false);
    return answersOf(createXmlReader(&file));
}

std::vector<std::string> keptReaderAnswers(CXmlDocumentCache& cache, std::string bytes,
                                           const core::stringw& name = W("doc.xml"))
{
    CBufferFile file(bytes.data(), static_cast<s32>(bytes.size()), name, false);
    return answersOf(cache.createReader(&file));
}
} // namespace kept_documents

using kept_documents::keptReaderAnswers;
using kept_documents::textReaderAnswers;

TEST(XmlDocumentCache, ReplaysEveryAnswerOfTheTextReader)
{
    // Text nodes keep the attributes and the empty flag of the element
    // before them; trailing text repeats the last node; references, CDATA,
    // comments, marks and 8-bit text as the text reader reads them.
    const std::vector<std::string> documents = {
        "<?xml version=\"1.0\"?>\r\n<Scene n=\"12ab\" v='-2.5e1'>\r\n\t<Node n='-9000000000x' v=\"a &amp; b\"/>"
        "text &lt;3<!-- note --><![CDATA[x<y]]>\r\n</Scene>\r\n",
        "\xEF\xBB\xBF<a v=\"caf\xC3\xA9\">\xC3\xBC</a>tail",
        std::string("\xFF\xFE<\0a\0 \0n\0=\0'\0" "7\0'\0/\0>\0", 20),
        "<a n='1' n='2' v=''><b/>&quot;</a ><!><?pi?>",
        "\xE9<\xE0 n=\"\xFF\">",
        "",
    };
    for (const std::string& document : documents)
    {
        CXmlDocumentCache cache(1 << 20);
        const std::vector<std::string> expected = textReaderAnswers(document);
        EXPECT_EQ(keptReaderAnswers(cache, document), expected) << document;
        EXPECT_EQ(keptReaderAnswers(cache, document), expected) << document; // replayed
    }
}

TEST(XmlDocumentCache, AChangedFileIsReadAgainAndOnlyTheSameBytesAreShared)
{
    CXmlDocumentCache cache(1 << 20);
    const std::string first = "<a v='1'/>";
    const std::string second = "<a v='2'/>"; // same name, same size
    EXPECT_EQ(keptReaderAnswers(cache, first), textReaderAnswers(first));
    EXPECT_EQ(keptReaderAnswers(cache, second), textReaderAnswers(second));
    EXPECT_EQ(cache.getEntryCount(), 2u);
    // The same bytes under another name are the same document.
    EXPECT_EQ(keptReaderAnswers(cache, first, W("other.xml")), textReaderAnswers(first));
    EXPECT_EQ(cache.getEntryCount(), 2u);

    // Two readers of one kept document go their own ways.
    std::string bytes = "<a/><b/>";
    CBufferFile one(bytes.data(), static_cast<s32>(bytes.size()), W("doc.xml"), false);
    CBufferFile two(bytes.data(), static_cast<s32>(bytes.size()), W("doc.xml"), false);
    const auto readerOne = core::adopt(cache.createReader(&one));
    const auto readerTwo = core::adopt(cache.createReader(&two));
    ASSERT_TRUE(readerOne->read() && readerOne->read());
    ASSERT_TRUE(readerTwo->read());
    EXPECT_EQ(readerOne->getNodeName(), W("b"));
    EXPECT_EQ(readerTwo->getNodeName(), W("a"));
}

TEST(XmlDocumentCache, ACutDocumentIsReportedEachTimeWhereTheTextReaderReportsIt)
{
    CXmlDocumentCache cache(1 << 20);
    const std::string cut = "<a v='1'><b";
    for (int round = 0; round < 2; ++round)
    {
        CBufferFile file(const_cast<char*>(cut.data()), static_cast<s32>(cut.size()), W("cut.xml"), false);
        const auto reader = core::adopt(cache.createReader(&file));
        const u32 before = CLogger::getLinesAskedOnThisThread();
        ASSERT_TRUE(reader->read());
        EXPECT_EQ(CLogger::getLinesAskedOnThisThread(), before) << round; // nothing said before the cut
        reader->read();
        EXPECT_EQ(CLogger::getLinesAskedOnThisThread(), before + 1) << round;
    }
    EXPECT_EQ(cache.getEntryCount(), 0u);
    EXPECT_EQ(keptReaderAnswers(cache, cut), textReaderAnswers(cut));
}

TEST(XmlDocumentCache, AnEntityAddedLaterDecodesInKeptDocumentsToo)
{
    CXmlDocumentCache cache(1 << 20);
    const std::string document = "<a v='&kept;'/><b v='&kept;'/>";
    const std::vector<std::string> before = textReaderAnswers(document);
    EXPECT_EQ(keptReaderAnswers(cache, document), before);

    // Added while a replay stands between the two elements: the second
    // decodes the new entity as a text reader's would.
    std::string bytes = document;
    CBufferFile file(bytes.data(), static_cast<s32>(bytes.size()), W("doc.xml"), false);
    const auto reader = core::adopt(cache.createReader(&file));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeValue(0u), W("&kept;"));
    reader->addEntity(core::stringw(u"Kkept;"));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeName(), W("b"));
    EXPECT_EQ(reader->getAttributeValue(0u), W("K"));
    EXPECT_EQ(keptReaderAnswers(cache, document), textReaderAnswers(document));
}

TEST(XmlDocumentCache, KeptDocumentsStayUnderTheLimit)
{
    CXmlDocumentCache cache(1 << 20);
    for (int i = 0; i < 40; ++i)
        keptReaderAnswers(cache, "<a v='" + std::to_string(i) + std::string(1000, 'x') + "'/>");
    EXPECT_EQ(cache.getEntryCount(), 40u);
    const size_t all = cache.getKeptBytes();
    cache.setLimit(all / 2);
    EXPECT_LE(cache.getKeptBytes(), all / 2);
    EXPECT_GT(cache.getEntryCount(), 0u);
    // The most recent stays; one too big for the limit is read but not kept.
    EXPECT_EQ(keptReaderAnswers(cache, "<a v='39" + std::string(1000, 'x') + "'/>").size(), 2u);
    const u32 entries = cache.getEntryCount();
    const std::string huge = "<a v='" + std::string(all, 'y') + "'/>";
    EXPECT_EQ(keptReaderAnswers(cache, huge), textReaderAnswers(huge));
    EXPECT_EQ(cache.getEntryCount(), entries);
}
