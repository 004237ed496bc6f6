#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace game::test
{
// The game's own data set, as checked in.
inline const std::filesystem::path kGameData = std::filesystem::path(KETRA_SOURCE_DIR) / "data";
// The data set the runner tests change and play: the game's own, with the
// small sample level (tests/game/gameplay/sample) in level 1's place.
#ifdef NIMBARA_SAMPLE_DATA
inline const std::filesystem::path kSourceData = NIMBARA_SAMPLE_DATA;
#else
inline const std::filesystem::path kSourceData = kGameData;
#endif

// Keeps each test's profiles and log in a folder of its own, named after the
// given prefix and the test.
class CRunnerHomeTest : public ::testing::Test
{
protected:
    explicit CRunnerHomeTest(std::string homePrefix) : m_homePrefix(std::move(homePrefix)) {}

    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_home = std::filesystem::current_path() / (m_homePrefix + name);
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home);
        setenv("KETRA_USER_DATA_HOME", m_home.c_str(), 1);
        setenv("KETRA_SHARED_DATA_HOME", m_home.c_str(), 1);
    }

    // Replaces the first `from` in the file by `to`; a test failure when the
    // file does not hold it.
    static void replaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to)
    {
        std::ifstream in(file);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string content = buffer.str();
        const size_t at = content.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        content.replace(at, from.size(), to);
        std::ofstream(file) << content;
    }

    std::string m_homePrefix;
    std::filesystem::path m_home;
};
} // namespace game::test
