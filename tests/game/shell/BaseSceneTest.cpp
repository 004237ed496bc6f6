/*
 * Checks the base scene without starting a game. One test feeds screen sizes to the static lookup
 * of the aspect state; the other builds a scene with a null scene manager and reads its identity,
 * its defaults and the clock that update() moves.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "game/shell/BaseScene.h"

using namespace ketra;
using namespace game;

TEST(GameBaseScene, AspectStateFollowsTheNearestRatio)
{
    struct SCase
    {
        u32 width;
        u32 height;
        const char* state;
    };
    // 1280x854 is 1.499 and still counts as 3/2. 2560x1080 is 2.37, wider than every state, and
    // stays at 16/9. 0x0 has no ratio and must give 4/3.
    const SCase cases[] = {
        {1024, 768, "Ratio_4/3"},   {1280, 1024, "Ratio_4/3"},  {800, 600, "Ratio_4/3"},
        {1280, 854, "Ratio_3/2"},   {1280, 800, "Ratio_16/10"}, {1440, 900, "Ratio_16/10"},
        {1680, 1050, "Ratio_16/10"}, {1920, 1200, "Ratio_16/10"}, {1366, 768, "Ratio_16/9"},
        {1360, 768, "Ratio_16/9"},  {1920, 1080, "Ratio_16/9"}, {2560, 1080, "Ratio_16/9"},
        // 1.55 lies halfway between 3/2 and 16/10: the smaller ratio wins.
        {155, 100, "Ratio_3/2"},    {0, 0, "Ratio_4/3"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GBaseScene::aspectStateFor(c.width, c.height).getText(), core::stringc(c.state))
            << c.width << "x" << c.height;
}

TEST(GameBaseScene, IdentityAndTimeInScene)
{
    auto scene = core::adopt(new GBaseScene(content::SContentRef(), nullptr, nullptr));
    EXPECT_EQ(scene->getTypeId(), 1100);
    EXPECT_EQ(scene->getTypeName(), core::stringw(u"GBaseSceneNode"));
    EXPECT_TRUE(scene->isOfType(6));
    EXPECT_EQ(scene->getPeriod(), 30u);
    EXPECT_FALSE(scene->isAttached());
    EXPECT_FALSE(scene->isBackOnEscape());
    // The time grows only while the scene has the focus.
    scene->update(30);
    EXPECT_EQ(scene->getTimeInScene(), 0);
    scene->setFocused(true);
    scene->update(30);
    scene->update(45);
    // The 30 passed before the focus is not made up for: 30 + 45 = 75.
    EXPECT_EQ(scene->getTimeInScene(), 75);
    EXPECT_EQ(GBaseScene::navBackToTransition().getText(), core::stringc("NavBackTo"));
    EXPECT_EQ(GBaseScene::navBackFromTransition().getText(), core::stringc("NavBackFrom"));
}
