#include "game/shell/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/AudioDevice.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentServices.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ImagePreloader.h"
#include "engine/core/Logger.h"
#include "engine/core/Matrix4.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Thread.h"
#include "engine/core/Timer.h"
#include "engine/core/Utf8.h"
#include "engine/core/Cursor.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/VideoModeList.h"
#include "engine/io/ArchivePassword.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/io/PathUtil.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/core/XmlReader.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/Campaign.h"
#include "game/shell/KeptTraceLines.h"
#include "game/shell/GameNodeClasses.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/FileCheck.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/ShellSupport.h"
#include "game/shell/SoundCueIds.h"
#include "game/shell/SoundGroups.h"

using namespace ketra;

namespace game
{
namespace
{
GGameController* g_instance = nullptr;

// The key the profile files are enciphered with.  It is kept as the device
// setting "ProfilesCryptKey" and handed to the profile manager from there.
const c16* const kDefaultProfileKey = u"Vr7#kQ2m!Zt9@Lw4$Hn8%Jc3^Xb6&Pd1*Fs5";
static_assert(std::char_traits<c16>::length(u"Vr7#kQ2m!Zt9@Lw4$Hn8%Jc3^Xb6&Pd1*Fs5") == 36);

const c16* const kFirstScene = u"scenes/LogosScene.kscn";
const c8* const kBanner = "NIMBARA 2 _________  ver. 17/05/2013";

// Texture-creation flag the driver has on by default and the game turns off.
constexpr u32 kTextureFlagTurnedOff = 4;
// Sounds larger than this many bytes are streamed.
constexpr u32 kStreamingThreshold = 0x40000;

s32 roundHalfUp(f64 value)
{
    return static_cast<s32>(std::floor(value + 0.5));
}

core::stringc restoredLevelKey(s32 level)
{
    return core::stringc("Level") + core::stringc(level);
}

// A player read only in part from a damaged file lost the values after the
// damage, among them maybe the mark that opened the level after the last
// one won (a win opens the next level): that level is open again, as the
// win left it.
void openTheLevelAfterTheLastWon(CProfileManager& profiles)
{
    const core::array<core::stringw>& restored = profiles.getPlayersRestoredInPart();
    for (u32 i = 0; i < restored.size(); ++i)
    {
        CProfile* player = profiles.findProfile(restored[i]);
        if (!player)
            continue;
        s32 lastWon = 0;
        for (s32 level = 1; level <= kLevelCount; ++level)
            if (const s32 value = player->getInt(restoredLevelKey(level)); value >= 1 && value <= 3)
                lastWon = level;
        if (lastWon == 0 || lastWon == kLevelCount || player->getInt(restoredLevelKey(lastWon + 1)) != 0)
            continue;
        player->setInt(restoredLevelKey(lastWon + 1), 4);
        CLogger::getInstance()->log(core::stringw(u"Restored in part, ") + restored[i] +
                                        u" has the level after the last one won open again: " +
                                        core::stringw(restoredLevelKey(lastWon + 1)),
                                    LOG_WARNING);
    }
}
} // namespace

u32 renderIntervalForFrameRate(const char* framesPerSecond)
{
    if (!framesPerSecond || !*framesPerSecond)
        return 0;
    u32 rate = 0;
    for (const char* c = framesPerSecond; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return 0;
        rate = rate * 10 + static_cast<u32>(*c - '0');
        if (rate > 1000)
            return 0;
    }
    return rate == 0 ? 0 : 1000 / rate;
}

core::stringw userSaveFolder(const core::stringw& userDataFolder)
{
    if (userDataFolder.empty())
        return core::stringw();
    core::stringw folder = userDataFolder + u"/" + kPublisherFolder + u"/" + kTitleFolder;
    folder.replace(u'\\', u'/');
    return folder;
}

SWindowLayout computeWindowLayout(u32 width, u32 height)
{
    SWindowLayout layout;
    const f32 w = static_cast<f32>(width);
    const f32 sy = static_cast<f32>(height) / kDesignHeight;
    layout.scaleX = sy;
    layout.scaleY = sy;
    // Only the whole part of the height's scale decides: a window narrower
    // than the centre at that scale fits the centre to its width.
    if (std::floor(sy) * static_cast<f32>(kCentreWidth) > w && height != static_cast<u32>(kDesignHeight))
    {
        layout.narrow = true;
        layout.scaleX = w / static_cast<f32>(kCentreWidth);
    }
    layout.drawnWidth = roundHalfUp(kDesignWidth * layout.scaleX);
    layout.positionX = roundHalfUp((static_cast<f64>(width) - layout.drawnWidth) / 2.0);

    // Bars over whatever of the window the design does not reach, so that
    // nothing a scene draws beyond its design shows.
    const s32 W = static_cast<s32>(width);
    const s32 H = static_cast<s32>(height);
    const s32 designLeft = layout.positionX;
    const s32 designRight = layout.positionX + layout.drawnWidth;
    layout.leftBar = core::recti(0, 0, designLeft > 0 ? (designLeft < W ? designLeft : W) : 0, H);
    layout.rightBar = core::recti(designRight < W ? (designRight > 0 ? designRight : 0) : W, 0, W, H);
    const f32 margin = (kDesignWidth - static_cast<f32>(kCentreWidth)) / 2.0f;
    layout.centre = core::recti(layout.positionX + roundHalfUp(margin * layout.scaleX), 0,
                                layout.positionX + roundHalfUp((margin + kCentreWidth) * layout.scaleX), H);
    return layout;
}

KETRA_EVENT_MAP_BEGIN(GGameController, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverCreated::staticTypeId(), &ThisClass::onVideoDriverCreated)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverCreated::staticTypeId(), &ThisClass::onAudioDriverCreated)
// Nothing posts a layout request yet; one would arrive here.
KETRA_EVENT_HANDLER(EV_LAYOUT_REQUEST, &ThisClass::onLayoutEvent)
KETRA_EVENT_HANDLER(CEventSystemFlowRender::staticTypeId(), &ThisClass::onRender)
KETRA_EVENT_HANDLER(CEventSystemFlowUpdate::staticTypeId(), &ThisClass::onUpdate)
KETRA_EVENT_HANDLER(CEventSystemFlowWindowActivate::staticTypeId(), &ThisClass::onWindowFocus)
KETRA_EVENT_HANDLER(CEventSystemFlowCloseRequest::staticTypeId(), &ThisClass::onCloseRequest)
KETRA_EVENT_HANDLER(CEventSystemWindowResized::staticTypeId(), &ThisClass::onWindowResized)
KETRA_EVENT_MAP_END()

