#include "tests/game/driver/DataFixture.h"

#include <fstream>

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
    std::filesystem::remove_all(assets() / path);
}

CDataFixture CDataFixture::copyOf(const std::filesystem::path& dataDir, const std::string& name)
{
    CDataFixture copy(name);
    std::filesystem::copy(dataDir / "assets", copy.assets(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}
} // namespace game::test
