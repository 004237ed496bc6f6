#pragma once

namespace ketra
{
struct SKetraCreationParameters;
namespace io
{
class IFileSystem;
}

namespace video
{
class IVideoDriver;

// The Direct3D drivers.  Direct3D is not available on this platform: both
// log why and answer null.
IVideoDriver* createDirect3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
IVideoDriver* createDirect3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
} // namespace video
} // namespace ketra
