/*
 * Feeds small XML texts to GLogosConfig and checks the entries it collects. The helper puts the
 * text into an in-memory file, wraps that in an XML reader and hands the reader to load(); the
 * tests then compare getLogos() and getMMLogos() with the attributes in the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "game/shell/LogosConfig.h"

using namespace ketra;
using game::GLogosConfig;

namespace
{
// A failed ASSERT here leaves just this helper, so the calling test runs on with whatever the
// config then holds.
void load(GLogosConfig& config, const std::string& text)
{
    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"Logos.xml"), 256));
    file->write(text.data(), static_cast<u32>(text.size()));
    // Writing moves the file position to the end; the reader has to start at the first byte.
    file->seek(0);
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    // Gives up the test's own reference before parsing, so the reader must manage without it.
    file.reset();
    ASSERT_NE(reader.get(), nullptr);
    config.load(reader.get());
}
} // namespace

TEST(GameLogosConfig, ReadsLogosWithTheirAttributesAndFileDefaults)
{
    auto config = core::adopt(new GLogosConfig());
    // Four logos count: studio, a, b and only. The Unknown element is skipped, and so is the Logo
    // that follows the closing Logos tag.
    load(*config, "<?xml version=\"1.0\"?>\n<Logos>\n"
                  "  <Logo Image=\"images/logos/studio.png\" Time=\"3000\" Skippable=\"true\"/>\n"
                  "  <Unknown Image=\"x\"/>\n"
                  "  <Logo Image=\"a\" Time=\"5\" Skippable=\"True\"/>\n"
                  "  <Logo Image=\"b\" Skippable=\"1\"/>\n"
                  "  <Logo Image=\"only\"/>\n"
                  "  <MMLogo Image=\"m\" Pos=\"12 -4\" URL=\"https://example.org/\"/>\n"
                  "</Logos>\n<Logo Image=\"after\"/>\n");
    const auto& logos = config->getLogos();
    ASSERT_EQ(logos.size(), 4u);
    EXPECT_EQ(logos[0].image, core::stringw(u"images/logos/studio.png"));
    EXPECT_EQ(logos[0].time, 3000);
    EXPECT_TRUE(logos[0].skippable);
    EXPECT_EQ(logos[1].time, 5);
    EXPECT_FALSE(logos[1].skippable); // only exactly "true"
    EXPECT_EQ(logos[2].time, 0);
    EXPECT_FALSE(logos[2].skippable);
    EXPECT_EQ(logos[3].image, core::stringw(u"only"));
    EXPECT_EQ(logos[3].time, 0);
    EXPECT_FALSE(logos[3].skippable);
    ASSERT_EQ(config->getMMLogos().size(), 1u);
    EXPECT_EQ(config->getMMLogos()[0].position.x, 12.0f);
    EXPECT_EQ(config->getMMLogos()[0].position.y, -4.0f);
    EXPECT_EQ(config->getMMLogos()[0].url, core::stringc("https://example.org/"));
}

// load() keeps earlier entries, so one logo read twice gives two.
TEST(GameLogosConfig, ReadingTwiceAppends)
{
    auto config = core::adopt(new GLogosConfig());
    const std::string text = "<Logos><Logo Image=\"a\" Time=\"10\" Skippable=\"true\"/></Logos>";
    load(*config, text);
    load(*config, text);
    EXPECT_EQ(config->getLogos().size(), 2u);
}
