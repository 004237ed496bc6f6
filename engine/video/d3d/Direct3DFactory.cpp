#include "engine/video/d3d/Direct3DFactory.h"

#include "engine/core/Logger.h"

namespace ketra::video
{
IVideoDriver* createDirect3D9Driver(const SKetraCreationParameters&, io::IFileSystem*)
{
    logLine("Direct3D 9 is not available on this platform.", LOG_ERROR);
    return nullptr;
}

IVideoDriver* createDirect3D8Driver(const SKetraCreationParameters&, io::IFileSystem*)
{
    logLine("Direct3D 8 is not available on this platform.", LOG_ERROR);
    return nullptr;
}
} // namespace ketra::video