GGameController::GGameController()
    : m_videoDriverType(video::EDT_OPENGL), // Linux: OpenGL stands where Direct3D 9 would be asked for
      m_audioDriverType(EAT_OPENAL)
{
    // System, flow, keyboard and mouse events.
    m_categoryMask = 15;
    m_material2D.materialType = video::EMT_TRANSPARENT_VERTEX_ALPHA;
    m_material2D.layerCount = 1;
    m_material2D.setTexture(0, nullptr);
    m_material2D.lighting = 0;
    m_material2D.layers[0].bilinearFilter = 1;
    m_material2D.gouraudShading = 0;
    m_material2D.zBuffer = video::ECFN_NEVER; // 0: no depth test
    m_material2D.zWriteEnable = 0;
    m_layout = computeWindowLayout(static_cast<u32>(kDesignWidth), static_cast<u32>(kDesignHeight));
    m_logosConfig = core::adopt(new GLogosConfig());
    m_cartoonConfig = core::adopt(new GLogosConfig());
}

GGameController::~GGameController()
{
    // A save the disk refused during the run gets its last try; what it
    // cannot write is named on standard error (the window is gone by now).
    if (CProfileManager* profiles = m_device ? m_device->getProfileManager() : nullptr)
        if (profiles->hasUnsavedChanges())
        {
            const bool saved = profiles->saveUnsavedProfiles();
            CLogger::getInstance()->log(saved ? "Profiles saved at exit after an earlier failed save"
                                              : "Profiles could not be saved at exit either; the changes are lost",
                                        saved ? LOG_INFO : LOG_ERROR);
            if (!saved)
            {
                const core::stringw line = profiles->hasUnsavedUserChanges()
                                               ? notices::lostAtExitText(*profiles)
                                               : core::stringw(u"Nimbara could not save the settings all users "
                                                               u"share when it closed; their changes are lost: ") +
                                                     profiles->getSharedProfilePath();
                std::fprintf(stderr, "%s\n", core::wideToUtf8(line).c_str());
                std::fflush(stderr);
            }
        }
    m_keptAtlasCollections.clear();
    m_keptFonts.clear();
    m_fileCheck.reset();

    // The device holds the registered handlers by reference: take them off
    // before letting them go, so none outlives the device's list unseen.
    if (m_device)
    {
        m_device->unregisterEventHandler(this);
        if (m_taskScheduler)
            m_device->unregisterEventHandler(m_taskScheduler.get());
        if (m_secondTaskScheduler)
            m_device->unregisterEventHandler(m_secondTaskScheduler.get());
        if (m_sceneManager)
            m_device->unregisterEventHandler(m_sceneManager.get());
        if (m_contentManager)
            m_device->unregisterEventHandler(m_contentManager.get());
    }
    // Released in this order: the device last.
    m_taskScheduler.reset();
    m_secondTaskScheduler.reset();
    if (m_sceneManager)
        m_sceneManager->setScene(nullptr);
    m_sceneManager.reset();
    m_secondSceneManager.reset();
    if (m_contentManager)
        m_contentManager->clearCache();
    m_contentManager.reset();
    m_logosConfig.reset();
    m_cartoonConfig.reset();
    // The instance is the controller that opened the log: its log file
    // closes with it, so a later game in the same process logs into its own.
    const bool openedLog = g_instance == this;
    if (g_instance == this)
        g_instance = nullptr;
    m_device.reset();
    if (openedLog)
        CLogger::getInstance()->close();
}

