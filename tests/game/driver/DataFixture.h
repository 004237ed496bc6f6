#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Types.h"
#include "engine/core/Color.h"

namespace game::test
{
// A small game data folder written by a test: "<test folder>/data_<name>/
// assets/...".  Hand it to the game driver as its data folder.
class CDataFixture
{
public:
    explicit CDataFixture(const std::string& name);

    const std::filesystem::path& dir() const { return m_dir; }
    std::filesystem::path assets() const { return m_dir / "assets"; }

    // A text file under "assets".
    void write(const std::string& path, const std::string& text) const;
    // A PNG of one colour under "assets".
    void writePng(const std::string& path, ketra::s32 width, ketra::s32 height, ketra::video::SColor color) const;
    void remove(const std::string& path) const;

    // A copy of a whole data folder ("assets" only), to be changed by a test.
    static CDataFixture copyOf(const std::filesystem::path& dataDir, const std::string& name);

private:
    std::filesystem::path m_dir;
};
// A folder made afresh at `folder` that shows the built data of `data`
// through links, but for the first level, which is the sample level of
// `sample` asking to hold `goal` (an objective's attributes) beside its food:
// the game finds loose files before the archive's.
std::filesystem::path linkDataWithSampleFirstLevel(const std::filesystem::path& data,
                                                   const std::filesystem::path& sample,
                                                   const std::filesystem::path& folder, const std::string& goal);
} // namespace game::test
