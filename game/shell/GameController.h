#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/EventSystem.h"
#include "engine/video/RenderMaterial.h"

namespace ketra
{
class CKetraDevice;
class CProfile;
struct SKetraCreationParameters;
namespace core
{
class CTaskScheduler;
}
namespace content
{
class CContentManager;
class CImagePreloader;
class IContentObject;
} // namespace content
namespace io
{
class IFileSystem;
}
namespace scene
{
class CSceneManager;
class CSceneNode;
}
namespace video
{
class IVideoDriver;
}
} // namespace ketra

namespace game
{
class GFileCheck;
class GLogosConfig;

// The size the scenes are laid out for, and the part of it every window
// shows whole.
inline constexpr ketra::f32 kDesignWidth = 1366.0f;
inline constexpr ketra::f32 kDesignHeight = 768.0f;
inline constexpr ketra::s32 kCentreWidth = 1024;

// How the design is fitted to a window of W x H pixels.
struct SWindowLayout
{
    ketra::f32 scaleX = 1.0f;
    ketra::f32 scaleY = 1.0f;
    // Width of the whole design in window pixels and its left edge.
    ketra::s32 drawnWidth = 0;
    ketra::s32 positionX = 0;
    // The window is narrower than the centre at the height's scale: the
    // centre is fitted to the width instead.
    bool narrow = false;
    // The black bars over the window outside the drawn design (empty when
    // the design covers the window).
    ketra::core::recti leftBar;
    ketra::core::recti rightBar;
    // The always-visible centre in window pixels.
    ketra::core::recti centre;
};

SWindowLayout computeWindowLayout(ketra::u32 width, ketra::u32 height);

// The folders under the user's (and the shared) data folder that hold the
// saves: the settings "PublisherName" and "TitleName".
inline constexpr const char16_t* kPublisherFolder = u"BrennickEntertainment\\BrennickNorth";
inline constexpr const char16_t* kTitleFolder = u"Nimbara2";
// The players' save folder under a user data folder ("/" between levels);
// empty for an empty one.
ketra::core::stringw userSaveFolder(const ketra::core::stringw& userDataFolder);

// The device's render interval (milliseconds) for a cap on the pictures
// drawn per second given as text, as NIMBARA_FRAMES_PER_SECOND gives it: 0
// (no cap) for no text, or for one that is not a whole number from 1 to 1000.
ketra::u32 renderIntervalForFrameRate(const char* framesPerSecond);

// The one application object: builds the engine at start-up, sees every
// system, flow and input event first, draws each frame, fits the design to
// the window, and offers the scenes the shared objects they need.
class GGameController : public ketra::IEventHandler
{
    KETRA_DECLARE_EVENT_MAP()

public:
    GGameController();
    ~GGameController() override;
    GGameController(const GGameController&) = delete;
    GGameController& operator=(const GGameController&) = delete;

    static GGameController* getInstance();
    static void setInstance(GGameController* controller);

