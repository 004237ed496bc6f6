// The cartoon, driven through the real game controller: its pictures, the
// script step run at each picture change, skipping, keys, and the map
// opened after the last picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Cursor.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "game/shell/CartoonScene.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/LogosScene.h"
#include "game/shell/MapScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/MenuFixture.h"

using namespace ketra;
using namespace game;
using game::test::CDataFixture;
using game::test::CGameDriver;
namespace menu = game::test::menu;

namespace
{
// shownParts() walks this table, so its order is also the order of the names in the expected
// strings of the step table. Moving an entry here changes those strings.
const char* const kParts[] = {"ded11",  "1_birds",  "1_cloud1", "1_cloud2", "1_water",  "1_bottle", "1_sunny",
                              "1_bird", "1_zabor",  "1_splash", "hand",     "talk",     "bird",     "bubble",
                              "ded3",   "2_birds",  "2_cloud1", "2_cloud2", "2_cloud3", "fire",     "sheep3",
                              "mirror", "3_cloud1", "3_cloud2", "sheep5"};

// Every script part starts invisible, so a part that shownParts() reports was turned on by the
// script and not by the scene file. "Logo1" and "Logo2" are the two sprites the pictures are read
// from in the tests, and "list" holds the caption.
std::string cartoonScene()
{
    std::string parts;
    for (const char* part : kParts)
        parts +=
            menu::node("BaseNode", menu::props(part, "0;0;3", "10;10;0", "<bool Name=\"Visible\" Value=\"false\"/>"));
    return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GCartoonScene\">" +
           menu::props("Cartoon", "0;0;0", "1366;768;0") +
           menu::node("SceneNode", menu::props("Scene", "0;0;0", "1366;768;0"),
                      menu::node("SpriteNode", menu::props("Logo1", "0;0;1", "1366;768;0")) +
                          menu::node("SpriteNode", menu::props("Logo2", "0;0;2", "1366;768;0")) + parts) +
           menu::node("BaseNode", menu::props("list", "0;600;5", "800;100;0"),
                      menu::node("TextNode", menu::props("Text", "0;0;1", "800;100;0"))) +
           "</SceneNode>\n";
}

// A test writes its picture list first and then calls startCartoon(), so that the files are on
// disk before the game starts. cartoon(), shownParts(), listShown() and skipTo() go through
// m_driver and are of use only after that.
class Cartoon : public game::test::CMenuGameTest
{
protected:
    void SetUp() override
    {
        CMenuGameTest::SetUp();
        m_data->write("scenes/CartoonScene.kscn", cartoonScene());
        m_data->write("scenes/MapScene.kscn", menu::scene("GMapScene", "Map", ""));
        std::string dictionary = "<?xml version=\"1.0\"?>\n<Dictionary>\n";
        // Five captions serve six script steps: the fifth step keeps "Caption 4", and "Caption 5"
        // comes with the sixth.
        for (int i = 1; i <= 5; ++i)
            dictionary += "  <s n=\"Cartoon" + std::to_string(i) + "\">Caption " + std::to_string(i) + "</s>\n";
        m_data->write("strings/Dictionary.xml", dictionary + "</Dictionary>\n");
        // The cues share one sound file because only their names matter: the test looks them up in
        // cuesPlayed().
        m_data->write(
            "sounds/SoundPack.xml",
            "<SoundPack>\n"
            "  <SoundCue Name=\"Music_Menu\" GroupID=\"1\"><Sound Filename=\"music.wav\"/></SoundCue>\n"
            "  <SoundCue Name=\"Comix_DaySea\" GroupID=\"1\"><Sound Filename=\"music.wav\"/></SoundCue>\n"
            "  <SoundCue Name=\"Comix_DayNighCampFire\" GroupID=\"1\"><Sound Filename=\"music.wav\"/></SoundCue>\n"
            "</SoundPack>\n");
    }

