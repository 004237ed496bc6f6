#pragma once

namespace ketra
{
namespace video
{
class CImageCodecManager;
}
} // namespace ketra

namespace ketra::content
{
// The shared codec manager the image processors reach at every call.  The
// engine registry hands in its own when it is built; without it one is built
// on first use and released at exit.  Setting one replaces it (the old one
// is dropped, the new one held).
video::CImageCodecManager* getImageCodecManager();
void setImageCodecManager(video::CImageCodecManager* manager);
} // namespace ketra::content
