#include "tests/game/driver/GameDriver.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Cursor.h"
#include "engine/core/EventInput.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Timer.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ProfileManager.h"
#include "engine/io/ReadFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"

using namespace ketra;

// The system's OpenGL driver keeps a little memory it never frees; keeping
// its modules loaded lets the leak checker name (and skip) them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

// The address checker's guess at the start of a thread's dynamic TLS block
// reads a made-up header when the block sits 16 bytes into a page, which
// the OpenGL modules' blocks do now and then; the leak check at exit then
// scans a wild range and dies.  The blocks are found without the guess,
// through the thread's own TLS pointers.  (ASAN_OPTIONS still decides.)
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace game::test
{
namespace
{
void keepSystemGLModulesLoaded()
{
    static const bool done = [] {
        // Software rendering in the drawing thread: the leak checker trips
        // over the renderer's threads at exit.  Compiled shaders are kept
        // only in a cache folder the test command names.
        setenv("LP_NUM_THREADS", "0", 0);
        if (!std::getenv("MESA_SHADER_CACHE_DIR"))
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        return true;
    }();
    (void)done;
}

// The pointer of a driven game: where the test last put it, not where the
// display's real pointer is.  The display is shared with the other tests
// running meanwhile, which move its pointer at any time; a scene coming in
// would otherwise take their pointer for the player's.  Showing the cursor
// and its image are the window's own.
class CDriverCursor : public ICursor
{
public:
    explicit CDriverCursor(const CKetraDeviceWin32& device) : m_device(device) { setPosition(core::position2di(1, 1)); }

    void setVisible(bool visible) override
    {
        if (ICursor* window = windowCursor())
            window->setVisible(visible);
    }
    bool isVisible() const override
    {
        const ICursor* window = windowCursor();
        return window && window->isVisible();
    }
    void setPosition(const core::position2di& position) override
    {
        m_positions.clear();
        m_positions.push_back(position);
    }
    core::position2di getPosition() const override { return m_positions[0]; }
    void updatePosition() override {}
    void copyPositions(core::array<core::position2di>& positions) const override { positions = m_positions; }
    const core::array<core::position2di>& getPositions() const override { return m_positions; }
    bool setCursorImage(video::CImageBuffer* image, s32 hotSpotX, s32 hotSpotY) override
    {
        ICursor* window = windowCursor();
        return window && window->setCursorImage(image, hotSpotX, hotSpotY);
    }

private:
    ICursor* windowCursor() const { return m_device.CKetraDeviceWin32::getCursorControl(); }

    const CKetraDeviceWin32& m_device;
    core::array<core::position2di> m_positions;
};

// The window device of a driven game, with the driver's pointer in place of
// the display's (only a device with a window has a pointer).
class CDrivenDevice : public CKetraDeviceWin32
{
public:
    CDrivenDevice(const SKetraCreationParameters& parameters, core::CTimer* timer)
        : CKetraDeviceWin32(parameters, timer), m_pointer(core::adopt(new CDriverCursor(*this)))
    {
    }

    ICursor* getCursorControl() const override
    {
        return CKetraDeviceWin32::getCursorControl() ? m_pointer.get() : nullptr;
    }

private:
    core::ref_ptr<CDriverCursor> m_pointer;
};

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

std::string narrow(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return out;
}
} // namespace

CGameDriver::CGameDriver(const SOptions& options) : m_options(options)
{
    m_previousFolder = std::filesystem::current_path();
    m_folder = m_previousFolder / ("driver_" + options.name);
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    for (const char* entry : {"assets", "data.kca"})
    {
        const std::filesystem::path source = options.dataDir / entry;
        if (!options.dataDir.empty() && std::filesystem::exists(source))
            std::filesystem::create_symlink(std::filesystem::absolute(source), m_folder / entry);
    }
    std::filesystem::current_path(m_folder);
    setenv("KETRA_USER_DATA_HOME", (m_folder / "user").c_str(), 1);
    setenv("KETRA_SHARED_DATA_HOME", (m_folder / "shared").c_str(), 1);
}

CGameDriver::~CGameDriver()
{
    // The cues, then the game, then its clock, before the working folder is
    // given back.
    m_seenCues.clear();
    m_controller.reset();
    m_clock.reset();
    std::filesystem::current_path(m_previousFolder);
}

bool CGameDriver::start()
{
    // The device the controller takes: the window device over a clock the
    // test moves.
    if (m_options.openGL)
        keepSystemGLModulesLoaded();
    m_clock = core::adopt(new core::CManualTimerSource(1000));
    SKetraCreationParameters parameters;
    parameters.driverType = video::EDT_NULL;
    CKetraDevice* device = new CDrivenDevice(parameters, new core::CTimer(m_clock.get()));
    setGlobalDevice(device);
    m_controller = core::adopt(new GGameController());
    m_controller->setDriverTypes(m_options.openGL ? video::EDT_OPENGL : video::EDT_NULL, EAT_OPENAL);
    const bool started = m_controller->init();
    recordCues();
    return started;
}

CKetraDevice* CGameDriver::device() const
{
    return m_controller ? m_controller->getDevice() : nullptr;
}

void CGameDriver::frame()
{
    CKetraDevice* dev = device();
    if (!dev)
        return;
    m_clock->advance(m_options.frameMs);
    m_gameTime += m_options.frameMs;
    dev->getTimer()->tick();
    dev->setRenderInterval(m_options.renderMs);
    dev->frameStep(true, m_options.renderMs == 0, dev->getUpdateInterval(), dev->getUpdateStep(), 200);
    recordCues();
}

void CGameDriver::advance(u32 ms)
{
    const u32 end = m_gameTime + ms;
    while (m_gameTime < end)
        frame();
}

bool CGameDriver::advanceUntil(const std::function<bool()>& condition, u32 maxMs)
{
    const u32 end = m_gameTime + maxMs;
    while (!condition())
    {
        if (m_gameTime >= end)
            return false;
        frame();
    }
    return true;
}

void CGameDriver::recordCues()
{
    CKetraDevice* dev = device();
    audio::CSoundManager* sounds = dev ? dev->getSoundManager() : nullptr;
    if (!sounds)
        return;
    for (u32 i = 0; i < sounds->getInstanceCount(); ++i)
    {
        audio::CSoundCue* instance = sounds->getInstance(i);
        bool seen = false;
        for (const auto& known : m_seenCues)
            seen = seen || known == instance;
        if (seen)
            continue;
        // Held, so that the address is never reused by a later instance.
        m_seenCues.push_back(core::share(instance));
        m_cuesPlayed.push_back(instance->getName().getText().c_str());
    }
}

u32 CGameDriver::registeredCueCount() const
{
    CKetraDevice* dev = device();
    return dev && dev->getSoundManager() ? dev->getSoundManager()->getCueCount() : 0;
}

void CGameDriver::mouseMove(s32 x, s32 y)
{
    if (CKetraDevice* dev = device())
        dev->postEvent(new CEventInputMouseMove(x, y));
}

void CGameDriver::mouseDown(s32 x, s32 y)
{
    if (CKetraDevice* dev = device())
        dev->postEvent(new CEventInputMouseLeftDown(x, y));
}

void CGameDriver::mouseUp(s32 x, s32 y)
{
    if (CKetraDevice* dev = device())
        dev->postEvent(new CEventInputMouseLeftUp(x, y));
}

void CGameDriver::click(s32 x, s32 y)
{
    mouseMove(x, y);
    frame();
    mouseDown(x, y);
    frame();
    mouseUp(x, y);
    frame();
}

bool CGameDriver::press(const std::string& path)
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    if (!nodeCentre(path, x, y))
        return false;
    click(static_cast<s32>(x), static_cast<s32>(y));
    return true;
}

