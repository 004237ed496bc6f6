// Program entry.  The game controller and its scenes are not built yet: the
// program opens the engine's window with the OpenGL driver, mounts the data
// folder and archive when they exist, shows the first scene when the data
// has it (otherwise an engine check picture), and runs until the window is
// closed.
#include <cstdio>

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/device/EventSystem.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/io/ArchivePassword.h"
#include "engine/io/FileSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoDriver.h"

using namespace ketra;

namespace
{
const c16* const kFirstScene = u"scenes/LogosScene.kscn";

// Draws the scene tree, or the check picture while no scene is open, on
// every render event of the device.
class CFrameRenderer : public IEventHandler
{
public:
    CFrameRenderer(CKetraDevice* device, scene::CSceneManager* scenes) : m_device(device), m_scenes(scenes)
    {
        setEventCategoryMask(EC_FLOW);
    }

    bool onEvent(CEvent* event) override
    {
        if (!event || event->getTypeId() != CEventSystemFlowRender::staticTypeId())
            return false;
        video::IVideoDriver* driver = m_device->getVideoDriver();
        if (!driver || !driver->beginScene(true, true, video::SColor(255, 0, 0, 0)))
            return false;
        if (m_scenes && m_scenes->getCurrentScene())
            m_scenes->renderAll(driver);
        else
            drawCheckPicture(driver);
        driver->endScene();
        return false;
    }

private:
    void drawCheckPicture(video::IVideoDriver* driver)
    {
        video::CRenderMaterial plain;
        plain.lighting = 0;
        plain.zBuffer = 0;
        driver->setMaterial(plain);
        const core::dimension2du size = driver->getScreenSize();
        const s32 w = static_cast<s32>(size.width);
        const s32 h = static_cast<s32>(size.height);
        // The always-visible 1024-wide centre between two side bars.
        const s32 centre = w > 1024 ? (w - 1024) / 2 : 0;
        driver->draw2DRectangle(video::SColor(255, 32, 64, 112), core::recti(centre, 0, w - centre, h));
        const u32 t = m_device->getLastUpdateTime();
        const s32 x = centre + static_cast<s32>((t / 4) % static_cast<u32>(w - 2 * centre > 64 ? w - 2 * centre - 64 : 1));
        driver->draw2DRectangle(video::SColor(255, 240, 200, 64), core::recti(x, h / 2 - 32, x + 64, h / 2 + 32));
    }

    CKetraDevice* m_device;
    scene::CSceneManager* m_scenes;
};
} // namespace

int main(int, char**)
{
    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_OPENGL;
    parameters.windowSize = core::dimension2du(1366, 768);
    parameters.bits = 32;
    parameters.audio.driverType = EAT_OPENAL;
    parameters.audio.useUpdateThread = true;

    CKetraDevice* device = createDeviceWin32(parameters);
    if (!device || !device->getVideoDriver())
    {
        std::fprintf(stderr, "The game needs a display with OpenGL; none could be opened.\n");
        if (device)
            device->drop();
        return 1;
    }
    CLogger::getInstance()->open(core::stringw(u"LOGGER.txt"));
    device->setUpdateInterval(15);
    device->setUpdateStep(1000);

    io::IFileSystem* files = device->getFileSystem();
    if (files->exists(core::stringw(u"assets")))
        files->addFileArchive(core::stringw(u"assets"));
    if (files->exists(core::stringw(u"data.kca")))
        files->addFileArchive(core::stringw(u"data.kca"), io::getArchivePassword());

    content::CContentManager* content = device->createContentManager();
    scene::CSceneManager* scenes = device->createSceneManager();
    if (content && scenes && files->exists(core::stringw(kFirstScene)))
    {
        content::IContentObject* loaded = content->getContent(content::CT_SCENE_NODE, core::stringw(kFirstScene), false);
        if (auto* first = dynamic_cast<scene::CSceneNode*>(loaded))
            scenes->setScene(first);
        else
            CLogger::getInstance()->log("The first scene could not be opened.", LOG_ERROR);
        if (loaded)
            loaded->drop();
    }
    else
        CLogger::getInstance()->log("No game data found (\"assets\" or \"data.kca\"): showing the engine check picture.",
                                    LOG_WARNING);

    CFrameRenderer* renderer = new CFrameRenderer(device, scenes);
    device->registerEventHandler(renderer, 0);

    while (device->run())
    {
    }

    device->unregisterEventHandler(renderer);
    renderer->drop();
    if (scenes)
        scenes->drop();
    if (content)
    {
        content->clearCache();
        content->drop();
    }
    device->drop();
    return 0;
}