GGameController* GGameController::getInstance()
{
    return g_instance;
}

void GGameController::setInstance(GGameController* controller)
{
    g_instance = controller;
}

void GGameController::setDriverTypes(u32 videoDriverType, u32 audioDriverType)
{
    m_videoDriverType = videoDriverType;
    m_audioDriverType = audioDriverType;
}

bool GGameController::init()
{
    CLogger* logger = CLogger::getInstance();

    // The device, rebuilt with the game's drivers.  The global device's
    // creation reference passes to the controller.
    m_device = core::adopt(ketra::getDevice());
    if (m_device)
    {
        SKetraCreationParameters parameters;
        parameters.driverType = m_videoDriverType;
        parameters.bits = 32;
        parameters.zBufferBits = 0;
        parameters.fullscreen = false;
        parameters.resizable = false;
        parameters.fullscreenAtDesktopResolution = true;
        parameters.windowHandle = m_parentWindowHandle;
        parameters.audio.driverType = m_audioDriverType;
        parameters.audio.useUpdateThread = true;
        chooseStartWindowMode(parameters);
        // The first pictures are decoded while the window and drivers are
        // made; the content manager takes them up once it exists.
        if (m_videoDriverType != video::EDT_NULL)
            startImagePreload();
        m_device->applyCreationParameters(parameters);

        // Settings: the folder names of the per-user and shared data
        // (the file system turns "\" into "/") and the profile key.
        CPropertyContainer* settings = m_device->getSettings();
        settings->setStringW("PublisherName", core::stringw(kPublisherFolder));
        settings->setStringW("TitleName", core::stringw(kTitleFolder));
        settings->setStringW("TitleCaption", core::stringw(u"Nimbara 2"));
        settings->setStringW("ProfilesCryptKey", core::stringw(kDefaultProfileKey));

        // The per-user data folder.
        io::createDirectory(m_device->getFileSystem()->getUserDataDirectory(), true);
    }
    if (!m_device)
        return false;
    if (m_videoDriverType != video::EDT_NULL && !m_device->getVideoDriver())
    {
        m_startFailure = u"the game's window could not be opened on the display";
        logLine("The game's window could not be opened: no video driver.", LOG_ERROR);
        return false;
    }

    // Random seed, texture creation and frame timing.
    getEngineRegistry()->getRandomGenerator()->seed(m_device->getTimer()->getRealTime());
    if (video::IVideoDriver* driver = m_device->getVideoDriver())
        driver->setTextureCreationFlag(kTextureFlagTurnedOff, false);
    m_device->setUpdateInterval(15);
    m_device->setUpdateStep(1000);

    // Profiles: the key, the defaults, then the stored ones.
    CProfileManager* profiles = m_device->getProfileManager();
    profiles->useCryptKeyFromSettings();
    setProfileDefaults();
    profiles->load();

    // The game's node classes.
    registerGameNodeClasses(getEngineRegistry()->getNodeFactory());

    // Log file.
    logger->open(core::stringw(u"LOGGER.txt"));
    logger->log(kBanner, LOG_INFO);
    openTheLevelAfterTheLastWon(*profiles);

    // Event handlers, in the order they are offered events.
    setInstance(this);
    m_device->registerEventHandler(this, 0);
    m_contentManager = core::adopt(m_device->createContentManager());
    m_contentManager->setImagePreloader(m_imagePreloader.get());
    m_imagePreloader.reset();
    m_device->registerEventHandler(m_contentManager.get(), 1);
    m_taskScheduler = core::adopt(m_device->createTaskScheduler());
    m_device->registerEventHandler(m_taskScheduler.get(), 2);
    m_secondTaskScheduler = core::adopt(m_device->createTaskScheduler());
    m_device->registerEventHandler(m_secondTaskScheduler.get(), 2);
    m_sceneManager = core::adopt(m_device->createSceneManager());
    m_sceneManager->setDepthSorting(true);
    m_sceneManager->setTaskScheduler(m_taskScheduler.get());
    m_device->registerEventHandler(m_sceneManager.get(), 2);
    // Never drawn and given no device events: the level scripts live on it.
    m_secondSceneManager = core::adopt(m_device->createSceneManager());
    m_secondSceneManager->setDepthSorting(true);
    m_secondSceneManager->setTaskScheduler(m_secondTaskScheduler.get());
    m_secondSceneManager->setPosition(core::vector3df(0.0f, 0.0f, -4000.0f));

    // Archives, then the sound groups.
    const bool haveGameData = mountGameData();
    m_haveGameData = haveGameData;
    setSoundGroups();

    // Configuration files, then the cache is trimmed.
    loadConfigurationFiles();
    m_contentManager->releaseUnused();

    // The first scene.
    if (m_opensFirstScene && !openFirstScene(haveGameData))
        return false;

    // Window mode and cursor.
    logKeptTraceLine("111");
    updateWindowSize();
    logKeptTraceLine("222");
    updateCursor();
    logKeptTraceLine("333");
    return true;
}