    // The whole start-up; true when the game can run (its first scene is
    // open).  Without game data, or without a first scene to open, it fails.
    bool init();
    // Notices waiting for a menu scene to show them (a level that could not
    // be played, what the start found wrong with the save file): each is
    // shown over the menu scene that next comes to the front, one at a time,
    // in the order told (see GBaseScene).  A notice told with a `once` name
    // is queued only the first time that name is told in a run (an empty
    // text uses the name up too).
    void tell(const ketra::core::stringw& text, std::function<void()> afterClosed = {}, const char* once = nullptr);
    // Uses up a once name without queueing anything: true the first time
    // the name is given in a run, for a notice told some other way.
    bool takeOnce(const char* once);
    // The once name of the notice that the loading screen cannot be shown.
    static constexpr const char* kLoadingScreenNotice = "the loading screen";
    // The once names of what the start found wrong with the save files.
    static constexpr const char* kStartPlayersFileNotice = "the players' file at the start";
    static constexpr const char* kStartSharedFileNotice = "the shared file at the start";
    bool hasWaitingNotice() const { return !m_waitingNotices.empty(); }
    // Opens the oldest waiting notice over the scene when it is the one in
    // front; whether one was opened.
    bool tellNext(ketra::scene::CSceneNode* over);
    // What a closed notice leaves to do once the scene below it is in front
    // again; runAfterNotice does it, and answers whether there was any.
    void setAfterNotice(std::function<void()> action) { m_afterNotice = std::move(action); }
    bool runAfterNotice();
    // Off: init opens no first scene, and needs no game data (a tool that
    // opens its own scene later).
    void setOpensFirstScene(bool opens) { m_opensFirstScene = opens; }
    // The folder init mounts the game data from: its "assets" and
    // "data.kca", or, when it holds neither, the folder itself as the asset
    // tree.  The working folder (its "assets" and "data.kca") when empty.
    void setDataFolder(const ketra::core::stringw& folder) { m_dataFolder = folder; }
    // Whether init mounted any game data.
    bool hasGameData() const { return m_haveGameData; }
    // Why init failed, in a line for the person who started the game.
    const ketra::core::stringw& getStartFailure() const { return m_startFailure; }
    // One turn of the device's loop; false once the window is closed.
    bool run();
    // What the program ends with once the loop is over: 0, or 1 when the game
    // could not show why it had to end (said on standard error instead).
    int getExitStatus() const { return m_exitStatus; }
    void setExitStatus(int status) { m_exitStatus = status; }
    // Whether the files a screen or a level needs can be used, asked before
    // it opens; made on first use, it keeps what it read for the run.
    GFileCheck& getFileCheck();

    // The drivers the device is built with.  OpenGL and OpenAL by default;
    // tests and headless runs ask for the null drivers.
    void setDriverTypes(ketra::u32 videoDriverType, ketra::u32 audioDriverType);
    ketra::u32 getVideoDriverType() const { return m_videoDriverType; }
    ketra::u32 getAudioDriverType() const { return m_audioDriverType; }

    // Event handlers.
    bool onVideoDriverCreated(ketra::CEventSystemVideoDriverCreated* event);
    bool onAudioDriverCreated(ketra::CEventSystemAudioDriverCreated* event);
    bool onLayoutEvent(ketra::CEvent* event);
    bool onRender(ketra::CEventSystemFlowRender* event);
    bool onUpdate(ketra::CEventSystemFlowUpdate* event);
    bool onWindowFocus(ketra::CEventSystemFlowWindowActivate* event);
    bool onCloseRequest(ketra::CEventSystemFlowCloseRequest* event);
    bool onWindowResized(ketra::CEventSystemWindowResized* event);

    // Draws one frame on the driver (the render event's work).
    void renderFrame(ketra::video::IVideoDriver* driver);
    void settleFrame();

    void updateLayout();
    // Stores the layout and gives both scene managers its scale and position.
    void applyLayout(const SWindowLayout& layout);
    void updateWindowSize();
    void updateCursor();
    void applyVolumes();
    void deleteSavedFiles(ketra::CProfile* profile);
    ketra::CKetraDevice* getDevice() const { return m_device.get(); }
    ketra::scene::CSceneManager* getSceneManager() const { return m_sceneManager.get(); }
    ketra::scene::CSceneManager* getSecondSceneManager() const { return m_secondSceneManager.get(); }
    ketra::content::CContentManager* getContentManager() const { return m_contentManager.get(); }
    ketra::core::CTaskScheduler* getTaskScheduler() const { return m_taskScheduler.get(); }
    ketra::core::CTaskScheduler* getSecondTaskScheduler() const { return m_secondTaskScheduler.get(); }
    ketra::s32 getLevelIndex() const { return m_levelIndex; }
    void setLevelIndex(ketra::s32 index) { m_levelIndex = index; }
    bool isRenderEnabled() const { return m_renderEnabled; }
    // Frames drawn and shown since the start (settled ones among them).
    ketra::u32 getFramesPresented() const { return m_framesPresented; }
    // Whether a frame is drawn, or only settled: the scenes' shown state
    // brought up to date as drawing it would (CSceneManager::settleAll),
    // for a program that never looks at the pictures.  Drawn by default.
    void setDrawsFrames(bool draws) { m_drawsFrames = draws; }
    const SWindowLayout& getLayout() const { return m_layout; }

