#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/shell/Campaign.h"

namespace game::test
{
// The levels of the campaign whose maps are in the data set; the tests
// that play or open every level take them from here.
inline std::vector<int> campaignLevels()
{
    std::vector<int> levels;
    for (int level = 1; level <= game::kLevelCount; ++level)
        levels.push_back(level);
    return levels;
}

inline std::string levelTestName(const ::testing::TestParamInfo<int>& info)
{
    return "Level" + std::to_string(info.param);
}
} // namespace game::test