void CGameDriver::typeKey(u32 virtualKey, char16_t character)
{
    CKetraDevice* dev = device();
    if (!dev)
        return;
    dev->postEvent(new CEventInputKeyDown(static_cast<u16>(character), virtualKey, 0, 0, 0));
    frame();
    dev->postEvent(new CEventInputKeyUp(static_cast<u16>(character), virtualKey, 0, 0, 0));
    frame();
}

void CGameDriver::typeText(const std::u16string& text)
{
    for (char16_t c : text)
    {
        // Letters and digits have keys of their own; other characters come
        // as characters without a key, as the window's text input gives
        // them (a sign's code would otherwise read as an arrow key).
        u32 key = 0;
        if (c >= u'a' && c <= u'z')
            key = static_cast<u32>(c - u'a' + 'A');
        else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            key = static_cast<u32>(c);
        typeKey(key, c);
    }
}

std::vector<std::string> CGameDriver::sceneStack() const
{
    std::vector<std::string> stack;
    scene::CSceneManager* manager = m_controller ? m_controller->getSceneManager() : nullptr;
    if (!manager)
        return stack;
    for (u32 i = 0; i < manager->getChildCount(); ++i)
        if (scene::CBaseNode* child = manager->getChild(i))
            stack.push_back(narrow(child->getClassName()));
    return stack;
}

