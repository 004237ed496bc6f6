#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "tests/TestPaths.h"

namespace ketra
{
class CKetraDevice;
namespace core
{
class CManualTimerSource;
}
namespace scene
{
class CBaseNode;
class CSceneNode;
} // namespace scene
namespace audio
{
class CSoundCue;
}
} // namespace ketra

namespace game
{
class GGameController;
}

namespace game::test
{
// Runs the real game controller for a test: a window device with the null
// video driver (or OpenGL when asked), OpenAL (its null backend under the
// test command) and a game clock that moves only when the test advances it.
// The working folder is a fresh folder that sees the game data through
// links ("assets", "data.kca"); the per-user and shared folders lie inside
// it, so nothing outside is touched.
//
// Node paths name nodes from the current scene down: "Scene/Logo2".
// The game's pointer (its cursor's position, which a scene coming in looks
// at) is the driver's own, not the display's, which other tests move: it
// stays where the cursor's setPosition last put it, (1, 1) at first; the
// moves the driver posts do not change it.
class CGameDriver
{
public:
    struct SOptions
    {
        // A folder holding "assets" and/or "data.kca".
        std::filesystem::path dataDir;
        // A name for the working folder (made under the test's folder).
        std::string name = "game";
        // OpenGL where a display exists (the null driver makes no textures).
        bool openGL = std::getenv("DISPLAY") != nullptr;
        // Milliseconds the clock moves per frame.
        ketra::u32 frameMs = 15;
        // The game is drawn at most once in this many milliseconds of game
        // time (0: after every frame's update), as a game capped to a
        // frame rate is; the updates keep their pace.  No test here reads
        // the pictures, and a software OpenGL picture of the whole window
        // costs more than the frame's updates.
        ketra::u32 renderMs = 60;
    };

    explicit CGameDriver(const SOptions& options);
    ~CGameDriver();
    CGameDriver(const CGameDriver&) = delete;
    CGameDriver& operator=(const CGameDriver&) = delete;

    // The controller's whole start-up; false when it failed.
    bool start();

    GGameController* controller() const { return m_controller.get(); }
    ketra::CKetraDevice* device() const;
    const std::filesystem::path& workingFolder() const { return m_folder; }

    // ---- time -----------------------------------------------------------
    // One frame: the clock moves by frameMs, then the device's frame step
    // (updates, then a render when renderMs has passed since the last).
    void frame();
    // Frames until `ms` of game time have passed.
    void advance(ketra::u32 ms);
    // Frames until the condition holds; false when `maxMs` passed first.
    bool advanceUntil(const std::function<bool()>& condition, ketra::u32 maxMs = 20000);
    ketra::u32 gameTime() const { return m_gameTime; }

    // ---- input ----------------------------------------------------------
    // A click at a window point: move, left down, left up.
    void click(ketra::s32 x, ketra::s32 y);
    void mouseMove(ketra::s32 x, ketra::s32 y);
    void mouseDown(ketra::s32 x, ketra::s32 y);
    void mouseUp(ketra::s32 x, ketra::s32 y);
    // A click at the centre of the node; false when there is no such node.
    bool press(const std::string& path);
    // Key down and up with a Windows virtual-key code and its character.
    void typeKey(ketra::u32 virtualKey, char16_t character = 0);
    void typeText(const std::u16string& text);

    // ---- what is shown ----------------------------------------------------
    // Class names of the open scenes, from the first opened to the top.
    std::vector<std::string> sceneStack() const;
    // The names of the open scenes, from the first opened to the top.
    std::vector<std::string> sceneNames() const;
    // The name of the top scene ("" when there is none).
    std::string currentSceneName() const;
    // Advances until the named scene is the top one and the scene manager has
    // settled (no transition, pending removal or queued event), so that the
    // scene takes input.
    bool waitForScene(const std::string& name, ketra::u32 maxMs = 8000);
    ketra::scene::CSceneNode* currentScene() const;
    std::string currentSceneClass() const;
    ketra::scene::CBaseNode* findNode(const std::string& path) const;
    // The node and every ancestor visible; false for a missing node.
    bool isVisible(const std::string& path) const;
    // A text node's text after the dictionary ("" when missing).
    std::string text(const std::string& path) const;
    // The centre of a node in window pixels.
    bool nodeCentre(const std::string& path, ketra::f32& x, ketra::f32& y) const;

    // ---- sound and data ----------------------------------------------------
    // Names of the cue instances started so far, in order.
    const std::vector<std::string>& cuesPlayed() const { return m_cuesPlayed; }
    ketra::u32 registeredCueCount() const;
    // The per-user profile file deciphered, as 8-bit text ("" when missing
    // or damaged).
    std::string decodedUserProfile() const;
    // The log file's text (its 16-bit text narrowed).
    std::string logText() const;

private:
    void recordCues();

    SOptions m_options;
    std::filesystem::path m_previousFolder;
    std::filesystem::path m_folder;
    ketra::core::ref_ptr<ketra::core::CManualTimerSource> m_clock;
    ketra::core::ref_ptr<GGameController> m_controller;
    ketra::u32 m_gameTime = 0;
    std::vector<ketra::core::ref_ptr<ketra::audio::CSoundCue>> m_seenCues;
    std::vector<std::string> m_cuesPlayed;
};

// The built game data of the build (the tests' NIMBARA_DATA_DIR), or an
// empty path when the build has none.
inline std::filesystem::path builtDataDir()
{
#ifdef NIMBARA_DATA_DIR
    const std::filesystem::path dir(NIMBARA_DATA_DIR);
    if (std::filesystem::exists(dir / "assets"))
        return dir;
#endif
    return {};
}
} // namespace game::test