    void writePictures(int count, bool skippable = true)
    {
        std::string list = "<?xml version=\"1.0\"?>\n<Logos>\n";
        for (int i = 1; i <= count; ++i)
        {
            // The colour differs from picture to picture: 40 * i gives 40 for the first and 200
            // for the fifth. A seventh would give 280, more than a colour component holds.
            m_data->writePng("images/cartoon/" + std::to_string(i) + ".png", 16, 16,
                             video::SColor(255, static_cast<u32>(40 * i), 100, 100));
            list += "  <Logo Image=\"images/cartoon/" + std::to_string(i) + ".png\" Time=\"4000\" Skippable=\"" +
                    (skippable ? "true" : "false") + "\"/>\n";
        }
        m_data->write("images/cartoon/Cartoon.xml", list + "</Logos>\n");
    }

    // The game at the main menu; the player's first game opens the cartoon.
    CGameDriver& startCartoon()
    {
        // The checks in here are EXPECT and not ASSERT, because a fatal gtest assertion can stand
        // only in a function that returns void. On return the first script step has run, so a test
        // begins at step 1.
        startAs(u"Anna");
        EXPECT_TRUE(waitFor("MainMenu"));
        EXPECT_TRUE(m_driver->press("Scene/GameButton"));
        EXPECT_TRUE(m_driver->advanceUntil([&] { return cartoon() && cartoon()->getScriptStep() == 1; }, 8000));
        return *m_driver;
    }

    GCartoonScene* cartoon() const
    {
        // The result is null while another scene, such as the menu or the map, is the current one.
        // The waiting conditions therefore test cartoon() before they ask for its step.
        return scene::nodeCast<GCartoonScene>(static_cast<scene::CBaseNode*>(m_driver->currentScene()));
    }

    // The script parts shown, in the order of kParts.
    std::string shownParts() const
    {
        std::string shown;
        for (const char* part : kParts)
        {
            scene::CBaseNode* node = m_driver->findNode(std::string("Scene/") + part);
            // A part missing from the scene is left out just like a hidden one.
            if (node && node->isVisible())
                shown += (shown.empty() ? "" : " ") + std::string(part);
        }
        return shown;
    }

    bool listShown() const
    {
        scene::CBaseNode* list = m_driver->findNode("list");
        return list && list->isVisible();
    }