scene::CSceneNode* CGameDriver::currentScene() const
{
    scene::CSceneManager* manager = m_controller ? m_controller->getSceneManager() : nullptr;
    return manager ? manager->getCurrentScene() : nullptr;
}

std::vector<std::string> CGameDriver::sceneNames() const
{
    std::vector<std::string> names;
    scene::CSceneManager* manager = m_controller ? m_controller->getSceneManager() : nullptr;
    if (!manager)
        return names;
    for (u32 i = 0; i < manager->getChildCount(); ++i)
        if (scene::CBaseNode* child = manager->getChild(i))
            names.push_back(child->getName().getText().c_str());
    return names;
}

std::string CGameDriver::currentSceneName() const
{
    scene::CSceneNode* scene = currentScene();
    return scene ? scene->getName().getText().c_str() : std::string();
}

bool CGameDriver::waitForScene(const std::string& name, u32 maxMs)
{
    scene::CSceneManager* manager = m_controller ? m_controller->getSceneManager() : nullptr;
    if (!manager)
        return false;
    return advanceUntil(
        [&] {
            scene::CSceneNode* scene = manager->getCurrentScene();
            return currentSceneName() == name && !manager->isInTransition(scene) &&
                   manager->getPendingRemovalCount() == 0 && manager->getQueuedEventCount() == 0;
        },
        maxMs);
}

std::string CGameDriver::currentSceneClass() const
{
    scene::CSceneNode* scene = currentScene();
    return scene ? narrow(scene->getClassName()) : std::string();
}

scene::CBaseNode* CGameDriver::findNode(const std::string& path) const
{
    scene::CBaseNode* node = currentScene();
    for (const std::string& part : splitPath(path))
    {
        if (!node)
            return nullptr;
        node = node->findChild(core::NameId(part.c_str()), 1);
    }
    return node;
}

bool CGameDriver::isVisible(const std::string& path) const
{
    scene::CBaseNode* node = findNode(path);
    if (!node)
        return false;
    for (scene::CBaseNode* n = node; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

std::string CGameDriver::text(const std::string& path) const
{
    auto* node = scene::nodeCast<scene::CTextNode>(findNode(path));
    return node ? narrow(node->getShownText()) : std::string();
}

bool CGameDriver::nodeCentre(const std::string& path, f32& x, f32& y) const
{
    scene::CBaseNode* node = findNode(path);
    if (!node)
        return false;
    node->updateAbsoluteTransformationNow();
    const core::vector3df& bounds = node->getBoundsRef();
    core::vector2df centre(bounds.x * 0.5f, bounds.y * 0.5f);
    node->getAbsoluteTransformation().transformVector(centre);
    x = centre.x;
    y = centre.y;
    return true;
}

std::string CGameDriver::decodedUserProfile() const
{
    CKetraDevice* dev = device();
    if (!dev)
        return {};
    CProfileManager* profiles = dev->getProfileManager();
    io::IFileSystem* files = dev->getFileSystem();
    const core::stringw path = profiles->getUserProfilePath();
    auto file = core::adopt(files->exists(path) ? files->createAndOpenFile(path) : nullptr);
    if (!file)
        return {};
    bool ok = false;
    auto plain = core::adopt(profiles->decipherToMemory(file.get(), false, &ok));
    file.reset();
    if (!plain)
        return {};
    std::string text(static_cast<size_t>(plain->getSize()), '\0');
    plain->seek(0);
    plain->read(text.data(), static_cast<u32>(text.size()));
    plain.reset();
    if (!ok)
        return {};
    // The document is 16-bit text after its byte-order mark.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xff && static_cast<unsigned char>(text[1]) == 0xfe)
    {
        std::string narrowed;
        for (size_t i = 2; i + 1 < text.size(); i += 2)
            narrowed += text[i + 1] == 0 ? text[i] : '?';
        return narrowed;
    }
    return text;
}

std::string CGameDriver::logText() const
{
    std::ifstream in(m_folder / "LOGGER.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i];
    return text;
}
} // namespace game::test