void GGameController::setProfileDefaults()
{
    CProfileManager* profiles = m_device->getProfileManager();
    CProfile* player = profiles->getPlayerDefaults();
    player->setFloat("SoundVolume", 50.0f);
    player->setFloat("MusicVolume", 50.0f);
    player->setBool("Cartoon", false);
    player->setInt("Level1", 4);
    for (s32 level = 2; level <= kLevelCount; ++level)
        player->setInt(core::stringc("Level") + core::stringc(level), 0);
    static const c8* const kAchievements[] = {"achiv_food", "achiv_gold",  "achiv_road",
                                              "achiv_resc", "achiv_build", "achiv_war"};
    for (const c8* key : kAchievements)
        player->setInt(key, 0);
    for (const c8* key :
         {"achiv_artef_sun", "achiv_artef_rain", "achiv_artef_wind", "achiv_artef_lightning", "achiv_artef_snow"})
        player->setBool(key, false);
    player->setBool("WindowsCursor", false);
    player->setBool("TutorialActive", true);
    for (const c8* key : kAchievements)
        player->setInt(core::stringc(key) + "_count", 0);
    profiles->getCommonDefaults()->setBool("FullScreen", true);
}

bool GGameController::mountGameData()
{
    io::IFileSystem* files = m_device->getFileSystem();
    if (mountGameDataInto(files, m_dataFolder))
        return true;
    // A folder given as the asset tree itself.
    return !m_dataFolder.empty() && files->exists(m_dataFolder, false) && files->addFileArchive(m_dataFolder);
}

bool GGameController::mountGameDataInto(io::IFileSystem* files, const core::stringw& folder)
{
    const core::stringw prefix = folder.empty() ? core::stringw() : folder + u"/";
    const core::stringw assets = prefix + u"assets";
    const core::stringw archive = prefix + u"data.kca";
    // Loose files in "assets" are found before the archive's.
    bool mounted = false;
    if (files->exists(assets, false))
        mounted = files->addFileArchive(assets) != nullptr;
    if (files->exists(archive, false))
        mounted = (files->addFileArchive(archive, io::getArchivePassword()) != nullptr) || mounted;
    return mounted;
}

