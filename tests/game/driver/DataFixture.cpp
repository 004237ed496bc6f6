/*
 * Builds throwaway data folders on disk for tests. A fixture wipes and recreates its folder under
 * the current directory, then fills "assets" with text, one-colour pictures or a copy of existing
 * data. The free function instead links existing data and puts real files in place of the first
 * level. Nothing here deletes a folder when the test ends; the next run with the same name does.
 */
#include "tests/game/driver/DataFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/ContentServices.h"
#include "engine/core/ContentRef.h"
#include "engine/core/RefPtr.h"
#include "engine/io/DiskWriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"

using namespace ketra;

namespace game::test
{
CDataFixture::CDataFixture(const std::string& name)
{
    // Fixed as a full path here, so a later change of the working directory does not move the
    // fixture.
    m_dir = std::filesystem::current_path() / ("data_" + name);
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir / "assets");
}

void CDataFixture::write(const std::string& path, const std::string& text) const
{
    const std::filesystem::path file = assets() / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

void CDataFixture::writePng(const std::string& path, s32 width, s32 height, video::SColor color) const
{
    const std::filesystem::path file = assets() / path;
    std::filesystem::create_directories(file.parent_path());
    auto image = core::adopt(
        new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(width, height)));
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x)
            image->setPixel(static_cast<u32>(x), static_cast<u32>(y), color);
    auto out = core::adopt(new io::CDiskWriteFile(core::stringw(core::stringc(file.string().c_str())), false));
    content::getImageCodecManager()->writeImageFile(image.get(), out.get());
}

void CDataFixture::remove(const std::string& path) const
{
    // Takes a folder with all it holds, and a path that does not exist is no error.
    std::filesystem::remove_all(assets() / path);
}

CDataFixture CDataFixture::copyOf(const std::filesystem::path& dataDir, const std::string& name)
{
    // The constructor empties the folder of that name first, so `dataDir` must not be that folder.
    CDataFixture copy(name);
    std::filesystem::copy(dataDir / "assets", copy.assets(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}

std::filesystem::path linkDataWithSampleFirstLevel(const std::filesystem::path& data,
                                                   const std::filesystem::path& sample,
                                                   const std::filesystem::path& folder, const std::string& goal)
{
    namespace fs = std::filesystem;
    // Removes links themselves and not what they point to, so `data` survives a rerun.
    fs::remove_all(folder);
    const fs::path scenes = folder / "assets" / "scenes";
    fs::create_directories(scenes);
    for (const fs::path& under : {fs::path(), fs::path("assets"), fs::path("assets") / "scenes"})
        for (const fs::directory_entry& entry : fs::directory_iterator(data / under))
        {
            const fs::path name = under / entry.path().filename();
            // The two folders exist here as real ones, and the two files are written below; a
            // linked Level1Graph.xml would send that write into `data` itself.
            if (name == "assets" || name == fs::path("assets") / "scenes" || name.filename() == "Scene1.kscn" ||
                name.filename() == "Level1Graph.xml")
                continue;
            // The link stores the path as given, so `data` has to be absolute.
            fs::create_symlink(entry.path(), folder / name);
        }
    const fs::path sampleScenes = sample / "assets" / "scenes";
    fs::copy_file(sampleScenes / "Scene1.kscn", scenes / "Scene1.kscn");
    std::stringstream graph;
    graph << std::ifstream(sampleScenes / "Level1Graph.xml").rdbuf();
    std::string text = graph.str();
    const std::string food = R"(InfoStr="obj_food_5"/>)";
    const size_t at = text.find(food);
    EXPECT_NE(at, std::string::npos) << "the sample level has no food goal";
    // With goal `A="1"` this adds `<Objective A="1" InfoStr="obj_food_5"/>` right behind the first
    // food goal.
    if (at != std::string::npos)
        text.insert(at + food.size(), "<Objective " + goal + R"( InfoStr="obj_food_5"/>)");
    std::ofstream(scenes / "Level1Graph.xml") << text;
    return folder;
}
} // namespace game::test
