#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "tools/level-runner/RunnerJson.h"
#include "tools/level-runner/RunnerScript.h"

namespace ketra::core
{
class CManualTimerSource;
} // namespace ketra::core

namespace ketra::scene
{
class CBaseNode;
class CControlNode;
class CSceneNode;
} // namespace ketra::scene

namespace game
{
class GGameController;
class GGamePlayScene;
} // namespace game

namespace game::runner
{
struct SRunnerOptions
{
    // The built data: a folder holding "assets" (or the asset tree itself).
    std::string dataFolder;
    int level = 1;
    // A level file to open instead of "scenes/Scene<level>.kscn".
    std::string sceneFile;
    unsigned seed = 5489;
    // Milliseconds per update step of "tick".
    unsigned stepMs = 15;
    // The template collection set before the level opens, in place of the
    // game's own ("scenes/TemplateCollection.kscn", used when empty); the
    // start fails when the file holds none.  Every control of the level gets
    // a template root, so parts spelled out in the level file are found only
    // through the fallback to the node's own children.
    std::string templateFile;
    // Only what a player does with the mouse and keyboard: commands that set
    // the level's state are refused, and a press goes onto what the pointer
    // finds there, after the pointer has rested on it.
    bool player = false;
    // Whether the level's scene files are checked before it opens, as the
    // game checks them: a level without one, or with one read in part, is
    // not opened.  The command line asks for it; a program that opens one
    // level many times checks it once itself.
    bool checkFiles = false;
    // Whether lookup keeps the parts of the dump it built until the level
    // next changes (a tick, a command, the pointer moved): a program that
    // reads the level many times between its moves (the explorer's
    // players) builds each part once.  Only for a caller that changes the
    // level through the runner alone, never through getScene.
    bool keepLookups = false;
    // Whether the play starts as the game's first in a process of its own
    // would: what the process kept from the levels played before in it (the
    // count of clouds made, the random generator's state; the device and
    // the controller are made again anyway) is set back first, so that a
    // level plays the same whatever was played before.  Without it a later
    // runner goes on from the state the earlier ones left, as levels played
    // one after the other in one game do.
    bool freshGame = false;
};

// Plays one level without a window: the game controller with the Null video
// driver and the null audio device, a fixed update step and random seed, the
// level opened from the data folder as the game opens it.  Commands drive it
// through the real input path; dump describes the level as JSON.
class CLevelRunner
{
public:
    explicit CLevelRunner(SRunnerOptions options);
    ~CLevelRunner();
    CLevelRunner(const CLevelRunner&) = delete;
    CLevelRunner& operator=(const CLevelRunner&) = delete;

    // Starts the engine on the data folder as the game starts, loads the
    // program's start content and opens the level; false (with the reason
    // in error) when the level cannot be opened.
    bool start(std::string& error);

    // Runs the commands in order; "dump" writes the JSON to out.  Stops at
    // the first failed "expect" or unknown node, answering false with the
    // line and the reason in error.  In player mode a script holding a
    // command a player does not have is refused before it runs.
    bool run(const std::vector<SCommand>& commands, std::ostream& out, std::string& error);
    bool runOne(const SCommand& command, std::ostream& out, std::string& error);

    // Advances the level by ms in whole update steps, as the game's frames
    // come: a rest shorter than a step is kept for the next call instead of
    // being posted as a short update, so a level plays the same however its
    // time is cut into calls.  Zero posts one update of no time.
    void tick(unsigned ms);
    // The level as JSON; with only, just the parts holding that top-level
    // key (what "wait" and "expect" look up, each step of a wait).
    JsonValue dump(const std::string& only = std::string()) const;
    // The value at a dotted dump path, as "wait" and "expect" read it: the
    // same as dump().lookup(path, out), but only the part of the dump the
    // path leads into is built (of a list, only the entry it names).
    bool lookup(const std::string& path, JsonValue& out) const;
    // Whether the level has goals and every one is met: what the dump's
    // "objectives" entries say with "complete", read without their texts.
    bool allObjectivesComplete() const;

