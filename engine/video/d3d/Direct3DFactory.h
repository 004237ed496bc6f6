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

// The Direct3D drivers over our Direct3D-shaped layer: null when the
// layer cannot give them a device (the device logs why).
IVideoDriver* createDirect3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
IVideoDriver* createDirect3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
} // namespace video
} // namespace ketra
