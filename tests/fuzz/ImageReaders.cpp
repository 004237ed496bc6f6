// Feeds arbitrary bytes to every image reader: each reader on its own (as
// the containers call the decoders) and the codec manager by content.
// Readers must answer null or an image, never crash or read outside the
// file.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderJpga.h"
#include "engine/video/ImageLoaderKimg.h"
#include "engine/video/ImageLoaderPng.h"

using namespace ketra;

namespace
{
void exercise(const core::ref_ptr<video::CImageBuffer>& image)
{
    if (!image)
        return;
    // Touch the corners so that a wrong size or pitch shows.
    const core::dimension2di size = image->getDimension();
    if (size.width > 0 && size.height > 0)
    {
        image->getPixel(0, 0);
        image->getPixel(static_cast<u32>(size.width - 1), static_cast<u32>(size.height - 1));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return true;
    }();
    (void)quiet;
    if (size > 1 << 20)
        return 0;

    u8* bytes = new u8[size ? size : 1];
    if (size)
        std::memcpy(bytes, data, size);
    auto file =
        core::adopt<io::IReadFile>(new io::CBufferFile(bytes, static_cast<s32>(size), core::stringw("fuzz.bin"), true));

    const core::ref_ptr<video::IImageFileReader> readers[] = {
        core::adopt<video::IImageFileReader>(new video::CPngImageLoader()),
        core::adopt<video::IImageFileReader>(new video::CJpegImageLoader()),
        core::adopt<video::IImageFileReader>(new video::CKimgImageLoader()),
        core::adopt<video::IImageFileReader>(new video::CJpgaImageLoader())};
    for (const core::ref_ptr<video::IImageFileReader>& reader : readers)
    {
        file->seek(0);
        reader->acceptsContent(file.get());
        file->seek(0);
        exercise(core::adopt(reader->readImage(file.get(), content::SContentRef())));
    }

    auto manager = core::adopt(new video::CImageCodecManager());
    exercise(core::adopt(manager->readImageFile(file.get(), nullptr, content::SContentRef())));
    return 0;
}
