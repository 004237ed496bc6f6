/*
 * Checks the table of interned cue names by its size, by a few texts at known positions and by how
 * ids grow along it. A set of the ids met so far tells new names from repeats, so the ordering
 * check skips an entry whose text came earlier.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/shell/SoundCueIds.h"

using namespace game;

TEST(GameShellSoundCueIds, NamesAreInternedInOrderAndRepeatsShareTheirId)
{
    unsigned count = 0;
    const ketra::core::NameId* const* all = SoundCueIds::getAll(count);
    // Stops the test on a mismatch, since the fixed indices below reach 74.
    ASSERT_EQ(count, 75u);
    EXPECT_EQ(all[0]->getText(), ketra::core::stringc("ObjectivesWindow"));
    EXPECT_EQ(all[2]->getText(), ketra::core::stringc("Level_End"));
    EXPECT_EQ(all[71]->getText(), ketra::core::stringc("Comix_DayNighCampFire"));
    EXPECT_EQ(all[74]->getText(), ketra::core::stringc("Bridge"));
    EXPECT_EQ(SoundCueIds::UseWind, SoundCueIds::UseWindAgain);
    EXPECT_EQ(SoundCueIds::UseRain, SoundCueIds::UseRainAgain);
    EXPECT_EQ(SoundCueIds::ButtonClick.getText(), ketra::core::stringc("ButtonClick"));
    EXPECT_EQ(SoundCueIds::Hit.getText(), ketra::core::stringc("Hit"));

    std::set<ketra::u32> ids;
    ketra::u32 last = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        EXPECT_FALSE(all[i]->isEmpty());
        // A name seen first here gets the next id.
        if (ids.insert(all[i]->getId()).second)
        {
            EXPECT_GT(all[i]->getId(), last) << all[i]->getText().c_str();
            last = all[i]->getId();
        }
    }
    // 75 entries less the two repeats, wind and rain, leave 73.
    EXPECT_EQ(ids.size(), 73u);
    // The same text interned later gives the same id.
    EXPECT_EQ(ketra::core::NameId("Tower_Attack_Snow"), SoundCueIds::TowerAttackSnow);
}