void GGameController::startImagePreload()
{
    // A file system of the preloader's own, mounted as the game's is.
    auto makeFiles = []() -> io::IFileSystem* {
        io::IFileSystem* files = new io::CWin32FileSystem();
        mountGameDataInto(files);
        return files;
    };
    // The logos the first scene shows, in their order.
    auto collectLogos = [](io::IFileSystem* files, core::array<core::stringw>& names) {
        const core::stringw logosPath(u"logos/Logos.xml");
        const auto reader = core::adopt(files->exists(logosPath) ? files->createXMLReader(logosPath) : nullptr);
        if (!reader)
            return;
        const auto logos = core::adopt(new GLogosConfig());
        logos->load(reader.get());
        for (const GLogosConfig::SLogo& logo : logos->getLogos())
            if (!logo.image.empty())
                names.push_back(logo.image);
    };
    // What the first frame shows: the first scene's pictures.  The logos
    // come after the first frame is presented (the first one is chosen
    // then, and fades in from transparent).
    auto collect = [](io::IFileSystem* files, core::array<core::stringw>& names) {
        content::CImagePreloader::collectImageFiles(files, core::stringw(kFirstScene), names);
    };
    auto collectLater = [collectLogos](io::IFileSystem* files, core::array<core::stringw>& names) {
        collectLogos(files, names);
    };
    // The window's making keeps one processor busy.  Only the processors
    // the process may run on count: a game pinned to one core decodes on
    // one worker beside it.
    const u32 processors = core::CThread::getUsableProcessorCount();
    const u32 threads = processors > 2 ? std::min<u32>(processors - 1, 3u) : 1u;
    m_imagePreloader =
        core::adopt(new content::CImagePreloader(makeFiles, collect, content::getImageCodecManager(), threads,
                                                 collectLater));
    if (!m_imagePreloader->start())
        m_imagePreloader.reset();
}

void GGameController::setSoundGroups()
{
    // An audio device made later (after the first picture) is set up as it
    // comes (onAudioDriverCreated).
    if (audio::IAudioDevice* audioDevice = m_device->getAudioDevice())
        audioDevice->setStreamingThreshold(kStreamingThreshold);
    audio::CSoundManager* sounds = m_device->getSoundManager();
    if (!sounds)
        return;
    struct SGroup
    {
        ESoundGroup id;
        u32 maxInstances;
        s32 fadeInMs;
        s32 fadeOutMs;
    };
    // A full group stops its oldest instance.
    static const SGroup kGroups[] = {{SOUND_GROUP_MUSIC, 1, 1000, 1000},
                                     {SOUND_GROUP_INTERFACE, 16, 0, 500},
                                     {SOUND_GROUP_WORLD, 16, 0, 500},
                                     {SOUND_GROUP_AMBIENCE, 16, 0, 1000}};
    core::array<s32> groups;
    for (const SGroup& group : kGroups)
    {
        audio::SSoundGroupSettings& settings = sounds->getGroupSettings(group.id);
        settings.maxInstances = group.maxInstances;
        settings.policy = 1;
        settings.fadeInMs = group.fadeInMs;
        settings.fadeOutMs = group.fadeOutMs;
        groups.push_back(group.id);
    }
    // The sound pack is read against the cues the game plays: a cue of
    // another name or group is damage in the pack.
    unsigned count = 0;
    const core::NameId* const* cues = SoundCueIds::getAll(count);
    core::array<core::NameId> names;
    for (unsigned i = 0; i < count; ++i)
        names.push_back(*cues[i]);
    sounds->setKnownCues(names, groups);
    if (m_device->getProfileManager()->getActiveProfile())
        applyVolumes();
}

bool GGameController::loadLogosFile(const core::stringw& path, GLogosConfig* config)
{
    io::IFileSystem* files = m_device ? m_device->getFileSystem() : nullptr;
    if (!files || !config || !files->exists(path))
    {
        CLogger::getInstance()->log(core::stringw(u"Configuration file not found: ") + path, LOG_WARNING);
        return false;
    }
    return config->loadFile(files, path);
}

void GGameController::tell(const core::stringw& text, std::function<void()> afterClosed, const char* once)
{
    if (once && !takeOnce(once))
        return;
    if (!text.empty())
        m_waitingNotices.push_back({text, std::move(afterClosed)});
}

bool GGameController::takeOnce(const char* once)
{
    if (std::find(m_toldOnce.begin(), m_toldOnce.end(), once) != m_toldOnce.end())
        return false;
    m_toldOnce.emplace_back(once);
    return true;
}

bool GGameController::tellNext(scene::CSceneNode* over)
{
    if (m_waitingNotices.empty() || !over || !over->getSceneManager() ||
        over->getSceneManager()->getCurrentScene() != over)
        return false;
    SWaitingNotice notice = std::move(m_waitingNotices.front());
    m_waitingNotices.pop_front();
    if (shell::openNotice(over, notice.text, std::move(notice.afterClosed)))
        return true;
    CLogger::getInstance()->log(core::stringw(u"A notice could not be shown: ") + notice.text, LOG_WARNING);
    return false;
}

GFileCheck& GGameController::getFileCheck()
{
    if (!m_fileCheck)
        m_fileCheck = std::make_unique<GFileCheck>(m_device ? m_device->getFileSystem() : nullptr,
                                                   m_contentManager.get());
    return *m_fileCheck;
}

