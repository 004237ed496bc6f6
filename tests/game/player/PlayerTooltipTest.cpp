// The real program on the built data, on an X display of the test's own:
// in the first level the pointer rests on a pickup, a field, the build
// place and the priced box as a person's hand does, and each shows its
// tooltip (probed on the bubble's own pixels) and its cursor; when the
// pointer leaves, the tooltip goes and the cursor is the normal one again.
// On OpenGL and on Direct3D 9 (screenshots in player_shots/).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/X11Window.h"
#include "tests/game/player/LevelOneScreen.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

// The cursor the X server shows at the pointer.
struct SShownCursor
{
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<std::uint32_t> pixels;

    bool operator==(const SShownCursor& other) const
    {
        return width == other.width && height == other.height && hotX == other.hotX && hotY == other.hotY &&
               pixels == other.pixels;
    }
};

SShownCursor shownCursor()
{
    SShownCursor cursor;
    ketra::platform::x11GetShownCursor(cursor.width, cursor.height, cursor.hotX, cursor.hotY, cursor.pixels);
    return cursor;
}

class PlayerTooltip : public TPlayerTest<::testing::TestWithParam<SVideoDriverCase>>
{
protected:
    void SetUp() override { setUpPlayer("player_shots"); }

    std::string shotName(const std::string& name) const
    {
        return std::string("tooltip-") + GetParam().tag + "-" + name;
    }

    // Waits, while screenshots are taken, until the cursor shown is (or is
    // not) the given one.
    bool cursorBecomes(const SShownCursor& cursor, bool same, int seconds)
    {
        return waitFor([&](const SScreenShot&) { return (shownCursor() == cursor) == same; }, seconds).valid();
    }
};

TEST_P(PlayerTooltip, APickupAFieldTheBuildPlaceAndThePricedBoxShowTheirTooltipsWhileThePointerRestsOnThem)
{
    const fs::path home = fs::current_path() / (std::string("tooltip_home_") + GetParam().tag);
    savePlayer(m_data, home, std::string("tooltip-player-maker-") + GetParam().tag, u"Robin", true);
    if (HasFatalFailure())
        return;
    startGame(home, driverArguments(GetParam()), {}, false);

    const fs::path level1 = m_data / "assets" / "scenes" / "Scene1.kscn";
    const SNodeBox basket = nodeBox(level1, "2basket");
    const SNodeBox field = nodeBox(level1, "9field");
    const SNodeBox place = nodeBox(level1, "12buildplace");
    SNodeBox box = nodeBox(level1, "6");
    const SNodeBox boxLook = nodeBox(m_data / "assets" / "scenes" / "TemplateObjBox.kscn", "box1");
    ASSERT_TRUE(basket.found && field.found && place.found && box.found && boxLook.found);
    // The box's picture hangs from its position down and to the right.
    box.width = boxLook.width;
    box.height = boxLook.height;

    // The main menu, the map, level 1 and its start card.
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), shotName("1-menu.png"))) << "the main menu never showed";
    clickNode("MainMenuScene.kscn", "GameButton");
    ASSERT_TRUE(seen(waitFor(mapScreen, 120), shotName("2-map.png"))) << "the map never showed";
    clickNode("MapScene.kscn", "PlayButton");
    ASSERT_TRUE(
        seen(waitFor([](const SScreenShot& s) { return level(s) || startCard(s); }, 120), shotName("3-level.png")))
        << "the level never showed";
    clickNode("Interface.kscn", "start_panel/play_button");

    // The teaching dialog takes a click per line; while it shows, the level
    // takes no pointer.  The dialog is clicked on until the pointer resting
    // on the basket brings up the basket's tooltip.
    const SShownCursor normal = shownCursor();
    ASSERT_GT(normal.width, 0) << "no cursor shown";
    SScreenShot tip;
    for (int line = 0; line < 12 && !tip.valid(); ++line)
    {
        click(683, 300);
        pointAt(basket.x, basket.y, 1500);
        tip = waitFor([&](const SScreenShot& s) { return tooltipNear(s, basket.x, basket.y).shown(); }, 2);
    }
    ASSERT_TRUE(seen(tip, shotName("4-pickup.png"))) << "no tooltip over the basket";

    struct STarget
    {
        const char* name;
        int x, y;
    };
    const STarget targets[] = {{"pickup", basket.x, basket.y},
                               {"field", field.x, field.y},
                               {"buildplace", place.x, place.y},
                               {"box", box.centreX(), box.centreY()}};
    for (const STarget& target : targets)
    {
        SCOPED_TRACE(target.name);
        // Onto the thing, a rest of a second and a half: its tooltip and its
        // cursor.
        pointAt(target.x, target.y, 1500);
        const SScreenShot shown =
            waitFor([&](const SScreenShot& s) { return tooltipNear(s, target.x, target.y).shown(); }, 10);
        ASSERT_TRUE(seen(shown, shotName(std::string("5-") + target.name + ".png")))
            << "no tooltip over the " << target.name;
        EXPECT_TRUE(cursorBecomes(normal, false, 5)) << "the cursor stayed the normal one";
        if (std::string(target.name) == "box")
        {
            // The level starts with less food than the box asks: its price
            // reads in red.
            EXPECT_GT(tooltipNear(shown, target.x, target.y).redInk, 20) << "the box's price is not red";
        }

        // The pointer leaves: the tooltip goes, the cursor is the normal one.
        pointAt(1050, 440, 300);
        const SScreenShot gone =
            waitFor([&](const SScreenShot& s) { return tooltipNear(s, target.x, target.y).gone(); }, 10);
        ASSERT_TRUE(seen(gone, shotName(std::string("6-") + target.name + "-gone.png")))
            << "the tooltip of the " << target.name << " stayed after the pointer left";
        EXPECT_TRUE(cursorBecomes(normal, true, 5)) << "the cursor did not come back to the normal one";
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlayerTooltip, openGLAndDirect3D9(), driverCaseName);
} // namespace
