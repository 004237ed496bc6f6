// The real program on the built data, on an X display of the test's own:
// the first level is opened from the map and played by clicks as its
// teaching dialog and hints ask, to the level's end: the results show and
// the map then shows the next level open.  Every click is a person's: the
// pointer onto the thing, a rest, the button down and up without a move;
// each press on a thing of the level is taken the first time.  The clicks go where the level's
// own files put its things; the test watches through screenshots probed at
// known pixels (saved in player_shots/) and through the program's log.
// The disk refuses the save of the won level (a file stands where the
// players' folder was, as a full disk refuses the save): the results say
// so, and once the disk takes saves again the level is saved by the time
// the game closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "tests/game/player/LevelOneScreen.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

// A pickup's picture (baskets, wood) is drawn with dark outlines; once a
// worker has taken it only the path is left there.
int pickupInk(const SScreenShot& s, int x, int y)
{
    return countAround(s, x, y, 32, 24, [](int r, int g, int b) { return r < 120 && g < 90 && b < 70; });
}

// Sky blue: the rain artefact's picture, a rain cloud.
int skyBlue(const SScreenShot& s, int x, int y, int half)
{
    return countAround(s, x, y, half, half, [](int r, int, int b) { return b > r + 30 && b > 150; });
}

// Ripe pumpkins on a field.
int pumpkins(const SScreenShot& s, int x, int y)
{
    return countAround(s, x, y, 50, 35, [](int r, int g, int b) { return r > 230 && g > 165 && g < 188 && b < 75; });
}

// The build menu along the bottom: its parchment.
bool buildMenu(const SScreenShot& s)
{
    return parchment(s, 700, 640) && parchment(s, 1000, 640);
}

// A build button that can be pressed has a light green face; one the stock
// does not cover is pale.
bool greenFace(const SScreenShot& s, int x, int y)
{
    return s.green(x, y) > s.red(x, y) + 15 && s.green(x, y) > s.blue(x, y) + 40 && s.green(x, y) > 215;
}

// The results of a won level: the parchment panel and its three gold
// buttons.
bool results(const SScreenShot& s)
{
    return parchment(s, 600, 500) && goldAt(s, 400, 632) && goldAt(s, 620, 632) && goldAt(s, 840, 632);
}

// The notice as the data the game runs on places it (set by the test).
SNoticeLook& levelEndNotice()
{
    static SNoticeLook look;
    return look;
}

// The notice that says a save did not reach the disk, lines of text in it.
bool saveNotice(const SScreenShot& s)
{
    const SNodeBox& text = levelEndNotice().text;
    return levelEndNotice().shown(s) && inkPixels(s, text.x, text.y, text.x + text.width, text.y + text.height) > 400;
}

// The map after the level: the red flag has moved from level 1 to level 2.
bool flagOnLevel2(const SScreenShot& s)
{
    auto red = [&s](int x, int y) { return s.red(x, y) > 180 && s.green(x, y) < 130 && s.blue(x, y) < 100; };
    return mapScreen(s) && red(332, 636) && !red(222, 624);
}

class PlayerLevelEnd : public TPlayerTest<>
{
protected:
    using Clock = std::chrono::steady_clock;

    void SetUp() override
    {
        setUpPlayer("player_shots");
        if (IsSkipped() || HasFatalFailure())
            return;
        m_output = fs::current_path() / "level_end_output.txt";
    }

    fs::path scene(const char* name) const { return m_data / "assets" / "scenes" / name; }

    // Where a node of the first level lies.
    SNodeBox levelNode(const std::string& name) const
    {
        const SNodeBox box = nodeBox(scene("Scene1.kscn"), name);
        EXPECT_TRUE(box.found) << "level 1 has no node " << name;
        return box;
    }

