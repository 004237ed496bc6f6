/*
 * Forwards each public creation call unchanged to the driver of that version, so callers need not
 * include the driver headers; the result is passed straight back.
 */
#include "engine/video/d3d/Direct3DFactory.h"

#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3D9Driver.h"

namespace ketra::video
{
IVideoDriver* createDirect3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    return createD3D9Driver(parameters, fileSystem);
}

IVideoDriver* createDirect3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    return createD3D8Driver(parameters, fileSystem);
}
} // namespace ketra::video