    // The splash pictures ("logos/Logos.xml") and the cartoon pictures
    // ("images/cartoon/Cartoon.xml"); the scenes take entries out as they
    // show them.
    GLogosConfig* getLogosConfig() const { return m_logosConfig.get(); }
    GLogosConfig* getCartoonConfig() const { return m_cartoonConfig.get(); }
    // Reads the cartoon file again (appending) for a second showing.
    void reloadCartoonConfig();

    void keepAtlasCollection(ketra::content::IContentObject* collection);
    void keepFont(ketra::content::IContentObject* font);
    void releaseKeptAtlasCollections();
    ketra::u32 getKeptAtlasCollectionCount() const { return static_cast<ketra::u32>(m_keptAtlasCollections.size()); }
    ketra::u32 getKeptFontCount() const { return static_cast<ketra::u32>(m_keptFonts.size()); }

private:
    void setProfileDefaults();
    void setSoundGroups();
    void loadConfigurationFiles();
    // Reads the file into the configuration when it opens.
    bool loadLogosFile(const ketra::core::stringw& path, GLogosConfig* config);
    bool mountGameData();
    // Mounts "assets" and then "data.kca" of the folder (the working folder
    // when empty) into a file system.
    static bool mountGameDataInto(ketra::io::IFileSystem* files,
                                  const ketra::core::stringw& folder = ketra::core::stringw());
    // Starts decoding the first scene's pictures and the logos on workers.
    void startImagePreload();
    bool openFirstScene(bool haveGameData);
    // Before the first driver: the window mode the start-up keeps (a small
    // desktop's full screen).
    void chooseStartWindowMode(ketra::SKetraCreationParameters& parameters);
    // Applies the video parameters unless the window is in that mode already.
    void applyWindowParameters(const ketra::SKetraCreationParameters& parameters);

    ketra::s32 m_levelIndex = 0;
    ketra::video::CRenderMaterial m_material2D;
    SWindowLayout m_layout;
    ketra::core::ref_ptr<ketra::core::CTaskScheduler> m_taskScheduler;
    ketra::core::ref_ptr<ketra::core::CTaskScheduler> m_secondTaskScheduler;
    ketra::core::ref_ptr<ketra::scene::CSceneManager> m_sceneManager;
    ketra::core::ref_ptr<ketra::scene::CSceneManager> m_secondSceneManager;
    ketra::core::ref_ptr<ketra::content::CContentManager> m_contentManager;
    // Until the content manager is made.
    ketra::core::ref_ptr<ketra::content::CImagePreloader> m_imagePreloader;
    std::vector<ketra::core::ref_ptr<ketra::content::IContentObject>> m_keptAtlasCollections;
    std::vector<ketra::core::ref_ptr<ketra::content::IContentObject>> m_keptFonts;
    ketra::core::ref_ptr<GLogosConfig> m_logosConfig;
    ketra::core::ref_ptr<GLogosConfig> m_cartoonConfig;
    bool m_renderEnabled = true;
    bool m_drawsFrames = true;
    bool m_checkPicture = false;
    ketra::core::stringw m_startFailure;
    bool m_opensFirstScene = true;
    struct SWaitingNotice
    {
        ketra::core::stringw text;
        std::function<void()> afterClosed;
    };
    std::deque<SWaitingNotice> m_waitingNotices;
    std::vector<std::string> m_toldOnce;
    std::function<void()> m_afterNotice;
    ketra::core::stringw m_dataFolder;
    bool m_haveGameData = false;
    int m_exitStatus = 0;
    std::unique_ptr<GFileCheck> m_fileCheck;
    ketra::u32 m_framesPresented = 0;
    void* m_parentWindowHandle = nullptr;
    // The device the controller started (or found): it ends with the controller.
    ketra::core::ref_ptr<ketra::CKetraDevice> m_device;
    ketra::u32 m_videoDriverType;
    ketra::u32 m_audioDriverType;
};
} // namespace game
