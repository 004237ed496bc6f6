#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Color.h"
#include "game/units/EnemyNode.h"

using namespace ketra;

namespace
{
core::ref_ptr<game::GEnemyNode> makeEnemy(f32 speed)
{
    auto enemy =
        core::ref_ptr<game::GEnemyNode>::adopt(new game::GEnemyNode(content::SContentRef(), nullptr, nullptr));
    enemy->setSpeed(speed);
    return enemy;
}

// What a teleport does to a walker, as the teleport's zones do it: the
// walker going in is hidden, keeps its pace in the saved speed and runs at
// 100; coming out it is shown and takes its saved pace back.
void enterTeleport(game::GPeopleNode& walker)
{
    walker.setTintColor(video::SColor(1, 255, 255, 255));
    walker.setSavedSpeed(walker.getSpeed());
    walker.setSpeed(100.0f);
}

void leaveTeleport(game::GPeopleNode& walker)
{
    walker.setTintColor(video::SColor(255, 255, 255, 255));
    walker.setSpeed(walker.getSavedSpeed());
}

// Frost keeps its own saved pace: whatever order frost and a teleport come
// and go in, the walker ends at its own pace, at half of it only while
// frozen and out of the teleport.
TEST(EnemyNode, FrostAndTeleportKeepTheirSavedSpeedsApart)
{
    enum Step
    {
        FREEZE,
        UNFREEZE,
        ENTER,
        LEAVE
    };
    struct SCase
    {
        const char* name;
        std::vector<Step> steps;
        f32 speedAfter;
    };
    const SCase cases[] = {
        {"frozen before, thawed inside", {FREEZE, ENTER, UNFREEZE, LEAVE}, 1.5f},
        {"frozen before, still frozen out", {FREEZE, ENTER, LEAVE}, 0.75f},
        {"frozen before, thawed after", {FREEZE, ENTER, LEAVE, UNFREEZE}, 1.5f},
        {"frozen inside, thawed inside", {ENTER, FREEZE, UNFREEZE, LEAVE}, 1.5f},
        {"frozen inside, thawed after", {ENTER, FREEZE, LEAVE, UNFREEZE}, 1.5f},
        {"frozen inside, still frozen out", {ENTER, FREEZE, LEAVE}, 0.75f},
        {"no frost", {ENTER, LEAVE}, 1.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto enemy = makeEnemy(1.5f);
        for (Step step : c.steps)
        {
            switch (step)
            {
            case FREEZE: enemy->freeze(); break;
            case UNFREEZE: enemy->unfreeze(); break;
            case ENTER:
                enterTeleport(*enemy);
                // Inside, the teleport's pace holds whatever frost does.
                break;
            case LEAVE: leaveTeleport(*enemy); break;
            }
            if (step == FREEZE || step == UNFREEZE)
                if (enemy->getTintColor().getAlpha() != 255)
                {
                    EXPECT_FLOAT_EQ(enemy->getSpeed(), 100.0f);
                }
        }
        EXPECT_FLOAT_EQ(enemy->getSpeed(), c.speedAfter);
    }
}

TEST(EnemyNode, SecondFrostRenewsTheTimeWithoutHalvingAgain)
{
    auto enemy = makeEnemy(1.2f);
    enemy->freeze();
    EXPECT_FLOAT_EQ(enemy->getSpeed(), 0.6f);
    EXPECT_EQ(enemy->getFrostTimer(), 4000);
    enemy->freeze();
    EXPECT_FLOAT_EQ(enemy->getSpeed(), 0.6f);
    enemy->unfreeze();
    EXPECT_FLOAT_EQ(enemy->getSpeed(), 1.2f);
    EXPECT_FALSE(enemy->isFrozen());
}

TEST(EnemyNode, StartFightFacesTheAttackerAndRemembersTheState)
{
    const std::pair<const char*, const char*> cases[] = {
        {"top", "bottom"},       {"bottom", "top"},           {"right_top", "left_bottom"},
        {"left_bottom", "right_top"}, {"right", "left"},      {"left", "right"},
        {"right_bottom", "left_top"}, {"left_top", "right_bottom"}, {"", "bottom"}, {"up", "bottom"},
    };
    for (const auto& [attacker, facing] : cases)
    {
        SCOPED_TRACE(attacker);
        auto enemy = makeEnemy(1.0f);
        enemy->setDirectionName("left");
        enemy->startFight(attacker);
        EXPECT_EQ(std::string(enemy->getDirectionName().c_str()), facing);
        EXPECT_EQ(enemy->getState(), game::ES_FIGHTING);
        EXPECT_EQ(enemy->getSavedState(), game::ES_WALKING);
        EXPECT_EQ(std::string(enemy->getAnimationPrefix().c_str()), "work_");
    }
}
} // namespace
