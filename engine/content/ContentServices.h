#pragma once

namespace ketra
{
namespace scene
{
class CEmitterFactory;
}
namespace video
{
class CImageCodecManager;
}
} // namespace ketra

namespace ketra::content
{
// The shared factories the processors reach at every call.  The engine
// registry hands in its own when it is built; without it each is built on
// first use and released at exit.  Setting one replaces it (the old one is
// dropped, the new one held).
scene::CEmitterFactory* getEmitterFactory();
void setEmitterFactory(scene::CEmitterFactory* factory);

video::CImageCodecManager* getImageCodecManager();
void setImageCodecManager(video::CImageCodecManager* manager);
} // namespace ketra::content