    GGamePlayScene* getScene() const { return m_scene.get(); }
    // Whether the last failure was a command or press the player mode
    // refused.
    bool wasRefused() const { return m_refused; }
    const std::vector<std::string>& getCuesPlayed() const { return m_cues; }

private:
    static void onCuePlayed(void* context, ketra::core::NameId cueName);
    // The commands on enemies, warriors and the main altar; each ends with
    // one update step.
    bool runUnitCommand(const SCommand& command, std::string& error);
    // The dump's sections holding the top-level key only (all when empty);
    // of their lists, only the entry at index is filled in when an index is
    // given, the others standing as nulls so that indices and lengths stay.
    JsonValue dumpPart(const std::string& only, size_t index) const;
    // The few values read after every step (the clock, the stock, whether
    // the level ended or a dialog waits), taken straight from the level:
    // 1 found, 0 absent, -1 not one of them.
    int lookupPlain(const std::string& path, JsonValue& out) const;
    void dumpUnits(JsonValue& root, const std::string& only, size_t index) const;
    bool pointAtNode(const std::string& path, int& x, int& y, std::string& error) const;
    // The node at a path in a scene opened over the level, else in the level.
    ketra::scene::CBaseNode* findShownNode(const std::string& path) const;
    // The middle of the node's area in window pixels; area (when given) gets
    // the node whose rectangle that is.  Refreshed says that the scene
    // holding the node has just been brought up to date (refreshMoved):
    // its transforms are read as they stand.
    void pointAt(ketra::scene::CBaseNode* node, int& x, int& y, ketra::scene::CBaseNode** area = nullptr,
                 bool refreshed = false) const;
    void sendMouse(int kind, int x, int y);
    bool refuse(const std::string& why, std::string& error);
    // The player's press: the pointer onto a point where the pointer's hit
    // test finds the node, a rest there, then the left button pressed and,
    // with release, let go at the same point.  Refused (false) when the node
    // is hidden, disabled, covered or not found by the pointer there.
    // Outside the player mode the pointer goes to the same point without
    // the rest, and where a player finds no such point the node is pressed
    // in its middle instead of refused.
    bool pressAsPlayer(ketra::scene::CBaseNode* node, const std::string& what, bool release, std::string& error);
    // The raw press in the middle of the node's area (left up with release).
    void pressInTheMiddle(ketra::scene::CBaseNode* node, bool release);
    // The player's press on a picture of a scene that no control holds (a
    // dialog's panel): on its largest picture, refused when a control there
    // would take the press.
    bool pressPicture(ketra::scene::CBaseNode* node, const std::string& what, bool release, std::string& error);
    // A point on the control where the pointer's press reaches it, the
    // middle of its area first; else why there is none.
    std::string aimAt(ketra::scene::CControlNode* control, int& x, int& y) const;
    // Why a press on the control cannot land (empty when it can): a locked
    // build menu entry is off, yet the level answers a press on it.
    std::string blocker(ketra::scene::CControlNode* control, ketra::scene::CSceneNode* shown) const;
    // The scene input reaches now (none during a transition).
    ketra::scene::CSceneNode* shownScene() const;
    // The level's HUD while the level is the scene shown.
    ketra::scene::CBaseNode* hudOf(ketra::scene::CSceneNode* shown) const;
    // The pointer rests where it is for 300 ms of game time.
    void rest();
    // The level may change: the parts lookup kept are dropped.
    void forgetLookups() const
    {
        if (!m_lookups.empty())
            m_lookups.clear();
    }

    SRunnerOptions m_options;
    // The device's clock: it moves with the level's time, not the machine's,
    // so that what waits for real time plays the same on a busy machine.
    ketra::core::ref_ptr<ketra::core::CManualTimerSource> m_clock;
    ketra::core::ref_ptr<GGameController> m_controller;
    ketra::core::ref_ptr<GGamePlayScene> m_scene;
    std::vector<std::string> m_cues;
    std::vector<std::string> m_navigations;
    unsigned m_elapsed = 0;
    // Time asked for but not posted yet: less than one step.
    unsigned m_carried = 0;
    int m_mouseX = 0;
    int m_mouseY = 0;
    bool m_refused = false;
    // The parts of the dump lookup built since the level last changed, by
    // top-level key and list index (keepLookups).
    mutable std::map<std::pair<std::string, size_t>, JsonValue> m_lookups;
};

// The names a level file must have and lacks: the level root "Scene" and
// its groups, the castle, and the HUD nodes the level binds to.  Each entry
// reads "<file>: <what is missing>".  Uses the running engine's data.
std::vector<std::string> checkLevel(const SRunnerOptions& options, std::string& error);
} // namespace game::runner