    // How often the level took a press on the named node.
    int presses(const std::string& name) const
    {
        const std::string text = readTextFile(m_output);
        const std::string line = "OnEventSceneNotifyPress\r\nINF: " + name + "\r\n";
        int count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    bool logged(const std::string& text) const { return readTextFile(m_output).find(text) != std::string::npos; }

    // A click as a person makes it on the node at the point (onto it, a
    // rest, the button down and up without a move): the level takes one
    // press on it.
    bool pressNode(int x, int y, const std::string& name)
    {
        const int before = presses(name);
        click(x, y);
        return waitFor([&](const SScreenShot&) { return presses(name) > before; }, 30).valid();
    }

    using TPlayerTest::clickUntil;

    // Clicks the point every three seconds until the condition holds (for a
    // press that the level may refuse for a while, as a priced object does
    // until the stock covers its price).
    SScreenShot clickUntil(int x, int y, const std::function<bool(const SScreenShot&)>& condition, int seconds)
    {
        auto last = Clock::now();
        click(x, y);
        return waitFor(condition, seconds, [&](const SScreenShot& s) {
            if (!condition(s) && Clock::now() - last > std::chrono::seconds(3))
            {
                last = Clock::now();
                click(x, y);
            }
        });
    }

    fs::path m_output;
};

TEST_F(PlayerLevelEnd, TheFirstLevelIsPlayedByClicksFromTheMapToItsResults)
{
    const fs::path home = fs::current_path() / "level_end_home";
    savePlayer(m_data, home, "level-end-player-maker", u"Robin", true);
    if (HasFatalFailure())
        return;
    const fs::path file = savedPlayersFile(home);
    ASSERT_FALSE(file.empty());
    const fs::path folder = file.parent_path();
    const fs::path away = folder.string() + ".away";
    startGame(home, {}, m_output, false);

    // Where the level's things lie.
    const SNodeBox basket = levelNode("2basket");
    const SNodeBox scroll = levelNode("4scroll");
    const SNodeBox wood = levelNode("5wood");
    const SNodeBox basket2 = levelNode("8basket2");
    const SNodeBox artefact = levelNode("7artefact");
    const SNodeBox field = levelNode("9field");
    const SNodeBox grove = levelNode("10grove");
    const SNodeBox mine = levelNode("11mine");
    const SNodeBox place = levelNode("12buildplace");
    const SNodeBox altar = levelNode("altar_rain");
    // The box's picture hangs from its position down and to the right.
    SNodeBox box = levelNode("6");
    const SNodeBox boxLook = nodeBox(scene("TemplateObjBox.kscn"), "box1");
    box.width = boxLook.width;
    box.height = boxLook.height;
    // The altar holds its cloud just left of and below its corner.
    const int cloudX = altar.x - 5, cloudY = altar.y + 7;
    // The farm's button is the first of the build menu.
    const SNodeBox menu = nodeBox(scene("Interface.kscn"), "active_panel");
    const SNodeBox farmButton = nodeBox(scene("Interface.kscn"), "farm_build");
    const int farmX = menu.x + farmButton.centreX(), farmY = menu.y + farmButton.centreY();
    const SNodeBox continueButton = nodeBox(scene("LevelResultsScene.kscn"), "ContinueButton");
    levelEndNotice() = noticeLook(m_data);
    ASSERT_TRUE(levelEndNotice().found());
    ASSERT_FALSE(HasFailure());

    // Past the logos and the intro to the main menu, then "Play".
    EXPECT_EQ(std::system("xdotool mousemove 10 760"), 0);
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "level-1-menu.png")) << "the main menu never showed";
    clickNode("MainMenuScene.kscn", "GameButton");
    const SScreenShot mapBefore = waitFor(mapScreen, 120);
    ASSERT_TRUE(seen(mapBefore, "level-2-map.png")) << "the map never showed";
    EXPECT_FALSE(flagOnLevel2(mapBefore));

    // The map's "Play" opens the open level, level 1, under its start card.
    clickNode("MapScene.kscn", "PlayButton");
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return level(s) || startCard(s); }, 120), "level-3-level.png"))
        << "the level never showed";

    // The start card's "Play" puts it away and the teaching dialog opens:
    // the teacher's first line in the left bubble.
    clickNode("Interface.kscn", "start_panel/play_button");
    ASSERT_TRUE(seen(waitFor(leftBubble, 60), "level-3b-dialog.png")) << "the teaching dialog did not open";
    ASSERT_TRUE(seen(waitFor(menuButton, 30), "level-3c-hud.png")) << "the HUD's menu button was not drawn";
    // Six lines, one click each: the left bubble leaves for the worker's
    // lines and comes back for the teacher's; the click after the last
    // line closes the dialog.
    for (int line = 2; line <= 7; ++line)
    {
        click(683, 300);
        const bool teacher = line % 2 == 1 && line < 7;
        ASSERT_TRUE(seen(waitFor([teacher](const SScreenShot& s) { return leftBubble(s) == teacher; }, 30),
                         "level-4-line" + std::to_string(line) + ".png"))
            << "line " << line;
    }
    // Three objectives; the first hint asks for the basket of pumpkins. A
    // click on it sends a worker, and the hint goes once the basket is
    // taken.
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return hintPanel(s) && objectiveLines(s) == 3; }, 30),
                     "level-5-hint.png"))
        << "the first hint never showed";
    ASSERT_TRUE(pressNode(basket.x, basket.y, "2basket")) << "the basket took no press";
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return !hintPanel(s); }, 60), "level-6-basket.png"))
        << "the hint stayed after the basket";

    // The way free, the native runs home: his objective's line goes.
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return objectiveLines(s) == 2; }, 60), "level-7-native.png"))
        << "the native did not get home";

    // The second basket lies beyond the wood pile: a press on it sends no
    // worker while the pile blocks the road, and an arrow over the pile
    // tells why.
    ASSERT_TRUE(pressNode(basket2.x, basket2.y, "8basket2")) << "the second basket took no press";
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return arrowAt(s, wood.x + 15, wood.y); }, 10),
                     "level-7b-blocked.png"))
        << "no arrow showed what blocks the way to the second basket";

    // The scroll and the wood pile: the scroll's objective goes.
    ASSERT_TRUE(pressNode(scroll.x, scroll.y, "4scroll")) << "the scroll took no press";
    ASSERT_TRUE(pressNode(wood.x, wood.y, "5wood")) << "the wood pile took no press";
    ASSERT_TRUE(seen(
        waitFor([&](const SScreenShot& s) { return objectiveLines(s) == 1 && pickupInk(s, wood.x, wood.y) < 10; }, 60),
        "level-8-scroll.png"))
        << "the scroll or the wood stayed";

    // The second basket lay beyond the wood.
    ASSERT_TRUE(pressNode(basket2.x, basket2.y, "8basket2")) << "the second basket took no press";
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return pickupInk(s, basket2.x, basket2.y) < 10; }, 60),
                     "level-9-basket2.png"))
        << "the second basket stayed";

    // The box costs three pumpkins, which the stock holds once the basket
    // is home: clicked until a worker opens it, it gives up the rain
    // artefact.
    const SScreenShot opened = clickUntil(
        box.centreX(), box.centreY(),
        [&](const SScreenShot& s) { return skyBlue(s, artefact.x, artefact.y, 24) > 300; }, 90);
    ASSERT_TRUE(seen(opened, "level-10-box.png")) << "the box did not give up the artefact";

    // The artefact home wakes the rain altar: its cloud grows on it and the
    // hint asks for it on the dry field.
    ASSERT_TRUE(pressNode(artefact.x, artefact.y, "7artefact")) << "the artefact took no press";
    ASSERT_TRUE(seen(waitFor(
                         [&](const SScreenShot& s) {
                             return hintPanel(s) && skyBlue(s, cloudX, cloudY, 40) > 1500 &&
                                    skyBlue(s, artefact.x, artefact.y, 24) < 50;
                         },
                         90),
                     "level-11-cloud.png"))
        << "the altar's cloud and its hint never showed";

    // The cloud dragged onto the field: the pointer rests on it, the button
    // goes down and picks it up, the hand carries it over in a few moves
    // and lets go over the field, which it waters.
    pointAt(cloudX, cloudY, 400);
    xdotool("mousedown 1");
    ASSERT_TRUE(waitFor([&](const SScreenShot&) { return logged("weather press"); }, 10).valid())
        << "the cloud could not be picked up";
    for (int step = 1; step <= 4; ++step)
        pointAt(cloudX + (field.x - cloudX) * step / 4, cloudY + (field.y - cloudY) * step / 4, 60);
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return skyBlue(s, field.x, field.y, 50) > 1500; }, 30),
                     "level-12-drag.png"))
        << "the cloud did not follow the pointer";
    xdotool("mouseup 1");
    xdotool("mousemove 10 760");
    ASSERT_TRUE(waitFor([&](const SScreenShot&) { return logged("cloud taken by 9field"); }, 30).valid())
        << "the field did not take the cloud";

    // The rain grows the pumpkins back; the hint asks for the harvest.
    ASSERT_TRUE(
        seen(waitFor([&](const SScreenShot& s) { return hintPanel(s) && pumpkins(s, field.x, field.y) > 1500; }, 60),
             "level-13-pumpkins.png"))
        << "the pumpkins did not grow back";
    ASSERT_TRUE(pressNode(field.x, field.y, "9field")) << "the field took no press";

    // After the harvest the arrow points at the gold mine, then, with gold
    // in the stock, at the build place.
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return arrowAt(s, mine.x + 40, mine.y + 10); }, 90),
                     "level-14-mine.png"))
        << "the arrow never pointed at the mine";
    ASSERT_TRUE(pressNode(mine.x, mine.y, "11mine")) << "the mine took no press";
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return arrowAt(s, place.x + 40, place.y + 10); }, 90),
                     "level-15-place.png"))
        << "the arrow never pointed at the build place";

    // A farm costs wood: the trees give the second log while the build
    // menu is open at the build place; its farm button turns green once the
    // stock covers the price.
    ASSERT_TRUE(pressNode(grove.x, grove.y, "10grove")) << "the trees took no press";
    ASSERT_TRUE(pressNode(place.x, place.y, "12buildplace")) << "the build place took no press";
    ASSERT_TRUE(seen(waitFor(buildMenu, 30), "level-16-menu.png")) << "the build menu did not open";
    ASSERT_TRUE(
        seen(waitFor([&](const SScreenShot& s) { return buildMenu(s) && greenFace(s, farmX - 28, farmY - 27); }, 90),
             "level-17-farm-button.png"))
        << "the farm button never became pressable";
    // The disk refuses saves from here on.
    fs::rename(folder, away);
    {
        std::ofstream(folder) << "not a folder";
    }
    click(farmX, farmY);

    // The farm built, the last objective is met: the level ends and its
    // results come, under a dialog that says they could not be saved.
    ASSERT_TRUE(seen(waitFor(saveNotice, 90), "level-18-refused.png"))
        << "no word of the refused save over the results (presses on the farm button: " << presses("farm_build") << ")";
    EXPECT_TRUE(logged("Level results could not be saved"));
    // Its OK leaves the results; the disk then takes saves again.
    ASSERT_TRUE(seen(clickUntil(
                         levelEndNotice().ok.centreX(), levelEndNotice().ok.centreY(), saveNotice, [](const SScreenShot& s) { return results(s) && !saveNotice(s); }, 60),
                     "level-18b-results.png"))
        << "OK did not lead back to the results";
    fs::remove(folder);
    fs::rename(away, folder);

    // "Continue" (clicked again while the results still show: a click
    // while they fade in is lost) leads to the map, where the flag has
    // moved on to level 2.
    ASSERT_TRUE(
        clickUntil(
            continueButton.centreX(), continueButton.centreY(), [](const SScreenShot& s) { return !results(s); }, 60)
            .valid())
        << "the results stayed";
    ASSERT_TRUE(seen(waitFor(flagOnLevel2, 120), "level-19-map.png")) << "the map did not show level 2 open";

    // By the time the game has closed the won level is on the disk: level 1
    // won and level 2 open, as the game itself reads the file back.
    EXPECT_EQ(m_game->stop(), 0);
    CGameDriver::SOptions options;
    options.dataDir = m_data;
    options.name = "level-end-reader";
    options.openGL = false;
    CGameDriver reader(options);
    fs::copy(home / "user", reader.workingFolder() / "user", fs::copy_options::recursive);
    ASSERT_TRUE(reader.start());
    ketra::CProfile* robin = reader.device()->getProfileManager()->findProfile(ketra::core::stringw(u"Robin"));
    ASSERT_NE(robin, nullptr);
    EXPECT_TRUE(robin->contains("Level1"));
    EXPECT_GE(robin->getInt("Level1"), 1);
    EXPECT_LE(robin->getInt("Level1"), 4);
    EXPECT_EQ(robin->getInt("Level2"), 4) << "level 2 open";
}
} // namespace