    // Skips the picture shown and waits for the next step.
    void skipTo(int step)
    {
        m_driver->click(400, 300);
        // The limit of 2000 is half the 4000 a picture stands. When the picture has just come up,
        // the step is thus reached by the click and not by its time running out. A failure here
        // ends only skipTo(), and the calling test goes on.
        ASSERT_TRUE(m_driver->advanceUntil([&] { return cartoon() && cartoon()->getScriptStep() == step; }, 2000))
            << step;
    }
};

// What is expected once a step has run: the caption text, whether the caption's box is visible,
// and the parts shown, separated by single blanks.
struct SStepCase
{
    int step;
    const char* caption;
    bool list;
    const char* shown;
};

TEST_F(Cartoon, EachPictureChangeRunsTheNextStepOfTheScript)
{
    // The caption is compared even where its box is hidden: step 3 already holds "Caption 3", and
    // step 5 still has the text of step 4. Step 6 brings back two clouds of the first picture, so
    // a part may be shown again after it was hidden.
    const std::vector<SStepCase> steps = {
        {1, "Caption 1", true, "ded11 1_birds 1_cloud1 1_cloud2 1_water 1_bottle 1_sunny 1_bird 1_zabor 1_splash"},
        // The letter's picture: grandpa's "!" has gone with his head.
        {2, "Caption 2", true, "1_birds 1_cloud1 1_cloud2 1_water 1_bottle 1_sunny 1_bird 1_zabor 1_splash"},
        {3, "Caption 3", false, "hand talk bird bubble ded3 2_birds 2_cloud1 2_cloud2 2_cloud3"},
        {4, "Caption 4", true, "fire sheep3 mirror 3_cloud1 3_cloud2"},
        {5, "Caption 4", false, ""},
        {6, "Caption 5", true, "1_cloud1 1_cloud2 sheep5"},
    };
    writePictures(5);
    CGameDriver& game = startCartoon();
    for (const SStepCase& c : steps)
    {
        SCOPED_TRACE(c.step);
        // startCartoon() has already reached step 1. A click for the first row would skip its
        // picture before anything was compared.
        if (c.step > 1)
            skipTo(c.step);
        EXPECT_EQ(game.text("list/Text"), c.caption);
        EXPECT_EQ(listShown(), c.list);
        EXPECT_EQ(shownParts(), c.shown);
    }
    // The sixth call found the list empty: the fifth picture stays on
    // "Logo1" for a second, then the map opens alone.
    EXPECT_TRUE(cartoon()->isFinished());
    auto* previous = scene::nodeCast<scene::CSpriteNode>(game.findNode("Scene/Logo1"));
    ASSERT_NE(previous, nullptr);
    EXPECT_NE(previous->getAtlasTexture(), nullptr);
    // No click is made here: the map has to open by itself within the limit.
    ASSERT_TRUE(waitFor("Map", 3000));
    EXPECT_NE(scene::nodeCast<GMapScene>(static_cast<scene::CBaseNode*>(game.currentScene())), nullptr);
    // The map took the cartoon's place.
    EXPECT_EQ(game.sceneNames(), (std::vector<std::string>{"Intro", "Map"}));
    // Only the presence of both cues is checked, not their order or how often they were played.
    const auto& cues = game.cuesPlayed();
    EXPECT_NE(std::find(cues.begin(), cues.end(), "Comix_DaySea"), cues.end());
    EXPECT_NE(std::find(cues.begin(), cues.end(), "Comix_DayNighCampFire"), cues.end());
}

TEST_F(Cartoon, KeysAreTakenAndUnskippablePicturesRunTheirTime)
{
    writePictures(2, false);
    CGameDriver& game = startCartoon();
    // Neither key may close the scene, and the click may not skip the picture, since the list was
    // written with Skippable="false".
    game.typeKey(27);
    game.typeKey(13, u'\r');
    game.click(400, 300);
    // 1000 is well inside the 4000 of the picture, so the step must still be 1. The wait of up to
    // 5000 below covers the rest of its time.
    game.advance(1000);
    EXPECT_EQ(currentName(), "Cartoon");
    EXPECT_EQ(cartoon()->getScriptStep(), 1);
    ASSERT_TRUE(game.advanceUntil([&] { return cartoon() && cartoon()->getScriptStep() == 2; }, 5000));
    EXPECT_GE(game.gameTime(), 4000u);
}

TEST_F(Cartoon, ASecondShowingReadsThePicturesAgainAndStartsAtStepOne)
{
    // With one picture, step 1 shows it and step 2 finds the list empty, so a single skip leads to
    // the map.
    writePictures(1);
    CGameDriver& game = startCartoon();
    skipTo(2);
    ASSERT_TRUE(waitFor("Map", 3000));
    // The first showing has used up the list. The second one can show a picture only if the file
    // is read again.
    EXPECT_TRUE(game.controller()->getCartoonConfig()->getLogos().empty());

    // Another player's first game in the same run.
    auto opener = core::adopt(new GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
    // The opener is never made the current scene; it only lends its method and the game's scene
    // manager to ask for the cartoon a second time.
    ASSERT_TRUE(opener->openIntroScene(GIntroScene::MODE_CARTOON));
    // The map is current at this point and cartoon() is null, so a step of 1 can come only from
    // the new scene.
    ASSERT_TRUE(game.advanceUntil([&] { return cartoon() && cartoon()->getScriptStep() == 1; }, 8000));
    EXPECT_EQ(game.text("list/Text"), "Caption 1");
    auto* current = scene::nodeCast<scene::CSpriteNode>(game.findNode("Scene/Logo2"));
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current->getAtlasTexture(), nullptr);
}
} // namespace