bool GGameController::runAfterNotice()
{
    if (!m_afterNotice)
        return false;
    const std::function<void()> action = std::move(m_afterNotice);
    m_afterNotice = nullptr;
    action();
    return true;
}

void GGameController::reloadCartoonConfig()
{
    loadLogosFile(core::stringw(u"images/cartoon/Cartoon.xml"), m_cartoonConfig.get());
}

void GGameController::loadConfigurationFiles()
{
    loadLogosFile(core::stringw(u"logos/Logos.xml"), m_logosConfig.get());
    loadLogosFile(core::stringw(u"images/cartoon/Cartoon.xml"), m_cartoonConfig.get());

    // Texts of a data set read before in the same process do not carry over.
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    dictionary->clear();
    io::IFileSystem* files = m_device->getFileSystem();
    const core::stringw path(u"strings/Dictionary.xml");
    auto reader = core::adopt(files->exists(path) ? files->createXMLReader(path) : nullptr);
    if (!reader)
    {
        logLine(core::stringw(u"Dictionary not found, texts show their keys: ") + path, LOG_ERROR);
        return;
    }
    dictionary->load(reader.get());
    const CDictionary::SLoadResult& loaded = dictionary->getLastLoad();
    if (loaded.textsRead == 0)
        logLine(core::stringw(u"Dictionary holds no texts, texts show their keys: ") + path, LOG_ERROR);
    else if (loaded.cutShort)
        logLine(core::stringw(u"Dictionary is cut short (texts read: ") + core::stringw(loaded.textsRead) +
                    u"), the texts it lacks show their keys: " + path,
                LOG_ERROR);
    // The window keeps its title unless the dictionary names one.
    if (!dictionary->hasText("TitleName"))
        return;
    const core::stringw caption = dictionary->getText("TitleName");
    m_device->getSettings()->setStringW("TitleCaption", caption);
    m_device->setWindowCaption(caption);
}

bool GGameController::openFirstScene(bool haveGameData)
{
    const core::stringw name(kFirstScene);
    auto loaded = core::adopt(m_device->getFileSystem()->exists(name)
                                  ? m_contentManager->getContent(content::CT_SCENE_NODE, name, false)
                                  : nullptr);
    scene::CSceneNode* first = dynamic_cast<scene::CSceneNode*>(loaded.get());
    if (!first)
        loaded.reset();
    if (!first && haveGameData)
    {
        // Without the logos the game goes on to the intro, which leads to
        // the main menu.
        CLogger::getInstance()->log(
            core::stringw(u"The first scene could not be loaded, going on to the intro: ") + name, LOG_WARNING);
        loaded = core::adopt(
            m_contentManager->getContent(content::CT_SCENE_NODE, core::stringw(u"scenes/IntroScene.kscn"), false));
        GIntroScene* intro = scene::nodeCast<GIntroScene>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
        if (intro)
            intro->setMode(GIntroScene::MODE_START, core::stringw());
        else
            loaded.reset();
        first = intro;
    }
    if (!first)
    {
        // Nothing to show: the start fails, saying where the data was looked for.
        core::stringw folder = io::getCurrentWorkingDirectory();
        if (folder.empty())
            folder = u".";
        const core::stringw where = haveGameData
                                        ? core::stringw(u"The first scene could not be loaded: ") + name + u" in " +
                                              folder + u"/assets or " + folder + u"/data.kca"
                                        : core::stringw(u"No game data found: looked for ") + folder +
                                              u"/assets and " + folder + u"/data.kca";
        CLogger::getInstance()->log(where, LOG_ERROR);
        m_startFailure = where;
        return false;
    }
    m_contentManager->releaseUnused();
    m_sceneManager->setScene(first, core::NameId("NavTo"));
    return true;
}

bool GGameController::run()
{
    return m_device && m_device->run();
}

bool GGameController::onVideoDriverCreated(CEventSystemVideoDriverCreated* event)
{
    video::IVideoDriver* driver = event && event->driver ? event->driver : (m_device ? m_device->getVideoDriver() : nullptr);
    if (driver)
        driver->setTextureCreationFlag(kTextureFlagTurnedOff, false);
    if (m_device)
        m_device->setWindowCaption(m_device->getSettings()->getStringW("TitleCaption"));
    updateLayout();
    return false;
}

bool GGameController::onAudioDriverCreated(CEventSystemAudioDriverCreated* event)
{
    if (event && event->device)
        event->device->setStreamingThreshold(kStreamingThreshold);
    return false;
}

bool GGameController::onLayoutEvent(CEvent*)
{
    updateLayout();
    return true;
}

bool GGameController::onRender(CEventSystemFlowRender*)
{
    // The first picture is drawn even when the focus went before it: the
    // window never stays blank until the player comes back to it.
    if ((m_renderEnabled || m_framesPresented == 0) && m_device && m_device->getVideoDriver())
    {
        if (m_drawsFrames)
            renderFrame(m_device->getVideoDriver());
        else
            settleFrame();
    }
    return false;
}

bool GGameController::onUpdate(CEventSystemFlowUpdate*)
{
    return false;
}

bool GGameController::onWindowFocus(CEventSystemFlowWindowActivate* event)
{
    const bool active = event && event->active != 0;
    CLogger::getInstance()->log(active ? "Window focustrue" : "Window focusfalse", LOG_INFO);
    audio::CSoundManager* sounds = m_device ? m_device->getSoundManager() : nullptr;
    if (active)
    {
        // Groups 2 and 3 belong to a level: the level resumes them itself.
        if (sounds)
        {
            sounds->setGroupPaused(false, SOUND_GROUP_MUSIC);
            sounds->setGroupPaused(false, SOUND_GROUP_INTERFACE);
        }
        m_renderEnabled = true;
    }
    else
    {
        if (sounds)
        {
            for (const ESoundGroup group :
                 {SOUND_GROUP_MUSIC, SOUND_GROUP_INTERFACE, SOUND_GROUP_WORLD, SOUND_GROUP_AMBIENCE})
                sounds->setGroupPaused(true, group);
        }
        m_renderEnabled = false;
    }
    return false;
}

bool GGameController::onCloseRequest(CEventSystemFlowCloseRequest*)
{
    CLogger::getInstance()->log("CEventSystemFlowCloseRequest event received", LOG_INFO);
    return false;
}

bool GGameController::onWindowResized(CEventSystemWindowResized*)
{
    updateLayout();
    return true;
}

void GGameController::renderFrame(video::IVideoDriver* driver)
{
    if (!driver || !driver->beginScene(true, true, video::SColor(0, 255, 255, 255)))
        return;
    if (m_sceneManager)
        m_sceneManager->render(driver);
    driver->getQuadBatch()->flush();
    driver->setMaterial(m_material2D);
    driver->setTransform(video::ETS_WORLD, core::getIdentityMatrix());
    const video::SColor black(255, 0, 0, 0);
    driver->draw2DRectangle(black, m_layout.leftBar, nullptr);
    driver->draw2DRectangle(black, m_layout.rightBar, nullptr);
    driver->endScene();
    ++m_framesPresented;
    // The pictures held back for the first frame's sake are decoded now.
    if (m_framesPresented == 1 && m_contentManager)
        if (content::CImagePreloader* preloader = m_contentManager->getImagePreloader())
            preloader->decodeLaterPictures();
}

void GGameController::settleFrame()
{
    if (m_sceneManager)
        m_sceneManager->settleAll();
    ++m_framesPresented;
    if (m_framesPresented == 1 && m_contentManager)
        if (content::CImagePreloader* preloader = m_contentManager->getImagePreloader())
            preloader->decodeLaterPictures();
}

void GGameController::updateLayout()
{
    if (!m_sceneManager || !m_device || !m_device->getVideoDriver())
        return;
    const core::dimension2du size = m_device->getVideoDriver()->getScreenSize();
    applyLayout(computeWindowLayout(size.width, size.height));
}

void GGameController::applyLayout(const SWindowLayout& layout)
{
    m_layout = layout;
    if (m_layout.narrow)
        CLogger::getInstance()->log("--if--", LOG_INFO);
    const core::vector3df scale(m_layout.scaleX, m_layout.scaleY, 1.0f);
    const core::vector3df position(static_cast<f32>(m_layout.positionX), 0.0f, 0.0f);
    for (scene::CSceneManager* manager : {m_sceneManager.get(), m_secondSceneManager.get()})
    {
        if (!manager)
            continue;
        manager->setScale(scale);
        manager->setPosition(position);
    }
}

void GGameController::chooseStartWindowMode(SKetraCreationParameters& parameters)
{
    // A small desktop always ends up in full screen (updateWindowSize): made
    // so from the start, the first driver is the one the game keeps.
    if (parameters.driverType != video::EDT_NULL)
        m_device->openDisplay(parameters.driverType);
    const video::SVideoMode& desktop = m_device->getVideoModeList()->getDesktopMode();
    if (desktop.width == 0 || desktop.height == 0 || desktop.height > 800)
        return;
    parameters.windowSize = core::dimension2du(desktop.width, desktop.height);
    parameters.fullscreen = true;
}

void GGameController::applyWindowParameters(const SKetraCreationParameters& parameters)
{
    // The window and driver already in the asked mode are kept: building the
    // driver again would only reload every texture.
    const SKetraCreationParameters& current = m_device->getCreationParameters();
    if (m_device->getVideoDriver() && current.windowSize == parameters.windowSize &&
        current.fullscreen == parameters.fullscreen)
        return;
    m_device->applyVideoParameters(parameters);
}

void GGameController::updateWindowSize()
{
    CLogger::getInstance()->log("------------------------------->update window size", LOG_INFO);
    if (!m_device)
        return;
    SKetraCreationParameters parameters = m_device->copyCreationParameters();
    CProfile* global = m_device->getProfileManager()->getUserGlobalProfile();
    const bool fullScreen = global && global->getBool("FullScreen");
    const video::SVideoMode& desktop = m_device->getVideoModeList()->getDesktopMode();
    if (desktop.width == 0 || desktop.height == 0)
    {
        // No desktop known (no display): keep the window as it is.
        updateLayout();
        return;
    }
    if (desktop.height > 800)
    {
        parameters.windowSize = fullScreen ? core::dimension2du(desktop.width, desktop.height)
                                           : core::dimension2du(1024, 768);
        parameters.fullscreen = fullScreen;
        applyWindowParameters(parameters);
        if (m_contentManager)
            m_contentManager->releaseUnused();
        updateLayout();
        return;
    }
    // A small desktop always gets the whole screen.
    parameters.windowSize = core::dimension2du(desktop.width, desktop.height);
    parameters.fullscreen = true;
    applyWindowParameters(parameters);
    updateLayout();
    if (global)
    {
        global->setBool("FullScreen", true);
        global->save();
    }
}

void GGameController::updateCursor()
{
    ICursor* cursor = m_device ? m_device->getCursorControl() : nullptr;
    if (!cursor)
        return;
    CProfile* player = m_device->getProfileManager()->getActiveProfile();
    if (player && player->getBool("WindowsCursor"))
    {
        cursor->setCursorImage(nullptr, 0, 0);
        return;
    }
    const core::stringw name(u"images/cursor.png");
    if (!m_contentManager || !m_device->getFileSystem()->exists(name))
        return;
    auto loaded = core::adopt(m_contentManager->getContent(content::CT_IMAGE, name, false));
    if (auto* image = dynamic_cast<video::CImageBuffer*>(loaded.get()))
        cursor->setCursorImage(image, 2, 2);
}

void GGameController::applyVolumes()
{
    CProfile* player = m_device ? m_device->getProfileManager()->getActiveProfile() : nullptr;
    audio::CSoundManager* sounds = m_device ? m_device->getSoundManager() : nullptr;
    if (!player || !sounds)
        return;
    const f32 soundVolume = player->getFloat("SoundVolume") * 0.01f;
    for (const ESoundGroup group : {SOUND_GROUP_INTERFACE, SOUND_GROUP_WORLD, SOUND_GROUP_AMBIENCE})
        sounds->setGroupVolume(soundVolume, group);
    sounds->setGroupVolume(player->getFloat("MusicVolume") * 0.01f, SOUND_GROUP_MUSIC);
}

void GGameController::deleteSavedFiles(CProfile* profile)
{
    if (!profile || !m_device)
        return;
    const core::stringc name = profile->getString("SavedFileName");
    if (name.empty())
        return;
    // The name comes from a profile file: only a plain file name in the
    // user folder may be removed, never a path leading elsewhere.
    if (name.findFirst('/') >= 0 || name.findFirst('\\') >= 0 || name.findFirst(':') >= 0 || name == "." ||
        name == "..")
    {
        CLogger::getInstance()->log(core::stringc("Saved file name is not a plain file name, nothing removed: ") + name,
                                    LOG_WARNING);
        return;
    }
    io::IFileSystem* files = m_device->getFileSystem();
    const core::stringw folder = files->getUserDataDirectory();
    const core::stringw wide(name);
    files->remove(folder + u"/_" + wide);
    files->remove(folder + u"/" + wide);
}

void GGameController::keepAtlasCollection(content::IContentObject* collection)
{
    if (!collection)
        return;
    m_keptAtlasCollections.push_back(core::share(collection));
}

void GGameController::keepFont(content::IContentObject* font)
{
    if (!font)
        return;
    m_keptFonts.push_back(core::share(font));
}

void GGameController::releaseKeptAtlasCollections()
{
    m_keptAtlasCollections.clear();
}
} // namespace game
