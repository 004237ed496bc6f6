/*
 * Plays a level of the game without a window and reports its state as JSON. start() brings up the
 * engine on null drivers and a clock the runner moves, then opens the level; run() may follow once
 * it has succeeded, and hands its commands one by one to runOne(). Commands change the level
 * through posted input and update events or by calling its nodes directly, and read it back
 * through lookup() and dump(). Parts kept by lookups are dropped whenever time moves or the mouse
 * is sent. In player mode a press is refused unless the pointer could reach its target.
 * checkLevel() stands apart: it loads a level's files without playing them and lists the names it
 * does not find.
 */
#include "tools/level-runner/LevelRunner.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Logger.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/device/OSRoutines.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/gui/BaseListNode.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/CreationParameters.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/LevelOutlook.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MineNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/Tutorial.h"
#include "game/objects/ObjectStoneBlockNode.h"
#include "game/objects/ThreeWorkerSite.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/objects/ObjectWaterBridgeNode.h"
#include "game/objects/ObjectWellNode.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LevelResultsScene.h"
#include "game/shell/LevelStart.h"
#include "engine/gui/ButtonNode.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"
#include "tools/level-runner/PlayerPointer.h"

using namespace ketra;

namespace game::runner
{
namespace
{
std::string narrow(const core::stringw& text)
{
    // The converted temporary lives to the end of the full expression, so the std::string has
    // copied its characters before they go.
    return std::string(core::stringc(text).c_str());
}

// A null node gives an empty name, so the dump can write optional nodes (the castle, the mill, a
// walker's target) without testing them first.
std::string nameOf(const scene::CBaseNode* node)
{
    return node ? std::string(node->getName().getText().c_str()) : std::string();
}

// Template names belong to controls, so a plain node gives an empty string and its dump entry
// keeps the same keys as the others.
std::string templateOf(const scene::CBaseNode* node)
{
    const auto* control = scene::nodeCast<const scene::CControlNode>(node);
    return control ? std::string(control->getTemplateName().getText().c_str()) : std::string();
}

// Adds a name to a space-separated list of names.
void addName(std::string& names, const std::string& name)
{
    // The space goes in front of a further name and not behind the last one: "a" and then "b" give
    // "a b", with nothing to trim at either end.
    if (!names.empty())
        names += ' ';
    names += name;
}

// The names of the visible parts of a level node's look, space-separated.
std::string visibleParts(const scene::CControlNode* node)
{
    std::string names;
    // A filled template takes the place of the node's own children. Without one the node itself is
    // searched, so a level node that carries its look as plain children is described by the same
    // code.
    const scene::CBaseNode* root = filledTemplateRoot(node) ? filledTemplateRoot(node) : node;
    for (u32 i = 0; i < root->getChildCount(); ++i)
        if (const scene::CBaseNode* part = root->getChild(i); part->isVisible())
            addName(names, nameOf(part));
    return names;
}

// The names of the visible direct children of a node, space-separated.
std::string visibleChildren(const scene::CBaseNode* node)
{
    std::string names;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        if (const scene::CBaseNode* part = node->getChild(i); part->isVisible())
            addName(names, nameOf(part));
    return names;
}

// Texts and tints of the text children of a bubble, and the pictures shown
// in its picture groups.
void addTexts(JsonValue& entry, const scene::CBaseNode* bubble)
{
    // Text parts give two members, the words under the part's name and the colour under the name
    // with "_tint" added. A part that is neither a text nor has children adds no member at all.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
    {
        const scene::CBaseNode* part = bubble->getChild(i);
        if (const auto* text = scene::nodeCast<const scene::CTextNode>(part))
        {
            entry.set(nameOf(part), narrow(text->getText()));
            // Eight hexadecimal digits and the closing zero take 9 of the 16 bytes. The leading
            // zeros are kept, so tints have one fixed width and can be compared as plain text.
            char tint[16];
            std::snprintf(tint, sizeof(tint), "%08X", static_cast<unsigned>(text->getTintColor().color));
            entry.set(nameOf(part) + "_tint", std::string(tint));
        }
        else if (part->getChildCount() > 0)
        {
            entry.set(nameOf(part), visibleChildren(part));
        }
    }
}

// The tints a price text takes: "black", "red", else "other".
const char* colourName(video::SColor tint)
{
    // Full alpha with no green and no blue is asked first, which leaves red to decide: 255 is
    // "red", 0 is "black", and 128 or a half transparent black is "other".
    if (tint.getAlpha() != 255 || tint.getGreen() != 0 || tint.getBlue() != 0)
        return "other";
    return tint.getRed() == 255 ? "red" : tint.getRed() == 0 ? "black" : "other";
}

// Finds a node by a '/'-separated path of names, each searched in the whole
// subtree below the previous one.
scene::CBaseNode* findPath(scene::CBaseNode* root, const std::string& path)
{
    // With "a/b" (size 3) the first pass takes 0 to 1 and sets begin to 2, the second takes 2 to 3
    // and sets begin to 4, which ends the loop. A null root falls straight through and is returned
    // as null.
    scene::CBaseNode* node = root;
    size_t begin = 0;
    while (node && begin <= path.size())
    {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const core::NameId name(path.substr(begin, end - begin).c_str());
        scene::CBaseNode* found = node->findChild(name, -1);
        // A part of a control's look ("5/num1", the digit of the tower on
        // point 5) is found in its template.
        if (!found)
            if (auto* control = scene::nodeCast<scene::CControlNode>(node))
                if (scene::CControlNode* look = control->getTemplateRoot())
                    found = look->findChild(name, -1);
        // A name that is not found makes the node null and ends the loop, so a path is resolved to
        // its last name or not at all; there is no partial result.
        node = found;
        begin = end + 1;
    }
    return node;
}

// The largest picture a node shows: the node itself when it has an area,
// else the largest of its shown descendants that has one; null when none.
scene::CBaseNode* largestPicture(scene::CBaseNode* node)
{
    // A hidden node ends the search for its whole subtree, so a shown picture inside a hidden
    // group is not taken.
    if (!node->isVisible())
        return nullptr;
    // The node's own area wins without a look at its children, even if one of them is larger. Both
    // sides must be above zero, so the products compared below are positive.
    const core::vector3df bounds = node->getBounds();
    if (bounds.x > 0 && bounds.y > 0)
        return node;
    scene::CBaseNode* largest = nullptr;
    float largestArea = 0;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        if (scene::CBaseNode* picture = largestPicture(node->getChild(i)))
        {
            const float area = picture->getBounds().x * picture->getBounds().y;
            // The comparison is strict, so of two pictures with the same area the earlier child is
            // kept.
            if (area > largestArea)
            {
                largest = picture;
                largestArea = area;
            }
        }
    return largest;
}

// Brings the absolute transforms of the subtree up to date as a refresh of
// the whole subtree would leave them, refreshing only the parts that moved
// since they were last refreshed: the frame settled after each step has
// refreshed what is shown, and a hidden part is refreshed, or owed, when
// what it hangs from moves.  A list's rows, which it refreshes beside its
// children, are refreshed whole.
void refreshMoved(scene::CBaseNode* node)
{
    // One call on the node brings its subtree up to date, so the walk does not go deeper here.
    // Nodes that have not moved are merely passed through on the way to those that have.
    if (node->isTransformDirty() || scene::nodeIs<scene::CBaseListNode>(node))
    {
        node->updateAbsoluteTransformation();
        return;
    }
    // The template instance is reached through the control and not through the child loop below,
    // so it needs a visit of its own.
    if (auto* control = scene::nodeCast<scene::CControlNode>(node))
        if (scene::CControlNode* instance = control->getTemplateRoot())
            refreshMoved(instance);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        refreshMoved(node->getChild(i));
}

// The first key of a dotted dump path.
std::string topKey(const std::string& path)
{
    // With no dot, find() gives npos and substr() returns the whole path: "stock.food" gives
    // "stock" and "medal" gives "medal".
    return path.substr(0, path.find('.'));
}

// The dump's lists in full.
constexpr size_t kAllEntries = static_cast<size_t>(-1);

// Whether the next entry of the list is to be filled in; when not, a null
// stands in its place.  A lookup reads one entry of a list, and filling in
// the others would only cost it time.
bool wantsEntry(JsonValue& list, size_t index)
{
    // The list's size serves as the running position, which works because each entry passed over
    // leaves a null behind. With index 2 the first two calls append nulls, the third returns true
    // at size 2, and later ones append nulls again. The caller must append exactly one entry after
    // true and none after false, or the numbers drift from those of a full dump.
    if (index == kAllEntries || list.size() == index)
        return true;
    list.append(JsonValue());
    return false;
}

// The build menu's entries as the dump keys them ("hud.menu.farm"), with
// the names of their closed sign, their button and their cost bubble.
const char* const kBuildMenuEntries[][4] = {{"farm", "close_farm", "farm_build", "farm_bubble"},
                                            {"mill", "close_mill", "mill_build", "mill_bubble"},
                                            {"mine", "close_mine", "mine_build", "mine_bubble"},
                                            {"lumbercamp", "close_lumbercamp", "lumbercamp_build", "lumber_bubble"},
                                            {"sun", "close_sun", "sun_build", "sun_bubble"},
                                            {"lightning", "close_lightning", "lightning_build", "lightning_bubble"},
                                            {"wind", "close_wind", "wind_build", "wind_bubble"},
                                            {"snow", "close_snow", "snow_build", "snow_bubble"}};

// A word on the press's failure when it named a build menu entry by the
// dump's key instead of by its button.
// Why a node takes no press whatever the pointer does: it, or a node it
// lies in, is hidden, or it is a control turned off; empty when it may.
std::string unpressable(const scene::CBaseNode* node)
{
    // The walk goes upwards from the node, so the nearest obstacle is the one named. On the same
    // node being hidden is reported before being disabled.
    for (const scene::CBaseNode* each = node; each; each = each->getParent())
    {
        if (!each->isVisible())
            return each == node ? "it is hidden" : "it is inside the hidden " + nodeName(each);
        if (const auto* control = scene::nodeCast<const scene::CControlNode>(each); control && !control->isEnabled())
            return each == node ? "it is disabled" : "it is inside the disabled " + nodeName(each);
        // The scene has been tested like the nodes below it by the time the walk stops; what the
        // scene hangs from has no say.
        if (scene::nodeCast<const scene::CSceneNode>(each))
            break;
    }
    return std::string();
}

// Meant to be appended to an error text. "press farm" that finds nothing ends in " (the build
// menu's farm button is farm_build)"; a path that is not exactly one of the keys adds nothing.
std::string menuButtonHint(const std::string& path)
{
    for (const auto& names : kBuildMenuEntries)
        if (path == names[0])
            return std::string(" (the build menu's ") + names[0] + " button is " + names[2] + ")";
    return std::string();
}

// The groups checkLevel() wants to find directly below the level's "Scene" node.
const char* const kLevelGroups[] = {"positions", "artefact", "buildings", "fields", "castle", "objects", "altars"};
// The nodes checkLevel() wants to find in the HUD's file. Many of them are read by name in
// dumpPart(), which leaves a member out when its node is absent.
const char* const kHudNodes[] = {"start_panel", "tutor_panel", "active_panel", "focus_bubble", "bubble",
                                 "del_bubble", "active_building", "level_text", "lightning", "food_text",
                                 "gold_text", "wood_text", "food_icon", "gold_icon", "wood_icon",
                                 "timing_gold", "timing_silver", "timing_bronze", "timing_m1", "timing_m2",
                                 "tutorial", "tutorial_right", "tutorial_list", "arrow_tutorial", "artef_panel"};

// A scene file given in the options wins; otherwise level 3 gives "scenes/Scene3.kscn". The start,
// the check and the dump's "file" entry share this function, so they speak of the same file.
std::string levelFileOf(const SRunnerOptions& options)
{
    return options.sceneFile.empty() ? "scenes/Scene" + std::to_string(options.level) + ".kscn" : options.sceneFile;
}

// Starts the engine the way the game does, without a window and with
// per-user data kept away from the player's own: the controller's start-up
// on the data folder, then the program's start content the intro loads
// before the menus.
core::ref_ptr<GGameController> startEngine(const SRunnerOptions& options, core::CManualTimerSource* clock,
                                           std::string& error)
{
    // The controller is one per process. A second start is turned down until the earlier runner's
    // destructor, or checkLevel(), has cleared the instance.
    if (GGameController::getInstance())
    {
        error = "a level is already running in this process";
        return nullptr;
    }
    // A folder the caller has already set is respected, and then the shared one is left alone too.
    // Otherwise both variables point at one folder below the current directory, and this is done
    // before the device and the controller are made, so what they read from the environment is the
    // new value.
    if (!std::getenv("KETRA_USER_DATA_HOME"))
    {
        const std::string home = (std::filesystem::current_path() / "level-runner-home").string();
        setenv("KETRA_USER_DATA_HOME", home.c_str(), 1);
        setenv("KETRA_SHARED_DATA_HOME", home.c_str(), 1);
    }
    // The device the controller takes, on the clock the runner moves (the
    // machine's when none is given).
    if (!getGlobalDevice())
    {
        // The clock reaches the engine through the timer made here, so a global device that is
        // already set keeps the timer it was created with.
        SKetraCreationParameters parameters;
        parameters.driverType = video::EDT_NULL;
        setGlobalDevice(new CKetraDeviceWin32(parameters, new core::CTimer(clock)));
    }
    auto controller = core::adopt(new GGameController());
    // Drivers, frame drawing, first scene and data folder are all settled on the controller before
    // init() runs.
    controller->setDriverTypes(video::EDT_NULL, EAT_NULL);
    // Nothing looks at the frames: each is only settled, which leaves the
    // level as a drawn one would.
    controller->setDrawsFrames(false);
    // The level is the first scene, opened below.
    controller->setOpensFirstScene(false);
    // A folder that does not exist is not passed on. The start goes on without it, and
    // hasGameData() below decides whether there is anything to play.
    if (std::filesystem::is_directory(options.dataFolder))
        controller->setDataFolder(core::stringw(core::stringc(options.dataFolder.c_str())));
    if (!controller->init())
    {
        error = "the engine did not start";
        // The half-started controller is let go and the instance cleared, so a later try in this
        // process does not meet the "already running" answer.
        controller = nullptr;
        GGameController::setInstance(nullptr);
        return nullptr;
    }
    if (!controller->hasGameData())
    {
        // Here the controller is returned together with an error. Callers must therefore test both
        // the pointer and the text, and release the controller themselves.
        error = "no data folder at " + options.dataFolder;
        return controller;
    }
    GIntroScene::loadStartContent();
    // Seeding comes after the start-up and the start content, so whatever those draw, the level
    // begins from the seed in the options.
    getEngineRegistry()->getRandomGenerator()->seed(options.seed);
    // The options count levels from 1 and the controller from 0: level 1 is index 0.
    controller->setLevelIndex(options.level - 1);
    return controller;
}

// Sets back what the process keeps from the levels played before in it, so
// that the next one starts as the first in a process of its own would.  The
// device goes with the controller that took it and is made again; what
// outlives it is set back here.
void startAfresh()
{
    GWeatherNode::restartCloudNumbers();
    core::resetRandomMinimal();
    // The game seeds the generator (and the runner after it), which leaves
    // the rest of its state as the last play left it.
    if (CEngineRegistry::getConstructionCount() > 0)
        if (core::CRandomGenerator* random = getEngineRegistry()->getRandomGenerator())
            random->restart();
}
} // namespace

// Nothing is started here; the engine comes up in start(), which can report what went wrong.
CLevelRunner::CLevelRunner(SRunnerOptions options) : m_options(std::move(options)) {}

// The teardown runs from the outside in: the sound listener, the runner's hold on the level, the
// manager's scene, the controller, and last the instance. It also copes with a runner that was not
// started or whose start failed halfway.
CLevelRunner::~CLevelRunner()
{
    // The sound manager holds a bare pointer to this runner as its context. It must be taken back
    // first, or a cue played during the rest of the teardown would call into an object that is
    // going away.
    if (getDevice() && getDevice()->getSoundManager())
        getDevice()->getSoundManager()->setPlayListener(nullptr, nullptr);
    m_scene = nullptr;
    if (m_controller)
    {
        // The manager gives up its scene while the controller is still there, before the runner's
        // hold on the controller is dropped.
        if (m_controller->getSceneManager())
            m_controller->getSceneManager()->setScene(nullptr);
        m_controller = nullptr;
        // With the instance cleared, another runner can start in the same process.
        GGameController::setInstance(nullptr);
    }
}

// A static function, since the sound manager takes a plain function and a context; the context is
// the runner that start() registered. The names pile up in playing order and are what the dump
// lists as "cues".
void CLevelRunner::onCuePlayed(void* context, core::NameId cueName)
{
    static_cast<CLevelRunner*>(context)->m_cues.push_back(cueName.getText().c_str());
}

// On success the level is open and its start card has been waited for, but play has not been
// started; the Start command or a press does that. On failure the error text says why, and the
// destructor clears away whatever had been brought up. The error must come in empty, because text
// left in it is taken for a failed start.
bool CLevelRunner::start(std::string& error)
{
    forgetLookups();
    // The clock is made before the engine, since the device's timer is built on it, and the runner
    // keeps it so that tick() can move it.
    m_clock = core::adopt(new core::CManualTimerSource());
    if (m_options.freshGame)
        startAfresh();
    m_controller = startEngine(m_options, m_clock.get(), error);
    // startEngine() can hand back a controller along with an error, as when the data folder is
    // missing, so the pointer alone does not tell.
    if (!m_controller || !error.empty())
        return false;
    // Registered before the level is opened, so that cues played during the opening are recorded
    // as well.
    getDevice()->getSoundManager()->setPlayListener(&CLevelRunner::onCuePlayed, this);

    // The level starts as the game starts it, its loading screen's steps
    // taken at once.
    const std::string file = levelFileOf(m_options);
    // Kept in a variable of its own because templateFile may point into its characters; it has to
    // live as long as that pointer is used.
    const core::stringw templates(core::stringc(m_options.templateFile.c_str()));
    // An empty option means the game's own template collection. A custom one is also checked after
    // loading, further down.
    const char16_t* const templateFile = m_options.templateFile.empty() ? kLevelTemplates : templates.c_str();
    // A run that draws nothing does without pictures and fonts.
    if (m_options.checkFiles)
        if (const SFileProblem problem = findLevelFileProblem(
                *m_controller, core::stringw(core::stringc(file.c_str())), templateFile, false))
        {
            error = "the level is not opened: " + narrow(problem.file) + " is missing or damaged (" +
                    narrow(problem.why) + ")";
            return false;
        }
    scene::CSceneManager* manager = m_controller->getSceneManager();
    // The outcome is filled in by startLevel(), but success is judged below by the scene that
    // comes back.
    ELevelLoad outcome = LL_NOT_FOUND;
    const auto level = startLevel(*m_controller, *manager, core::stringw(core::stringc(file.c_str())), outcome,
                                  templateFile);
    // The cast gives null both when nothing was loaded and when the root is of another class, so
    // the one test below covers the two cases. The shared reference keeps the scene alive for the
    // runner even after the manager moves on to another.
    m_scene = core::share(dynamic_cast<GGamePlayScene*>(level.get()));
    if (!m_scene)
    {
        error = "no level scene of class GGamePlayScene in " + file;
        return false;
    }
    if (!m_options.templateFile.empty() && !manager->getTemplateCollection())
    {
        error = "no template collection in " + m_options.templateFile;
        return false;
    }
    // The opening transition runs its course, and the start card has been
    // up long enough to take a press.
    tick(0);
    // The number of steps is bounded, 3000 ms at a step of 15 ms, so a transition that does not
    // end cannot hang the start. A stop reason set by the level ends the wait at once.
    for (int i = 0; i < 200 && manager->isInTransition(m_scene.get()) && m_scene->getStopReason().empty(); ++i)
        tick(m_options.stepMs);
    // The same bound holds for the start card, and the loop is left at once when the level is not
    // waiting for a start.
    for (int i = 0; i < 200 && m_scene->isWaitingForStart() && !m_scene->startCardSeen() &&
                    m_scene->getStopReason().empty();
         ++i)
        tick(m_options.stepMs);
    // A level its set-up stopped is not played: the game goes back to its
    // map.
    if (!m_scene->getStopReason().empty())
    {
        error = narrow(m_scene->getStopReason());
        return false;
    }
    // The opening is not counted: "runnerTime" begins at 0 here, and no remainder of the steps
    // above leaks into the first command's time.
    m_elapsed = 0;
    m_carried = 0;
    return true;
}

// Moves the game on by ms in whole steps and keeps the remainder for the next call. 0 is a special
// case: one update of no length, which lets posted input and changed state settle while the clock
// stands still.
void CLevelRunner::tick(unsigned ms)
{
    // Everything read before this moment may be out of date after it, so the kept parts of the
    // dump go first.
    forgetLookups();
    CKetraDevice* device = getDevice();
    const unsigned step = m_options.stepMs ? m_options.stepMs : 15;
    // The game posts no update shorter than its frame interval: a short
    // update would move the level task's 30 ms beat, and with it how many
    // walk steps a stretch of time holds.
    unsigned left = 0;
    if (ms != 0)
    {
        // With a step of 15, tick(20) runs 15 ms and carries 5; the next tick(20) has 25, runs 15
        // and carries 10; the third has 30 and runs both steps. tick(10) on its own runs nothing
        // and returns with 10 carried.
        const unsigned asked = m_carried + ms;
        m_carried = asked % step;
        left = asked - m_carried;
        if (left == 0)
            return;
    }
    // The test stands at the end so that a call with 0 still gets its one round. In the other case
    // left is a multiple of the step, so the rounds are of equal length.
    do
    {
        const unsigned now = left < step ? left : step;
        // The clock moves before the update is posted, so code that reads the timer while handling
        // the update sees the time the update stands for.
        if (m_clock)
            m_clock->advance(now);
        device->postEvent(new CEventSystemFlowUpdate(now));
        device->postEvent(new CEventSystemFlowRender());
        m_elapsed += now;
        left -= now;
        scene::CSceneNode* current = m_controller->getSceneManager()->getCurrentScene();
        // In a do-while loop continue jumps to the condition, so the remaining time is still
        // played.
        if (current == m_scene.get())
            continue;
        // Another scene, or none, has taken the level's place. Its content name is noted once for
        // as long as it stays the same; an empty name stands for no scene.
        std::string shown = current ? narrow(current->getContentName()) : std::string();
        if (m_navigations.empty() || m_navigations.back() != shown)
            m_navigations.push_back(std::move(shown));
    } while (left > 0);
}

// The one way mouse input enters the engine. The numbers select the event: 26 move, 27 and 30 left
// button down and up, 28 and 31 right button down and up; others post nothing. The position is
// remembered, so that a right click and the start of a drag can go on from where the pointer was
// last sent.
void CLevelRunner::sendMouse(int kind, int x, int y)
{
    forgetLookups();
    CKetraDevice* device = getDevice();
    m_mouseX = x;
    m_mouseY = y;
    switch (kind)
    {
    case 26: device->postEvent(new CEventInputMouseMove(x, y)); break;
    case 27: device->postEvent(new CEventInputMouseLeftDown(x, y)); break;
    case 28: device->postEvent(new CEventInputMouseRightDown(x, y)); break;
    case 30: device->postEvent(new CEventInputMouseLeftUp(x, y)); break;
    case 31: device->postEvent(new CEventInputMouseRightUp(x, y)); break;
    default: break;
    }
}

scene::CBaseNode* CLevelRunner::findShownNode(const std::string& path) const
{
    // A scene opened over the level (a notice, the results) is searched
    // first, the topmost first, as the pointer would meet its buttons.
    if (scene::CSceneManager* manager = m_controller ? m_controller->getSceneManager() : nullptr)
    {
        // Counting down from the child count with i - 1 as the index keeps the unsigned counter
        // from wrapping below zero, and also covers a manager with no children.
        for (u32 i = manager->getChildCount(); i > 0; --i)
        {
            scene::CBaseNode* open = manager->getChild(i - 1);
            // The search through open scenes ends at the level, so scenes lying under it are not
            // looked at. The level itself is searched last, which means a node covered by a notice
            // is still found; whether it can be pressed is decided later.
            if (open == m_scene.get())
                break;
            if (scene::CBaseNode* node = open ? findPath(open, path) : nullptr)
                return node;
        }
    }
    return findPath(m_scene.get(), path);
}

// Turns a path into a pixel without asking whether the node is visible or within reach. Hover,
// Unhover and the goal of a Drag use it; the Press command goes by findShownNode() and aimAt()
// instead.
bool CLevelRunner::pointAtNode(const std::string& path, int& x, int& y, std::string& error) const
{
    scene::CBaseNode* node = findShownNode(path);
    if (!node)
    {
        error = "no node " + path;
        return false;
    }
    pointAt(node, x, y);
    return true;
}

// Gives the window pixel at the middle of what should be pressed for the node, which may be
// another node than the one passed in; area receives that one when asked for. Pass refreshed as
// true only after the scene's transforms have been brought up to date, since the refreshes here
// are then left out.
void CLevelRunner::pointAt(scene::CBaseNode* node, int& x, int& y, scene::CBaseNode** area, bool refreshed) const
{
    // A group that draws nothing itself (a dialog's panel) is pressed on
    // the largest picture it shows.
    if (const core::vector3df bounds = node->getBounds();
        !scene::nodeCast<scene::CControlNode>(node) && (bounds.x <= 0 || bounds.y <= 0))
        if (scene::CBaseNode* picture = largestPicture(node))
            node = picture;
    // A level node without a template is pressed on its look; a field or
    // pickup whose template gives it an "img" is pressed on that.
    if (auto* control = scene::nodeCast<scene::CControlNode>(node); control && !filledTemplateRoot(control))
    {
        // "look" is tried before "img" and the first one found wins. A control with neither keeps
        // its own area.
        for (const char* name : {"look", "img"})
            if (scene::CBaseNode* look = control->findChild(core::NameId(name), 1))
            {
                node = look;
                break;
            }
    }
    else if (control && (scene::nodeCast<GFieldNode>(control) || scene::nodeCast<GResourceNode>(control)))
    {
        // This local area hides the parameter of the same name; what the caller gets back is the
        // node, stored at the end of the function.
        if (scene::CBaseNode* area = filledTemplateRoot(control)->findChild(core::NameId("img"), 1))
        {
            // The control is brought up to date before the picture inside it, whose place on the
            // screen follows from it.
            if (!refreshed)
                control->updateAbsoluteTransformation();
            node = area;
        }
    }
    // Refreshed with the scene, the transforms already hold what a refresh
    // here would write again (the same bits): a forked line that wrote them
    // would only copy their pages.
    if (!refreshed)
        node->updateAbsoluteTransformation();
    // The middle of the node's area, in window pixels.
    const core::vector3df bounds = node->getBounds();
    // The bounds are a size in the node's own units, so half of each is the middle, (20, 10) for
    // an area of 40 by 20. The absolute transform then turns it into window pixels, so scaling and
    // moved parents are taken into account.
    core::vector3df middle(bounds.x / 2, bounds.y / 2, 0);
    node->getAbsoluteTransformation().transformVector(middle);
    // The conversion cuts off the fraction rather than rounding, as in aimAt(), so both name the
    // same pixel for the same spot.
    x = static_cast<int>(middle.x);
    y = static_cast<int>(middle.y);
    if (area)
        *area = node;
}

// Runs the list in order and stops at the first failure, with the command's line put in front of
// the message. What earlier commands did to the level stays done.
bool CLevelRunner::run(const std::vector<SCommand>& commands, std::ostream& out, std::string& error)
{
    // Tells a refusal in player mode from an ordinary failure; it speaks of the latest run and is
    // therefore cleared at its start.
    m_refused = false;
    // The whole list is tested before its first command runs, so a list with one command not open
    // to a player leaves the level untouched instead of stopping half way through.
    if (m_options.player)
        for (const SCommand& command : commands)
            if (!isPlayerCommand(command.kind))
            {
                refuse(std::string(commandWord(command.kind)) + " sets the level's state directly", error);
                error = "line " + std::to_string(command.line) + ": " + error;
                return false;
            }
    for (const SCommand& command : commands)
    {
        if (!runOne(command, out, error))
        {
            error = "line " + std::to_string(command.line) + ": " + error;
            return false;
        }
    }
    return true;
}

// Returns false in every case, so a caller can set the flag, write the message and leave with a
// single "return refuse(...)".
bool CLevelRunner::refuse(const std::string& why, std::string& error)
{
    m_refused = true;
    error = why + ": refused in player mode";
    return false;
}

scene::CSceneNode* CLevelRunner::shownScene() const
{
    scene::CSceneManager* manager = m_controller ? m_controller->getSceneManager() : nullptr;
    scene::CSceneNode* shown = manager ? manager->getCurrentScene() : nullptr;
    // Input reaches no scene while one comes in or goes.
    return shown && !manager->isInTransition(shown) ? shown : nullptr;
}

// The HUD belongs to the level's own scene. For a notice or the results scene there is none, and
// the pointer tests are then given null.
scene::CBaseNode* CLevelRunner::hudOf(scene::CSceneNode* shown) const
{
    return shown == m_scene.get() ? m_scene->getInterfaceScene() : nullptr;
}

// Lets at least 300 ms pass, rounded up to whole steps: 20 ticks at 15 ms make exactly 300, while
// 19 ticks at 16 ms make 304.
void CLevelRunner::rest()
{
    const unsigned step = m_options.stepMs ? m_options.stepMs : 15;
    for (unsigned rested = 0; rested < 300; rested += step)
        tick(step);
}

// Empty means the control may be pressed. Entries the level answers although they are locked are
// let through first, because the general test would turn them away.
std::string CLevelRunner::blocker(scene::CControlNode* control, scene::CSceneNode* shown) const
{
    if (m_scene && m_scene->answersLockedEntry(control))
        return std::string();
    return pressBlocker(control, shown);
}

// Looks for a pixel where the pointer would really hit the control. An empty result means x and y
// are set; otherwise the result is the reason and x and y are left as they were. No input is sent,
// so it can be asked again after a wait.
std::string CLevelRunner::aimAt(scene::CControlNode* control, int& x, int& y) const
{
    scene::CSceneNode* shown = shownScene();
    if (const std::string why = blocker(control, shown); !why.empty())
        return why;
    // One pass over the shown scene replaces the refreshes pointAt() would do, hence the true
    // passed to it below. The areas' transforms used for the grid depend on it too.
    refreshMoved(shown);
    // The area a person aims at: the look of a level node, else the node;
    // and the pictures of its template that take the pointer, which may lie
    // beside the node's own area (a lair's picture stands above its point, a
    // unit's above its feet).
    std::vector<scene::CBaseNode*> areas;
    int middleX = 0, middleY = 0;
    scene::CBaseNode* area = control;
    pointAt(control, middleX, middleY, &area, true);
    if (area->getBounds().x > 0 && area->getBounds().y > 0)
        areas.push_back(area);
    if (scene::CControlNode* root = control->getTemplateRoot())
    {
        // A walk with its own stack instead of recursion. A part that is hidden or takes no hits
        // is dropped together with all below it, since its children are put on the stack only
        // after that test.
        std::vector<scene::CBaseNode*> open{root};
        while (!open.empty())
        {
            scene::CBaseNode* node = open.back();
            open.pop_back();
            if (!node->isVisible() || !node->canBeHit())
                continue;
            // The template's root is left out as an area but its children are still visited.
            if (node != root && node->getBounds().x > 0 && node->getBounds().y > 0)
                areas.push_back(node);
            for (u32 i = 0; i < node->getChildCount(); ++i)
                open.push_back(node->getChild(i));
        }
    }
    // The middle first, then the middle of each area and points of a grid
    // over it, nearer that middle before farther ones: a point deep in a
    // picture stays on it while a unit walks on during the rest.
    struct SPoint
    {
        float distance;
        int x, y;
    };
    // The plain middle gets the distance -1, which sorts it in front of all grid points, as those
    // are squares and cannot be below zero.
    std::vector<SPoint> points{{-1.0f, middleX, middleY}};
    constexpr int kGrid = 8;
    for (scene::CBaseNode* each : areas)
    {
        const core::vector3df bounds = each->getBounds();
        // Running from 1 to 7 leaves out the borders, where a pixel could already belong to a
        // neighbour, and gives 49 points for each area.
        for (int i = 1; i < kGrid; ++i)
            for (int j = 1; j < kGrid; ++j)
            {
                // The offset from the area's middle, in the area's own units before any scaling.
                // With a width of 80, i = 4 gives 0 and i = 5 gives 10, while the point itself
                // lies at 50.
                const float di = static_cast<float>(i - kGrid / 2) * bounds.x / kGrid;
                const float dj = static_cast<float>(j - kGrid / 2) * bounds.y / kGrid;
                core::vector3df at(bounds.x * static_cast<float>(i) / kGrid, bounds.y * static_cast<float>(j) / kGrid,
                                   0);
                each->getAbsoluteTransformation().transformVector(at);
                points.push_back({di * di + dj * dj, static_cast<int>(at.x), static_cast<int>(at.y)});
            }
    }
    // The stable sort keeps points of equal distance in the order they were added, so the
    // control's own area comes before the pictures of its template and the choice is the same on
    // each run.
    std::stable_sort(points.begin(), points.end(),
                     [](const SPoint& a, const SPoint& b) { return a.distance < b.distance; });
    // A person presses only on the level's picture, as wide as the game's
    // design (a wide window shows it whole): a unit still walking in from
    // beyond the map's edge is out of reach.
    const SWindowLayout& layout = m_controller->getLayout();
    // Limits in window pixels. Left and top belong to the picture, right and bottom are the first
    // pixels beyond it.
    const int left = layout.positionX;
    const int right = layout.positionX + layout.drawnWidth;
    const int bottom = static_cast<int>(std::lround(kDesignHeight * layout.scaleY));
    std::string why;
    for (const SPoint& point : points)
    {
        if (point.x < left || point.x >= right || point.y < 0 || point.y >= bottom)
        {
            // The first reason is kept and later ones are ignored. As the middle is tried first,
            // the message speaks of the spot a person would aim at and not of some corner of the
            // grid.
            if (why.empty())
                why = "it lies beyond the edge of the level's picture";
            continue;
        }
        // An empty answer means the pointer at this pixel meets the control and nothing else takes
        // its press.
        const std::string miss = pointerMiss(control, shown, hudOf(shown),
                                             core::vector2df(static_cast<float>(point.x), static_cast<float>(point.y)));
        if (miss.empty())
        {
            x = point.x;
            y = point.y;
            return std::string();
        }
        if (why.empty())
            why = miss;
    }
    // Reached when each point has failed. At least the middle was tried and gave its reason, so
    // this text is not empty and cannot be mistaken for success.
    return why;
}

// Presses without asking who takes it; whatever lies at that pixel gets the events. With release
// false the left button stays down and the caller has to send the up event.
void CLevelRunner::pressInTheMiddle(scene::CBaseNode* node, bool release)
{
    int x = 0, y = 0;
    pointAt(node, x, y);
    sendMouse(26, x, y);
    sendMouse(27, x, y);
    // A step between down and up gives the game an update in which the button is held.
    tick(m_options.stepMs);
    if (!release)
        return;
    sendMouse(30, x, y);
    tick(m_options.stepMs);
}

// Presses a node where the pointer can reach it. In player mode the pointer first rests there and
// an unreachable target is refused; otherwise such a target is pressed in its middle and the call
// succeeds. With release false the press is left held, which is how a cloud is picked up for a
// drag. The name in what opens the messages.
bool CLevelRunner::pressAsPlayer(scene::CBaseNode* node, const std::string& what, bool release, std::string& error)
{
    const bool player = m_options.player;
    auto* control = scene::nodeCast<scene::CControlNode>(node);
    // A picture or text inside a button is no control, so the nearest control above it is the one
    // that gets the press.
    for (scene::CBaseNode* above = node; above && !control; above = above->getParent())
        control = scene::nodeCast<scene::CControlNode>(above);
    if (!control)
    {
        if (player)
            return refuse(what + ": nothing there takes a press", error);
        pressInTheMiddle(node, release);
        return true;
    }
    // A picture of a scene that is no control itself (a dialog's speech
    // bubble) is pressed where it is drawn, and the press goes to the scene.
    if (control != node && scene::nodeCast<scene::CSceneNode>(control))
        return pressPicture(node, what, release, error);
    // Held while the pointer rests: the level may drop it meanwhile.
    const auto held = core::share(control);
    int x = 0, y = 0;
    if (!aimAt(control, x, y).empty())
    {
        if (!player)
        {
            pressInTheMiddle(node, release);
            return true;
        }
        // A hand takes a moment to reach the target: a panel fading out on
        // the way (a build menu just answered) is gone when it gets there.
        rest();
        // The second aim comes after the rest and decides: a control that was still covered or
        // blocked a moment ago may be free now.
        if (const std::string why = aimAt(control, x, y); !why.empty())
            return refuse(what + ": " + why, error);
    }
    sendMouse(26, x, y);
    scene::CSceneNode* shown = shownScene();
    if (player)
    {
        rest();
        // The level went on meanwhile: the press counts where the pointer is
        // now; a target that moved away is followed.
        shown = shownScene();
        // Everything is asked again because 300 ms have been played: another scene may have
        // opened, or the control may have been turned off.
        std::string why = blocker(control, shown);
        if (why.empty())
            refreshMoved(shown);
        // The pixel chosen before the rest is kept if it still hits. Only when the target has
        // moved off it is a new one sought and the pointer sent after it, this time without a
        // further rest.
        if (why.empty() &&
            !pointerMiss(control, shown, hudOf(shown), core::vector2df(static_cast<float>(x), static_cast<float>(y)))
                 .empty())
        {
            why = aimAt(control, x, y);
            if (why.empty())
                sendMouse(26, x, y);
        }
        if (!why.empty())
            return refuse(what + ": " + why + " once the pointer had rested", error);
    }

    // Without textures the engine's own hit test misses pictures; the
    // control then gets the press as the engine would have handed it on,
    // and the button itself still goes to the scene unless another control
    // would wrongly take it.
    const SPointerHit engine =
        findPointerHit(shown, core::vector2df(static_cast<float>(x), static_cast<float>(y)), false);
    // Three cases follow. If the engine finds the control itself, the mouse events do the whole
    // work. If it finds nothing or just the scene, the events are sent and the control is also
    // worked by hand. If it finds another control, the events are held back and the press consists
    // of the calls on the control alone.
    const bool handedOn = engine.taker != control;
    const bool buttonEvents = !handedOn || !engine.taker || engine.taker == shown;
    if (buttonEvents)
        sendMouse(27, x, y);
    // The scene sees the same button event, so it is told that a control has taken the press
    // before the next step is played.
    if (handedOn && buttonEvents && m_scene)
        m_scene->pressTakenByControl();
    // By hand, the press mode decides what happens when the button goes down: modes 1 and 3 act
    // now, mode 2 does nothing until the release, and the others are just marked as pressed and
    // focused.
    if (handedOn && control->getPressMode() != 2)
    {
        control->setPressed(true);
        control->setFocused(true);
        if (control->getPressMode() == 1 || control->getPressMode() == 3)
            control->press();
    }
    tick(m_options.stepMs);
    if (!release)
        return true;
    // The other half at the release: mode 1 has already acted and is left out, mode 3 acts a
    // second time, mode 2 is marked and acts in one go, and the remaining ones act here for the
    // first time.
    if (handedOn && control->getPressMode() != 1)
    {
        if (control->getPressMode() == 2)
        {
            control->setPressed(true);
            control->setFocused(true);
        }
        control->press();
    }
    if (buttonEvents)
        sendMouse(30, x, y);
    tick(m_options.stepMs);
    return true;
}

// Presses a picture that belongs to no control of its own, so that the scene itself receives the
// press. The steps are those of pressAsPlayer(), but the aim is one point, the middle of the
// largest picture shown.
bool CLevelRunner::pressPicture(scene::CBaseNode* node, const std::string& what, bool release, std::string& error)
{
    // Outside the player mode what a player could not press is pressed in
    // its middle all the same.
    const auto refusal = [&](const std::string& why) {
        // Gives the value the function returns: false with a message in player mode, true after a
        // press in the middle otherwise. That is why the tests below can return it directly.
        if (m_options.player)
            return refuse(what + ": " + why, error);
        pressInTheMiddle(node, release);
        return true;
    };
    scene::CSceneNode* shown = shownScene();
    if (!shown)
        return refusal("no scene takes the pointer while one comes in or goes");
    // Climbs from the node to the scene shown. A hidden link on the way is named; running out of
    // parents means the node hangs in another scene, for instance one that lies below a notice.
    const scene::CBaseNode* inside = node;
    for (; inside && inside != shown; inside = inside->getParent())
        if (!inside->isVisible())
            return refusal(inside == node ? "it is hidden" : "it is inside the hidden " + nodeName(inside));
    if (!inside)
        return refusal("it is not on the scene shown");
    scene::CBaseNode* picture = largestPicture(node);
    if (!picture)
        return refusal("it shows no picture");
    refreshMoved(shown);
    int x = 0, y = 0;
    pointAt(picture, x, y, nullptr, true);
    // Only a press that no control takes there reaches the scene.
    const SPointerHit hit = findPointerHit(shown, core::vector2df(static_cast<float>(x), static_cast<float>(y)), true);
    // A control at that point would take the press and the scene would not hear of it, so it is
    // named in the refusal. A taker that is a scene is what is wanted here.
    if (hit.taker && !scene::nodeCast<scene::CSceneNode>(hit.taker))
        return refusal("the pointer's press there goes to " + nodeName(hit.taker));
    sendMouse(26, x, y);
    if (m_options.player)
        rest();
    sendMouse(27, x, y);
    tick(m_options.stepMs);
    if (!release)
        return true;
    sendMouse(30, x, y);
    tick(m_options.stepMs);
    return true;
}

bool CLevelRunner::runOne(const SCommand& command, std::ostream& out, std::string& error)
{
    // Whatever the command does, the level is read afresh after it.
    forgetLookups();
    // Its destructor drops the kept lookups on every way out of the function, so none of the many
    // returns below has to do it.
    struct SForget
    {
        const CLevelRunner& runner;
        ~SForget() { runner.forgetLookups(); }
    } forgetAfter{*this};
    int x = 0, y = 0;
    // The same test as in run(), where it is made for the whole list beforehand; here it guards
    // the single command.
    if (m_options.player && !isPlayerCommand(command.kind))
        return refuse(std::string(commandWord(command.kind)) + " sets the level's state directly", error);
    switch (command.kind)
    {
    case SCommand::Kind::Tick:
        // The remainder is carried between the repeats: 3 times 20 ms at a step of 15 plays 15, 15
        // and 30, the full 60 ms.
        for (unsigned i = 0; i < command.repeat; ++i)
            tick(command.ms);
        return true;
    case SCommand::Kind::Press:
    {
        // The pointer goes where a player's would, in both modes; only the
        // player mode rests it there first and refuses what a player could
        // not press.
        // What no one sees, or a control that takes no press, is refused in
        // both modes: pressed all the same it would press whatever lies there.
        scene::CBaseNode* node = findShownNode(command.node);
        if (!node)
            error = "no node " + command.node;
        else if (const std::string why = m_scene && m_scene->answersLockedEntry(node) ? std::string() : unpressable(node);
                 !why.empty())
        {
            if (m_options.player)
                refuse("press " + command.node + ": " + why, error);
            else
                error = "press " + command.node + ": " + why;
        }
        else if (pressAsPlayer(node, "press " + command.node, true, error))
            return true;
        // Added to each kind of failure of a press. It is empty unless the path is one of the
        // build menu's keys.
        error += menuButtonHint(command.node);
        return false;
    }
    case SCommand::Kind::Hover:
        // Hovering moves the pointer to the node's middle and plays a step so that the move can
        // take effect; it does not ask what lies on top.
        if (!pointAtNode(command.node, x, y, error))
            return false;
        sendMouse(26, x, y);
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::Unhover:
        // The node is looked up just to report a wrong name; the position found for it is not
        // used.
        if (!pointAtNode(command.node, x, y, error))
            return false;
        // A place far outside the window, where no node of the level is under the pointer.
        sendMouse(26, -10000, -10000);
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::MouseMove:
        sendMouse(26, command.x, command.y);
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::MouseUp:
        sendMouse(30, command.x, command.y);
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::MousePress:
        // Raw coordinates go out as given, with no search for a target. Player mode adds the rest
        // between the move and the press, and nothing else.
        sendMouse(26, command.x, command.y);
        if (m_options.player)
            rest();
        sendMouse(27, command.x, command.y);
        tick(m_options.stepMs);
        sendMouse(30, command.x, command.y);
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::RightClick:
        // The click lands where the pointer was last sent, and both events are posted before the
        // one step that follows.
        sendMouse(28, m_mouseX, m_mouseY);
        sendMouse(31, m_mouseX, m_mouseY);
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::Key:
        // Key down and key up are posted together, so the step after them sees a complete stroke.
        getDevice()->postEvent(new CEventInputKeyDown(0, static_cast<u32>(command.key), 0, 0, 0));
        getDevice()->postEvent(new CEventInputKeyUp(0, static_cast<u32>(command.key), 0, 0, 0));
        tick(m_options.stepMs);
        return true;
    case SCommand::Kind::Expect:
    {
        JsonValue value;
        // A path that does not exist is a failure of its own, with a different message from a
        // value that does not match.
        if (!lookup(command.path, value))
        {
            error = "expect: the dump has no " + command.path;
            return false;
        }
        if (!compareValues(value.plainText(), command.op, command.value))
        {
            error = "expect " + command.path + " " + command.op + " " + command.value + ", but it is " +
                    value.plainText();
            return false;
        }
        return true;
    }
    case SCommand::Kind::Wait:
    {
        const unsigned step = m_options.stepMs ? m_options.stepMs : 15;
        std::string last = "nothing";
        // The value is read before time is played, so a condition that already holds costs nothing
        // and a wait of 0 ms is a single look. With 100 ms and a step of 15 it is read at 0, 15
        // and so on up to 105, which makes eight reads and seven steps.
        for (unsigned waited = 0;; waited += step)
        {
            JsonValue value;
            if (lookup(command.path, value))
            {
                // Kept for the message. If the path was not there on a single look, the message
                // says "nothing".
                last = value.plainText();
                if (compareValues(last, command.op, command.value))
                    return true;
            }
            if (waited >= command.ms)
                break;
            tick(step);
        }
        error = "wait " + command.path + " " + command.op + " " + command.value + " for " +
                std::to_string(command.ms) + " ms, but it is " + last;
        return false;
    }
    case SCommand::Kind::Dump:
        // The whole dump as it stands now; no time is played for it.
        out << dump().write(true) << "\n";
        return true;
    case SCommand::Kind::Start:
        // Calls the level directly instead of pressing its start card. No step follows, so what
        // needs time shows after the next tick.
        m_scene->startLevel();
        return true;
    case SCommand::Kind::Order:
    {
        // Searched in the level alone, not in scenes opened over it, and the node must be a
        // building of the game's class; a node of another class gives the same message as a
        // missing one.
        auto* target = scene::nodeCast<GBuildingNode>(findPath(m_scene.get(), command.node));
        if (!target)
        {
            error = "no level node " + command.node;
            return false;
        }
        GObjectCastleNode* castle = m_scene->getCastle();
        if (!castle)
        {
            error = "the level has no castle";
            return false;
        }
        // Work and harvest are named; any other word is taken as a pickup. The order goes to the
        // castle without the pointer, and no step is played after it.
        if (command.what == "work")
            castle->orderWork(target, command.key);
        else if (command.what == "harvest")
            castle->orderHarvest(target, command.key);
        else
            castle->orderPickup(target, command.key);
        return true;
    }
    case SCommand::Kind::AddWarrior:
    case SCommand::Kind::AddEnemy:
    case SCommand::Kind::Damage:
    case SCommand::Kind::Freeze:
    case SCommand::Kind::SendWarrior:
    case SCommand::Kind::Heal:
    case SCommand::Kind::Cast:
    case SCommand::Kind::RepairAltar:
        return runUnitCommand(command, error);
    case SCommand::Kind::Drag:
    {
        GWeatherNode* cloud = nullptr;
        // The first cloud of the wanted weather that has a sprite is taken, since the sprite is
        // what gets pressed.
        for (GWeatherNode* each : m_scene->getClouds())
            if (each->getWeatherKind() == command.key && each->getSprite())
            {
                cloud = each;
                break;
            }
        if (!cloud)
        {
            error = "no cloud of weather " + std::to_string(command.key);
            return false;
        }
        // The goal is worked out before the cloud is picked up, so a wrong name fails with nothing
        // held. The pixel then stays fixed for the whole drag.
        if (!pointAtNode(command.node, x, y, error))
            return false;
        if (m_options.player)
        {
            // Pressed on the cloud, the level picks it up; the pointer then
            // carries it over to the node and lets it go there.
            if (!pressAsPlayer(cloud->getSprite(), "drag " + std::to_string(command.key), false, error))
                return false;
            // The press may have landed beside the sprite's middle, so the way starts from the
            // position last sent.
            const int fromX = m_mouseX, fromY = m_mouseY;
            constexpr int kMoves = 10;
            for (int i = 1; i <= kMoves; ++i)
            {
                // Ten equal parts of the way in whole pixels: from 100 to 200 the pointer goes to
                // 110, 120 and so on. The product is formed before the division, so the tenth move
                // ends exactly on the goal.
                sendMouse(26, fromX + (x - fromX) * i / kMoves, fromY + (y - fromY) * i / kMoves);
                tick(m_options.stepMs);
            }
            sendMouse(30, x, y);
            tick(m_options.stepMs);
            return true;
        }
        // A press on the cloud focuses it: the level picks it up.
        cloud->getSprite()->setFocused(true);
        // A step between focusing, moving and letting go gives the level time to notice each of
        // them.
        tick(m_options.stepMs);
        sendMouse(26, x, y);
        tick(m_options.stepMs);
        sendMouse(30, x, y);
        tick(m_options.stepMs);
        return true;
    }
    case SCommand::Kind::Click:
    {
        auto* control = scene::nodeCast<scene::CControlNode>(findPath(m_scene.get(), command.node));
        if (!control)
        {
            error = "no control " + command.node;
            return false;
        }
        if (m_options.player)
            return pressAsPlayer(control, "click " + command.node, true, error);
        // The control's own state is asked first and then the visibility of the control and each
        // node above it; the loop stops at the first hidden one.
        bool pressable = control->isEnabled() && control->canBeHit();
        for (scene::CBaseNode* node = control; node && pressable; node = node->getParent())
            pressable = node->isVisible();
        // A control that cannot be pressed is passed over without an error: the steps are played
        // and the command succeeds.
        if (pressable)
            control->press();
        tick(m_options.stepMs);
        tick(m_options.stepMs);
        return true;
    }
    case SCommand::Kind::Workers:
    {
        GObjectCastleNode* castle = m_scene->getCastle();
        if (!castle)
        {
            error = "the level has no castle";
            return false;
        }
        // Fills up to the wanted number. A castle that already has that many or more is left as it
        // is, for workers are not taken away.
        while (castle->getWorkerCount() < command.key)
            castle->addWorker();
        return true;
    }
    case SCommand::Kind::PressObject:
    case SCommand::Kind::CancelObject:
    {
        const auto& objects = m_scene->getMapObjects();
        // The sign is tested before the conversion to an unsigned size, which would turn -1 into a
        // very large number.
        if (command.key < 0 || static_cast<size_t>(command.key) >= objects.size())
        {
            error = "no map object " + std::to_string(command.key);
            return false;
        }
        GObjectNode* object = objects[static_cast<u32>(command.key)];
        if (m_options.player)
        {
            // In player mode both commands become real presses, one on the object and one on its
            // cancel button; an object without such a button is refused.
            const std::string what = std::string(commandWord(command.kind)) + " " + std::to_string(command.key);
            scene::CBaseNode* target = command.kind == SCommand::Kind::PressObject ? object : object->getCancelButton();
            if (!target)
                return refuse(what + ": the object has no cancel button", error);
            return pressAsPlayer(target, what, true, error);
        }
        if (command.kind == SCommand::Kind::PressObject)
        {
            // The order and the selection are two calls, made here one after the other in place of
            // a press.
            m_scene->orderObject(object);
            object->setSelected(true);
        }
        else
            object->cancelWork();
        return true;
    }
    case SCommand::Kind::SetStock:
    {
        // std::stoul throws on text that is not a number, so the value has to be checked before
        // the command gets here.
        const u32 amount = static_cast<u32>(std::stoul(command.value));
        if (command.what == "food")
            m_scene->setFood(amount);
        else if (command.what == "gold")
            m_scene->setGold(amount);
        else
            m_scene->setWood(amount);
        return true;
    }
    }
    return true;
}

// Commands that act on units or on the main altar. A command that succeeds ends with one step of
// play, while a failure returns before it. The level may lack a controller or the altar, so each
// is tested where it is needed.
bool CLevelRunner::runUnitCommand(const SCommand& command, std::string& error)
{
    GEnemyController* enemies = m_scene->getEnemyController();
    GWarriorController* warriors = m_scene->getWarriorController();
    GMainAltarNode* altar = m_scene->getMainAltar();
    // Writes the error itself, so the cases below return false on null without more. A level
    // without an enemy controller gives the same message as a wrong name.
    auto enemyNamed = [&](const std::string& name) -> GEnemyNode* {
        if (enemies)
            for (GEnemyNode* enemy : enemies->getEnemies())
                if (nameOf(enemy) == name)
                    return enemy;
        error = "no enemy " + name;
        return nullptr;
    };
    switch (command.kind)
    {
    case SCommand::Kind::AddWarrior:
        if (!warriors)
        {
            error = "the level has no warrior controller";
            return false;
        }
        warriors->addWarrior();
        break;
    case SCommand::Kind::AddEnemy:
        if (!enemies)
        {
            error = "the level has no enemy controller";
            return false;
        }
        if (!enemies->addEnemyOfKind(command.key, core::stringc(command.what.c_str())))
        {
            error = "no enemy added at enemy point " + std::to_string(command.key);
            return false;
        }
        break;
    case SCommand::Kind::Damage:
    {
        GEnemyNode* enemy = enemyNamed(command.node);
        if (!enemy)
            return false;
        // As a tower's shot: the kill counts once, whoever reports it.
        if (enemy->takeDamage(command.key) && warriors)
            warriors->countKill(enemy);
        break;
    }
    case SCommand::Kind::Freeze:
    {
        GEnemyNode* enemy = enemyNamed(command.node);
        if (!enemy)
            return false;
        enemy->freeze();
        break;
    }
    case SCommand::Kind::SendWarrior:
    {
        GEnemyNode* enemy = enemyNamed(command.node);
        if (!enemy)
            return false;
        // An enemy that cannot be attacked right now is no failure; the command then does no more
        // than play its step.
        if (warriors && enemy->canBeAttacked())
            warriors->sendWarriorToEnemy(enemy);
        break;
    }
    case SCommand::Kind::Heal:
    {
        // The loop does not stop at the first match, so of several warriors with one name the last
        // is healed.
        GWarriorNode* found = nullptr;
        if (warriors)
            for (GWarriorNode* warrior : warriors->getWarriors())
                if (nameOf(warrior) == command.node)
                    found = warrior;
        if (!found)
        {
            error = "no warrior " + command.node;
            return false;
        }
        // The controller needs no test here: a warrior was found, so there is one.
        warriors->healWarrior(found);
        break;
    }
    case SCommand::Kind::Cast:
    case SCommand::Kind::RepairAltar:
        if (!altar)
        {
            error = "the level has no main altar";
            return false;
        }
        // In player mode the spell goes through its button. pressAsPlayer() plays its own steps,
        // so this way out skips the one at the end.
        if (m_options.player && command.kind == SCommand::Kind::Cast)
        {
            // "speed" and "grow" are named and anything else means attack, the same rule as for
            // the direct casts below.
            scene::CButtonNode* button = command.what == "speed"  ? altar->getSpeedButton()
                                         : command.what == "grow" ? altar->getGrowButton()
                                                                  : altar->getAttackButton();
            if (!button)
                return refuse("cast " + command.what + ": the main altar has no such button", error);
            return pressAsPlayer(button, "cast " + command.what, true, error);
        }
        if (command.kind == SCommand::Kind::RepairAltar)
            altar->setBroken(false);
        else if (command.what == "speed")
            altar->castSpeed();
        else if (command.what == "grow")
            altar->castGrow();
        else
            altar->castAttack();
        break;
    default:
        break;
    }
    tick(m_options.stepMs);
    return true;
}

// A dump limited to one top key, or the whole of it when the name is empty, with its lists filled
// in.
JsonValue CLevelRunner::dump(const std::string& only) const
{
    return dumpPart(only, kAllEntries);
}

// The values the players read after every step, taken from the level as
// the dump's parts hold them, without building the part around them: 1
// found, 0 not there (as in the dump), -1 not one of them.
int CLevelRunner::lookupPlain(const std::string& path, JsonValue& out) const
{
    GGamePlayScene* level = m_scene.get();
    // Writes the value just when there is a level. That matters for the runner's own time, which
    // the full dump also leaves out without one.
    const auto give = [&out, level](auto value) {
        if (!level)
            return 0;
        out = JsonValue(value);
        return 1;
    };
    if (path == "runnerTime")
        return give(m_elapsed);
    // The level is tested before the call because the argument is worked out before give() can
    // look at the pointer itself.
    if (path == "levelEnded")
        return level ? give(level->isLevelEnded()) : 0;
    if (path == "stock.food")
        return level ? give(level->getFood()) : 0;
    if (path == "stock.gold")
        return level ? give(level->getGold()) : 0;
    if (path == "stock.wood")
        return level ? give(level->getWood()) : 0;
    if (path == "script.dialog")
    {
        QXTutorial* tutorial = level ? level->getTutorial() : nullptr;
        return tutorial ? give(tutorial->isDialogActive()) : 0;
    }
    return -1;
}

// An empty list of goals counts as not complete, so a level without goals is not taken as won. A
// missing level or graph gives false as well.
bool CLevelRunner::allObjectivesComplete() const
{
    GGamePlayScene* level = m_scene.get();
    GGraphMov* graph = level ? level->getLevelGraph() : nullptr;
    if (!graph)
        return false;
    const GLevelObjectives& goals = *graph->getObjectives();
    for (u32 i = 0; i < goals.size(); ++i)
        if (!goals[i]->isComplete(level))
            return false;
    return goals.size() > 0;
}

// Reads one value by its dotted path. The few values asked for most are taken straight from the
// level; for others just the top part that holds them is built, and of a list just the entry
// named.
bool CLevelRunner::lookup(const std::string& path, JsonValue& out) const
{
    if (const int plain = lookupPlain(path, out); plain >= 0)
        return plain == 1;
    // A second key of digits names one entry of a list.
    const size_t dot = path.find('.');
    size_t index = kAllEntries;
    if (dot != std::string::npos)
    {
        // With no second dot, find() gives npos and min() brings it down to the end of the path.
        // For "buildings.3.name" dot is 9 and end is 11, which leaves "3".
        const size_t end = std::min(path.find('.', dot + 1), path.size());
        // There must be at least one character, all of them digits and no more than nine, so that
        // the number fits in 32 bits. Other keys, as in "stock.total", leave the index at
        // kAllEntries.
        if (end > dot + 1 && end - dot - 1 <= 9 &&
            std::all_of(path.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                        path.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return c >= '0' && c <= '9'; }))
            index = std::strtoul(path.c_str() + dot + 1, nullptr, 10);
    }
    // Without keeping, the part is built for this one question and thrown away, so the answer is
    // fresh whatever happened since.
    if (!m_options.keepLookups)
        return dumpPart(topKey(path), index).lookup(path, out);
    std::string key = topKey(path);
    // The key and the index together name a kept part: "buildings.3.name" and "buildings.3.x"
    // share one, while "buildings.4.x" builds its own. forgetLookups() empties the store when the
    // level may have changed.
    auto found = m_lookups.find({key, index});
    if (found == m_lookups.end())
    {
        // The part is built before the key is moved into the map in the next line.
        JsonValue part = dumpPart(key, index);
        found = m_lookups.emplace(std::pair{std::move(key), index}, std::move(part)).first;
    }
    return found->second.lookup(path, out);
}

// Whether a dump limited to the key `only` (everything when it is empty)
// holds a part that writes one of `keys`.
static bool dumpWants(const std::string& only, std::initializer_list<const char*> keys)
{
    // An empty name stands for the whole dump, so it lets each part through.
    if (only.empty())
        return true;
    for (const char* key : keys)
        if (only == key)
            return true;
    return false;
}

// Builds the dump from parts, each guarded by the keys it writes. A new top key must be added to
// the list of its guard as well, or it shows up in a full dump while lookup() does not find it.
// The index matters to the lists that ask wantsEntry().
JsonValue CLevelRunner::dumpPart(const std::string& only, size_t index) const
{
    JsonValue root = JsonValue::object();
    GGamePlayScene* level = m_scene.get();
    // The parts holding one of the keys, or all of them when none is named.
    auto wants = [&only](std::initializer_list<const char*> keys) { return dumpWants(only, keys); };
    // The level's number and file come from the options, so they are written even when no level is
    // open; what follows needs the scene.
    if (wants({"level"}))
        root.set("level", m_options.level);
    if (wants({"file"}))
        root.set("file", levelFileOf(m_options));
    if (!level)
        return root;

    if (wants({"stock"}))
    {
        JsonValue& stock = root.set("stock", JsonValue::object());
        stock.set("food", level->getFood());
        stock.set("gold", level->getGold());
        stock.set("wood", level->getWood());
    }
    if (wants({"totals"}))
    {
        JsonValue& totals = root.set("totals", JsonValue::object());
        totals.set("resourcesCollected", level->getResourcesCollected());
        totals.set("foodCollected", level->getFoodCollected());
        totals.set("goldCollected", level->getGoldCollected());
        totals.set("menuRefreshes", level->getBuildMenuRefreshes());
        totals.set("buildingsBuilt", level->getBuildingsBuilt());
        totals.set("rescued", level->getRescuedCount());
        totals.set("repaired", level->getRepairedCount());
    }

    if (wants({"castle", "workers", "workersAtHome", "orders", "walkers"}))
    {
        GObjectCastleNode* castle = level->getCastle();
        JsonValue& castleJson = root.set("castle", JsonValue::object());
        // Finished before the next member is set on the root, since the reference to this object
        // does not outlive that. The other parts that set several members on the root keep the
        // same order.
        castleJson.set("name", nameOf(castle));
        // Without a castle the members are still there, with an empty name, point -1 and no
        // workers.
        castleJson.set("point", castle ? castle->getPointId() : -1);
        root.set("workers", castle ? castle->getWorkerCount() : 0);
        root.set("workersAtHome", castle ? castle->getWorkersAtHome() : 0u);
        JsonValue orders = JsonValue::list();
        JsonValue walkers = JsonValue::list();
        // The lists only for a dump that holds them: a look at the workers at
        // home, asked again and again, has no use for every walker's entry.
        if (castle && wants({"orders", "walkers"}))
        {
            auto targetName = [](const GCastlePeopleNode* record) {
                // A record aims at a building or at a field, so the building is asked first and
                // the field is the fallback; with neither the name is empty.
                return nameOf(record->targetBuilding ? record->targetBuilding : record->targetField);
            };
            for (GCastlePeopleNode* record : castle->getOrders())
            {
                JsonValue entry = JsonValue::object();
                entry.set("target", targetName(record));
                entry.set("kind", record->orderKind);
                entry.set("pending", record->pending);
                entry.set("blocked", record->blocked);
                orders.append(std::move(entry));
            }
            // The position in this table is the walker's state number, so its order must follow
            // those numbers. A number outside 0 to 5 is written as "?".
            static const char* const kStates[] = {"AtHome", "GoingOut", "Working", "GoingHome", "Held", "LinedUp"};
            // Both lists go into one, building workers first. Comparing the list's address tells
            // which of the two a walker came from.
            for (const auto* list : {&castle->getBuildingWorkers(), &castle->getFieldWorkers()})
                for (GCastlePeopleNode* walker : *list)
                {
                    JsonValue entry = JsonValue::object();
                    entry.set("target", targetName(walker));
                    entry.set("kind", walker->orderKind);
                    entry.set("job", list == &castle->getBuildingWorkers() ? "building" : "field");
                    entry.set("state", walker->state >= 0 && walker->state <= 5 ? kStates[walker->state] : "?");
                    entry.set("direction", std::string(walker->getDirectionName().c_str()));
                    entry.set("prefix", std::string(walker->getAnimationPrefix().c_str()));
                    entry.set("shielded", walker->shielded);
                    entry.set("parent", nameOf(walker->getParent()));
                    // The place on the map is the node's position plus its offset along the path;
                    // either one alone would be wrong while it walks.
                    entry.set("x", static_cast<double>(walker->getPosition().x + walker->getPathOffset().x));
                    entry.set("y", static_cast<double>(walker->getPosition().y + walker->getPathOffset().y));
                    entry.set("speed", static_cast<double>(walker->getSpeed()));
                    // Anything short of full alpha counts as hidden, so a walker that is partly
                    // faded does too.
                    entry.set("hidden", walker->getTintColor().getAlpha() != 255);
                    entry.set("zone", walker->getZoneId());
                    walkers.append(std::move(entry));
                }
        }
        root.set("orders", std::move(orders));
        root.set("walkers", std::move(walkers));
    }

    if (wants({"buildings"}))
    {
        JsonValue& buildings = root.set("buildings", JsonValue::list());
        for (GBuildingNode* building : level->getBuildings())
        {
            // When the entry is not wanted a null has already been appended for it, so going on to
            // the next keeps the numbering.
            if (!wantsEntry(buildings, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(building));
            entry.set("template", templateOf(building));
            entry.set("kind", building->getKind());
            entry.set("point", building->getPointId());
            entry.set("level", building->getLevel());
            entry.set("x", static_cast<double>(building->getPosition().x));
            entry.set("y", static_cast<double>(building->getPosition().y));
            entry.set("buildPlace", building->isBuildPlace());
            // "enabled" says whether the building takes the pointer.
            entry.set("enabled", building->canBeHit());
            entry.set("looks", visibleParts(building));
            buildings.append(std::move(entry));
        }
    }
    if (wants({"selected"}))
        root.set("selected", nameOf(level->getSelectedBuilding()));
    if (wants({"farmsOrdered"}))
        root.set("farmsOrdered", level->getFarmsOrdered());
    if (wants({"mill"}))
        root.set("mill", nameOf(level->getMill()));
    if (wants({"mine"}))
        root.set("mine", nameOf(level->getMine()));
    if (wants({"lumberCamp"}))
        root.set("lumberCamp", nameOf(level->getLumberCamp()));
    if (wants({"fields"}))
    {
        JsonValue& fields = root.set("fields", JsonValue::list());
        for (GFieldNode* field : level->getFields())
        {
            if (!wantsEntry(fields, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(field));
            entry.set("template", templateOf(field));
            entry.set("type", field->getFieldType());
            entry.set("stage", field->getStage());
            entry.set("point", field->getPointId());
            entry.set("marked", field->getMarkedWorkers());
            entry.set("placed", field->getPlacedWorkers());
            entry.set("blocked", field->isBlocked());
            entry.set("refusals", field->getRefusals());
            entry.set("looks", visibleParts(field));
            fields.append(std::move(entry));
        }
    }
    if (wants({"found", "achievements"}))
    {
        JsonValue& found = root.set("found", JsonValue::object());
        found.set("unknownArtefact", level->isUnknownArtefactFound());
        // The cast makes the sum an integer, so the scrolls come out as a number from 0 to 3.
        found.set("scrolls", static_cast<s32>(level->hasScroll(0)) + level->hasScroll(1) + level->hasScroll(2));
        CProfileManager* profiles = getDevice() ? getDevice()->getProfileManager() : nullptr;
        // Without a device, a manager or an active profile the flags are still written, as false.
        CProfile* profile = profiles ? profiles->getActiveProfile() : nullptr;
        JsonValue& achievements = root.set("achievements", JsonValue::object());
        for (const char* flag :
             {"achiv_artef_rain", "achiv_artef_sun", "achiv_artef_wind", "achiv_artef_snow", "achiv_artef_lightning"})
            achievements.set(flag, profile && profile->getBool(core::stringc(flag)));
    }
    if (wants({"pickups"}))
    {
        JsonValue& pickups = root.set("pickups", JsonValue::list());
        for (GResourceNode* pickup : level->getPickups())
        {
            if (!wantsEntry(pickups, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(pickup));
            entry.set("template", templateOf(pickup));
            entry.set("point", pickup->getPointId());
            entry.set("visible", pickup->isVisible());
            entry.set("unclaimed", pickup->isUnclaimed());
            pickups.append(std::move(entry));
        }
    }
    if (wants({"objects"}))
    {
        JsonValue& objects = root.set("objects", JsonValue::list());
        for (GObjectNode* object : level->getMapObjects())
        {
            if (!wantsEntry(objects, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(object));
            entry.set("template", templateOf(object));
            entry.set("class", narrow(object->getClassName()));
            entry.set("kind", object->getKind());
            entry.set("objectType", object->getObjectType());
            entry.set("active", object->isActive());
            entry.set("point", object->getPointId());
            // These three members exist just for objects of this class. A lookup of "running" on
            // another object finds no such path, which is different from false.
            if (const auto* figure = dynamic_cast<const GObjectRunnerNode*>(object))
            {
                entry.set("running", figure->isRunning());
                entry.set("arrived", figure->hasArrived());
                entry.set("routeBlocked", figure->isRouteBlocked());
            }
            entry.set("visible", object->isVisible());
            entry.set("input", object->canBeHit());
            const scene::CBaseNode* marker = templatePart(object, "g1");
            entry.set("marker", marker != nullptr && marker->isVisible());
            entry.set("requested", object->getRequestedWorkers());
            // Counts how many of the three markers are visible, 0 to 3. For objects that carry
            // them on the node itself that place is searched first, and the template is the
            // fallback.
            auto markersShown = [object](bool onNode) {
                int shown = 0;
                for (const char* name : {"g1", "g2", "g3"})
                {
                    const scene::CBaseNode* part = onNode ? object->findChild(core::NameId(name), 1) : nullptr;
                    if (!part)
                        part = templatePart(object, name);
                    shown += part && part->isVisible() ? 1 : 0;
                }
                return shown;
            };
            const scene::CBaseNode* cancel = object->getCancelButton();
            if (cancel)
            {
                entry.set("cancelName", std::string(cancel->getName().getText().c_str()));
                entry.set("cancelShown", cancel->isVisible());
            }
            if (const auto* block = dynamic_cast<const GObjectStoneBlockNode*>(object))
            {
                // The two branches exclude each other: an object that is a stone block is
                // described as one and not looked at as a site.
                entry.set("assigned", block->getAssignedWorkers());
                entry.set("working", block->getWorkingWorkers());
                entry.set("pushing", block->isPushing());
                // Mind the names: "pushDone" holds isPushedAway(), while isPushDone() is written
                // as "settingDown".
                entry.set("pushDone", block->isPushedAway());
                entry.set("settingDown", block->isPushDone());
                entry.set("markers", markersShown(false));
                const scene::CBaseNode* img = templatePart(object, "img");
                entry.set("imgShown", img != nullptr && img->isVisible());
            }
            else if (const auto* site = dynamic_cast<const GThreeWorkerSite*>(object))
            {
                entry.set("assigned", site->getAssignedWorkers());
                entry.set("working", site->getWorkingWorkers());
                entry.set("remaining", site->getRemainingWork());
                entry.set("total", site->getTotalWork());
                entry.set("unitsLeft", site->getUnitsLeft());
                entry.set("started", site->isStarted());
                entry.set("img", std::string(site->getImageState().c_str()));
                entry.set("markers", markersShown(site->getTraits().partsOnNode));
                entry.set("inputAllowed", object->isHitAllowed());
            }
            if (const auto* teleport = scene::nodeCast<GObjectTeleportNode>(object))
                entry.set("broken", teleport->isBroken());
            // What the weather did to the terrain it changes.
            entry.set("cloud", object->getWeatherNode() != nullptr);
            entry.set("looks", visibleParts(object));
            if (const auto* well = scene::nodeCast<GObjectWellNode>(object))
                entry.set("roots", well->hasRoots());
            if (const auto* bridge = scene::nodeCast<GObjectWaterBridgeNode>(object))
                entry.set("open", bridge->isOpen());
            objects.append(std::move(entry));
        }
    }
    if (wants({"altars"}))
    {
        JsonValue& altars = root.set("altars", JsonValue::list());
        for (GWeatherTowerNode* altar : level->getAltars())
        {
            if (!wantsEntry(altars, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(altar));
            entry.set("weather", altar->getWeatherKind());
            entry.set("locked", altar->isLocked());
            entry.set("charging", altar->isCharging());
            altars.append(std::move(entry));
        }
    }
    if (wants({"clouds"}))
    {
        JsonValue& clouds = root.set("clouds", JsonValue::list());
        for (GWeatherNode* cloud : level->getClouds())
        {
            if (!wantsEntry(clouds, index))
                continue;
            JsonValue entry = JsonValue::object();
            // A cloud is listed under its sprite's name, the one by which the picture is found in
            // the scene.
            entry.set("name", std::string(cloud->getSpriteName().getText().c_str()));
            entry.set("weather", cloud->getWeatherKind());
            entry.set("flying", cloud->isFlying());
            entry.set("held", cloud->isHeld());
            entry.set("working", cloud->isWorking());
            entry.set("dragged", cloud == level->getDraggedCloud());
            clouds.append(std::move(entry));
        }
    }

    if (wants({"enemyCount", "enemySpawnCountdown", "enemies", "warriorCount", "enemiesKilled", "golemsKilled",
               "warriors", "mainAltar", "workSpeedFactor"}))
        dumpUnits(root, only, index);

    if (wants({"objectives", "timings", "graphPoints"}))
    {
        JsonValue& objectives = root.set("objectives", JsonValue::list());
        if (GGraphMov* graph = level->getLevelGraph())
        {
            const GLevelObjectives& goals = *graph->getObjectives();
            // The texts are written only for a dump that holds the list (of
            // its entries, the one a lookup reads).
            const bool listed = wants({"objectives"});
            // The flag stands in the loop's condition, so a question about the timings or the
            // points does not run through the goals at all and leaves the list empty.
            for (u32 i = 0; listed && i < goals.size(); ++i)
            {
                if (!wantsEntry(objectives, index))
                    continue;
                ILevelObjective* objective = goals[i];
                JsonValue entry = JsonValue::object();
                entry.set("complete", objective->isComplete(level));
                entry.set("text", narrow(objective->getText(level)));
                entry.set("progress", narrow(objective->getProgressText(level)));
                objectives.append(std::move(entry));
            }
            JsonValue& timings = root.set("timings", JsonValue::object());
            timings.set("gold", graph->goldTiming);
            timings.set("silver", graph->silverTiming);
            timings.set("bronze", graph->bronzeTiming);
            timings.set("enemy", graph->enemyTiming);
            // Timings and the number of points are missing from the dump when the level has no
            // graph.
            root.set("graphPoints", static_cast<unsigned>(graph->points.size()));
        }
    }
    // The roads of the map, as a player sees them: each pair of points a
    // road joins, the lower first, once.
    if (wants({"roads"}))
    {
        JsonValue& roads = root.set("roads", JsonValue::list());
        if (GGraphMov* graph = level->getLevelGraph())
            for (u32 i = 0; i < graph->points.size(); ++i)
            {
                const GLevelPoint* point = graph->points[i].get();
                // A road between 3 and 7 turns up at both of its points; the comparison keeps it
                // at point 3 as [3, 7] and drops it at point 7. A null point ends the inner loop
                // before it begins.
                for (u32 j = 0; point && j < point->neighbours.size(); ++j)
                    if (const GLevelPoint* other = point->neighbours[j]; other && other->id > point->id)
                    {
                        JsonValue road = JsonValue::list();
                        road.append(JsonValue(point->id));
                        road.append(JsonValue(other->id));
                        roads.append(std::move(road));
                    }
            }
    }
    // Where each point of the roads lies on the map, by its number.
    if (wants({"points"}))
    {
        JsonValue& points = root.set("points", JsonValue::list());
        if (GGraphMov* graph = level->getLevelGraph())
            for (u32 i = 0; i < graph->points.size(); ++i)
                if (const GLevelPoint* point = graph->points[i].get())
                {
                    // Null points are left out without a placeholder, so a place in this list need
                    // not match the point's number; that is why the number is written into the
                    // entry.
                    JsonValue entry = JsonValue::object();
                    entry.set("id", point->id);
                    entry.set("x", static_cast<double>(point->position.x));
                    entry.set("y", static_cast<double>(point->position.y));
                    points.append(std::move(entry));
                }
    }

    if (wants({"hud"}))
    {
        JsonValue& hud = root.set("hud", JsonValue::object());
        // Without an interface scene the HUD stays an empty object, and in general a node that is
        // not found leaves its member out instead of writing a false value.
        if (scene::CSceneNode* interface = level->getInterfaceScene())
        {
            hud.set("parent", nameOf(interface->getParent()));
            if (auto* text = scene::nodeCast<scene::CTextNode>(interface->findChild(core::NameId("level_text"), 1)))
                hud.set("level_text", narrow(text->getText()));
            for (const char* name : {"food_text", "gold_text", "wood_text"})
                if (auto* text = scene::nodeCast<scene::CTextNode>(interface->findChild(core::NameId(name), 1)))
                    hud.set(name, narrow(text->getText()));
            // The build menu: for each entry (keyed by the building) its
            // button's name, the one a press takes, its closed sign, whether
            // the button is enabled and its cost bubble with the three cost
            // texts and their tints.
            JsonValue& menu = hud.set("menu", JsonValue::object());
            // Filled completely before other members are set on the HUD, because the reference to
            // the menu would not outlive that.
            menu.set("open", level->isBuildMenuOpen());
            if (scene::CBaseNode* panel = interface->findChild(core::NameId("active_panel"), 1))
            {
                menu.set("visible", panel->isVisible());
                for (const auto& names : kBuildMenuEntries)
                {
                    // Each of the eight entries is written even if its parts are missing; then it
                    // holds little more than the button's name, which is the word a Press command
                    // needs.
                    JsonValue entry = JsonValue::object();
                    entry.set("name", names[2]);
                    if (scene::CBaseNode* sign = panel->findChild(core::NameId(names[1]), 1))
                        entry.set("closed", sign->isVisible());
                    if (auto* button = scene::nodeCast<scene::CButtonNode>(panel->findChild(core::NameId(names[2]), 1)))
                        entry.set("enabled", button->isEnabled());
                    if (scene::CBaseNode* bubble = panel->findChild(core::NameId(names[3]), 1))
                    {
                        entry.set("bubble", bubble->isVisible());
                        for (const char* cost : {"gold", "wood", "food"})
                            if (auto* text =
                                    scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(cost), 1)))
                            {
                                entry.set(cost, narrow(text->getText()));
                                // The colour shows how the price is drawn at the moment, in words
                                // instead of numbers, as "goldTint" and its like.
                                entry.set(std::string(cost) + "Tint", colourName(text->getTintColor()));
                            }
                    }
                    menu.set(names[0], std::move(entry));
                }
            }
            // Short flags such as "bubbleVisible", next to the full entries that some of these
            // nodes get further down.
            for (const char* name : {"bubble", "del_bubble", "start_panel", "tutor_panel", "active_building"})
                if (scene::CBaseNode* node = interface->findChild(core::NameId(name), 1))
                    hud.set(std::string(name) + "Visible", node->isVisible());
            if (scene::CBaseNode* bubble = interface->findChild(core::NameId("bubble"), 1))
                for (const char* name : {"1_text", "2_text", "3_text"})
                    if (auto* text = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)))
                    {
                        JsonValue entry = JsonValue::object();
                        entry.set("name", std::string("bubble/") + name);
                        entry.set("text", narrow(text->getText()));
                        entry.set("tint", colourName(text->getTintColor()));
                        hud.set(std::string("bubble_") + name, std::move(entry));
                    }
            if (scene::CBaseNode* arrow = interface->findChild(core::NameId("arrow_top"), 1))
            {
                JsonValue entry = JsonValue::object();
                entry.set("x", static_cast<double>(arrow->getPosition().x));
                entry.set("y", static_cast<double>(arrow->getPosition().y));
                entry.set("visible", arrow->isVisible());
                hud.set("arrow_top", std::move(entry));
            }
            // A tooltip bubble: where it stands, which parts show and what they say.
            for (const char* name : {"focus_bubble", "bubble", "del_bubble"})
            {
                scene::CBaseNode* bubble = interface->findChild(core::NameId(name), 1);
                // A missing bubble is skipped without an entry.
                if (!bubble)
                    continue;
                JsonValue entry = JsonValue::object();
                entry.set("visible", bubble->isVisible());
                entry.set("x", static_cast<double>(bubble->getPosition().x));
                entry.set("y", static_cast<double>(bubble->getPosition().y));
                entry.set("z", static_cast<double>(bubble->getPosition().z));
                entry.set("shown", visibleChildren(bubble));
                addTexts(entry, bubble);
                hud.set(name, std::move(entry));
            }
            if (scene::CBaseNode* panel = interface->findChild(core::NameId("active_panel"), 1))
                if (scene::CBaseNode* bubble = panel->findChild(core::NameId("bubble"), 1))
                {
                    // This bubble has the same name as the one directly below the HUD, so it is
                    // written under a key of its own, "build_bubble".
                    JsonValue entry = JsonValue::object();
                    entry.set("name", "active_panel/bubble");
                    entry.set("visible", bubble->isVisible());
                    entry.set("x", static_cast<double>(bubble->getPosition().x));
                    entry.set("y", static_cast<double>(bubble->getPosition().y));
                    entry.set("z", static_cast<double>(bubble->getPosition().z));
                    entry.set("shown", visibleChildren(bubble));
                    addTexts(entry, bubble);
                    hud.set("build_bubble", std::move(entry));
                }
            for (const char* name : {"timing_gold", "timing_silver", "timing_bronze", "timing_m1", "timing_m2"})
            {
                scene::CBaseNode* node = interface->findChild(core::NameId(name), 1);
                if (!node)
                    continue;
                JsonValue entry = JsonValue::object();
                entry.set("x", static_cast<double>(node->getPosition().x));
                entry.set("width", static_cast<double>(node->getBounds().x));
                entry.set("visible", node->isVisible());
                hud.set(name, std::move(entry));
            }
        }
    }

    // The level script: its step and timer, its dialog and hints, and the
    // HUD panels it shows.
    if (wants({"script"}))
    {
        JsonValue& script = root.set("script", JsonValue::object());
        // Without a script object its members are missing, but the panels below are still written,
        // since they belong to the HUD.
        if (QXTutorial* tutorial = level->getTutorial())
        {
            script.set("level", tutorial->getScriptLevel());
            script.set("step", tutorial->getStep());
            script.set("timer", tutorial->getStepTimer());
            script.set("dialog", tutorial->isDialogActive());
            script.set("dialogLine", tutorial->getDialogLine());
            script.set("partDialog", tutorial->isPartDialogActive());
            script.set("hints", tutorial->areHintsEnabled());
        }
        if (scene::CSceneNode* interface = level->getInterfaceScene())
            for (const char* name : {"tutorial", "tutorial_right", "tutorial_list", "arrow_tutorial", "artef_panel"})
            {
                scene::CBaseNode* panel = interface->findChild(core::NameId(name), 1);
                if (!panel)
                    continue;
                JsonValue entry = JsonValue::object();
                entry.set("visible", panel->isVisible());
                entry.set("x", static_cast<double>(panel->getPosition().x));
                entry.set("y", static_cast<double>(panel->getPosition().y));
                entry.set("z", static_cast<double>(panel->getPosition().z));
                if (scene::CBaseNode* people = panel->findChild(core::NameId("ppl"), 1))
                    entry.set("speaker", visibleChildren(people));
                // The panels are built in two ways, with the text inside a bubble or directly in
                // the panel. The bubble, when there is one, decides where the text is searched.
                scene::CBaseNode* bubble = panel->findChild(core::NameId("bubble"), 1);
                if (bubble)
                    entry.set("bubble", bubble->isVisible());
                if (auto* text = scene::nodeCast<scene::CTextNode>(
                        (bubble ? bubble : panel)->findChild(core::NameId("text"), 1)))
                    entry.set("text", narrow(text->getText()));
                entry.set("shown", visibleChildren(panel));
                script.set(name, std::move(entry));
            }
    }

    // The objectives panel's lines in HUD order ("task0" for finished ones)
    // and the end sequence.
    if (wants({"tasks"}))
    {
        JsonValue& tasks = root.set("tasks", JsonValue::list());
        if (scene::CSceneNode* interface = level->getInterfaceScene())
            for (u32 i = 0; i < interface->getChildCount(); ++i)
            {
                scene::CBaseNode* line = interface->getChild(i);
                const std::string name = nameOf(line);
                // The name must begin with "task" and go on with a digit: "task0" and "task12" are
                // taken, "task" and "tasks" are not. The size is tested before the fifth character
                // is read.
                if (name.rfind("task", 0) != 0 || name.size() < 5 || name[4] < '0' || name[4] > '9')
                    continue;
                JsonValue entry = JsonValue::object();
                entry.set("name", name);
                auto* text = scene::nodeCast<scene::CTextNode>(line);
                entry.set("text", text ? narrow(text->getText()) : std::string());
                entry.set("visible", line->isVisible());
                scene::CBaseNode* mark = line->findChild(core::NameId("m"), 1);
                // A line without a mark counts as not marked.
                entry.set("mark", mark && mark->isVisible());
                tasks.append(std::move(entry));
            }
    }
    if (wants({"end"}))
    {
        JsonValue& end = root.set("end", JsonValue::object());
        // Read straight from the level, so these members are there from the beginning and not just
        // once the end has started.
        end.set("mayEnd", level->isLevelMayEnd());
        end.set("started", level->isEndStarted());
        end.set("timer", level->getEndTimer());
        end.set("enemiesLeft", level->getEnemiesLeftAtEnd());
        end.set("enemiesBeaten", level->getEnemiesBeaten());
        end.set("finalPicturePending", level->isFinalPicturePending());
        end.set("resultsOpened", level->isResultsOpened());
        end.set("waited", level->getEndWaitMs());
        end.set("closingScene", level->isClosingScenePlaying());
        end.set("holdBound", level->getLongestEndHoldMs());
        if (scene::CSceneNode* interface = level->getInterfaceScene())
            for (const auto& [name, key] :
                 {std::pair{"salut", "salutVisible"}, std::pair{"start_panel", "startPanelVisible"}})
                if (scene::CBaseNode* node = interface->findChild(core::NameId(name), 1))
                    end.set(key, node->isVisible());
        // This text may lie at any depth of the HUD, hence the search through the whole subtree.
        if (scene::CSceneNode* interface = level->getInterfaceScene())
            if (auto* closing = scene::nodeCast<scene::CTextNode>(interface->findChild(core::NameId("50lvl"), -1)))
            {
                end.set("closingText", narrow(closing->getText()));
                end.set("closingVisible", closing->isVisible());
            }
    }
    // Every open scene of the scene manager, and the figures the results
    // scene was given.
    // Filled first and set after: a reference into the root would not
    // outlive the next member set on it.
    if (wants({"scenes", "results", "lostNotice"}))
    {
        JsonValue scenes = JsonValue::list();
        JsonValue results = JsonValue::object();
        std::string lostNotice;
        if (m_controller && m_controller->getSceneManager())
        {
            scene::CSceneManager* manager = m_controller->getSceneManager();
            for (u32 i = 0; i < manager->getChildCount(); ++i)
            {
                auto* open = scene::nodeCast<scene::CSceneNode>(manager->getChild(i));
                if (!open)
                    continue;
                // The names follow the manager's order, lowest scene first and the topmost last.
                scenes.append(nameOf(open));
                // The words of the notice that the level can no longer be won.
                if (nameOf(open) == "LevelLostScene")
                    if (scene::CBaseNode* root = open->findChild(core::NameId("Scene"), 1))
                        if (auto* text = scene::nodeCast<scene::CTextNode>(root->findChild(core::NameId("Question"), 1)))
                            lostNotice = narrow(text->getText());
                // The figures are filled in while a results scene is open; at other times
                // "results" is an empty object.
                if (auto* shown = scene::nodeCast<GLevelResultsScene>(open))
                {
                    results.set("completed", shown->isLevelCompleted());
                    results.set("playTime", static_cast<double>(shown->getPlayTime()));
                    results.set("levelIndex", shown->getLevelIndex());
                    results.set("medal", shown->getMedal());
                    results.set("resourcesCollected", shown->getResourcesCollected());
                    results.set("buildingsBuilt", shown->getBuildingsBuilt());
                    results.set("enemiesKilled", shown->getEnemiesKilled());
                    results.set("foodCollected", shown->getFoodCollected());
                    results.set("goldCollected", shown->getGoldCollected());
                    results.set("rescued", shown->getRescuedCount());
                    results.set("repaired", shown->getRepairedCount());
                }
            }
        }
        root.set("scenes", std::move(scenes));
        root.set("results", std::move(results));
        root.set("lostNotice", lostNotice);
    }

    if (wants({"levelEnded"}))
        root.set("levelEnded", level->isLevelEnded());
    if (wants({"levelLost"}))
        root.set("levelLost", level->isLevelLost());
    // What can still be had (-1: no bound) and what the open goals still
    // take, as the judge weighs them.
    for (const auto& [path, resource] : {std::pair{"foodObtainable", RK_FOOD}, std::pair{"goldObtainable", RK_GOLD},
                                         std::pair{"woodObtainable", RK_WOOD}})
        if (wants({path}))
        {
            // The marker for no bound is an unsigned number and is turned into -1 for the reader;
            // real amounts are written as they are.
            const u32 obtainable = level->getOutlook().stillObtainable(resource);
            root.set(path, obtainable == GLevelOutlook::kUnbounded ? -1.0 : static_cast<double>(obtainable));
        }
    for (const auto& [path, resource] :
         {std::pair{"foodNeeded", RK_FOOD}, std::pair{"goldNeeded", RK_GOLD}, std::pair{"woodNeeded", RK_WOOD}})
        if (wants({path}))
            root.set(path, static_cast<double>(level->getOutlook().stillNeeded(resource)));
    if (wants({"waitingForStart"}))
        root.set("waitingForStart", level->isWaitingForStart());
    if (wants({"medal"}))
        root.set("medal", level->getMedal());
    if (wants({"elapsed"}))
        root.set("elapsed", level->getElapsed());
    // The time played by ticks since start() was done, as opposed to "elapsed", which is the
    // level's own count.
    if (wants({"runnerTime"}))
        root.set("runnerTime", m_elapsed);
    // The cues and the navigations grow all through a play.
    if (wants({"cues", "navigations"}))
    {
        JsonValue& cues = root.set("cues", JsonValue::list());
        // Both lists are copied in full on each request, with the oldest entry first.
        for (const std::string& cue : m_cues)
            cues.append(cue);
        JsonValue& navigations = root.set("navigations", JsonValue::list());
        for (const std::string& navigation : m_navigations)
            navigations.append(navigation);
    }
    if (wants({"cursor"}))
    {
        JsonValue& cursor = root.set("cursor", JsonValue::object());
        cursor.set("kind", level->getCursorKind());
        cursor.set("custom", level->hasCustomCursors());
        JsonValue& images = cursor.set("images", JsonValue::list());
        // One flag for each of the six cursor kinds, in the order of their numbers: whether the
        // level has an image for it.
        for (s32 kind = 0; kind < 6; ++kind)
            images.append(level->getCursorImage(kind) != nullptr);
    }
    return root;
}

// Adds the enemies, the warriors, the main altar and the work speed to the root. dumpPart() calls
// it when one of its keys is wanted, so a key added here must be named there too.
void CLevelRunner::dumpUnits(JsonValue& root, const std::string& only, size_t index) const
{
    GGamePlayScene* level = m_scene.get();
    auto wants = [&only](std::initializer_list<const char*> keys) { return dumpWants(only, keys); };
    auto sign = [](const scene::CControlNode* unit, const char* part) {
        // The sign is looked for in the unit's template first and then directly on the unit; a
        // unit without it counts as not showing it.
        const scene::CControlNode* root = unit->getTemplateRoot();
        const scene::CBaseNode* node = root ? root->findChild(core::NameId(part), 1) : nullptr;
        if (!node)
            node = unit->findChild(core::NameId(part), 1);
        return node && node->isVisible();
    };
    // The lists of units only for a path into them (the counts are read far
    // more often).
    const core::array<GEnemyNode*> noEnemies;
    const core::array<GWarriorNode*> noWarriors;
    // The controller is fetched just for its own keys, so a question about warriors skips this
    // block as if the level had no enemies.
    GEnemyController* enemyController =
        wants({"enemyCount", "enemySpawnCountdown", "enemies"}) ? level->getEnemyController() : nullptr;
    if (GEnemyController* controller = enemyController)
    {
        if (wants({"enemyCount"}))
            root.set("enemyCount", controller->getEnemyCount());
        if (wants({"enemySpawnCountdown"}))
            root.set("enemySpawnCountdown", controller->getSpawnCountdown());
        // The list is set even for a question about the count, and is then empty; it says nothing
        // about how many enemies there are.
        JsonValue& enemies = root.set("enemies", JsonValue::list());
        for (GEnemyNode* enemy : wants({"enemies"}) ? controller->getEnemies() : noEnemies)
        {
            if (!wantsEntry(enemies, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(enemy));
            entry.set("kind", std::string(enemy->getKindName().c_str()));
            entry.set("template", templateOf(enemy));
            entry.set("state", enemy->getState());
            entry.set("health", enemy->getHealth());
            entry.set("maxHealth", enemy->getMaxHealth());
            entry.set("damage", enemy->getDamage());
            entry.set("super", enemy->isSuper());
            entry.set("spawnPoint", enemy->getSpawnIndex());
            entry.set("from", enemy->getFromPoint());
            entry.set("to", enemy->getToPoint());
            entry.set("targetCode", enemy->getTargetCode());
            entry.set("target", nameOf(enemy->getTargetField()));
            entry.set("holdsField", enemy->holdsField());
            entry.set("prefix", std::string(enemy->getAnimationPrefix().c_str()));
            entry.set("direction", std::string(enemy->getDirectionName().c_str()));
            entry.set("speed", static_cast<double>(enemy->getSpeed()));
            entry.set("frozen", enemy->isFrozen());
            entry.set("atTargetTimer", enemy->getAtTargetTimer());
            entry.set("walking", enemy->isWalking());
            entry.set("timing", sign(enemy, "timing"));
            entry.set("g1", sign(enemy, "g1"));
            // As with the castle's walkers, position and path offset together give the place on
            // the map.
            entry.set("x", static_cast<double>(enemy->getPosition().x + enemy->getPathOffset().x));
            entry.set("y", static_cast<double>(enemy->getPosition().y + enemy->getPathOffset().y));
            entry.set("hidden", enemy->getTintColor().getAlpha() != 255);
            entry.set("zone", enemy->getZoneId());
            enemies.append(std::move(entry));
        }
    }
    GWarriorController* warriorController =
        wants({"warriorCount", "enemiesKilled", "golemsKilled", "warriors"}) ? level->getWarriorController() : nullptr;
    if (GWarriorController* controller = warriorController)
    {
        if (wants({"warriorCount"}))
            root.set("warriorCount", controller->getWarriorCount());
        if (wants({"enemiesKilled"}))
            root.set("enemiesKilled", controller->getEnemiesKilled());
        if (wants({"golemsKilled"}))
            root.set("golemsKilled", controller->getGolemsKilled());
        JsonValue& warriors = root.set("warriors", JsonValue::list());
        for (GWarriorNode* warrior : wants({"warriors"}) ? controller->getWarriors() : noWarriors)
        {
            if (!wantsEntry(warriors, index))
                continue;
            JsonValue entry = JsonValue::object();
            entry.set("name", nameOf(warrior));
            entry.set("template", templateOf(warrior));
            entry.set("state", warrior->getState());
            entry.set("health", warrior->getHealth());
            entry.set("maxHealth", warrior->getMaxHealth());
            entry.set("engaged", warrior->isEngaged());
            entry.set("quickHeal", warrior->isQuickHeal());
            entry.set("enemy", nameOf(warrior->getEnemy()));
            entry.set("visible", warrior->isVisible());
            entry.set("prefix", std::string(warrior->getAnimationPrefix().c_str()));
            entry.set("speed", static_cast<double>(warrior->getSpeed()));
            entry.set("to", warrior->getTargetId());
            entry.set("healthSign", sign(warrior, "health"));
            entry.set("timing", sign(warrior, "timing"));
            // The width of the health bar as it is drawn, or -1 when the warrior has no bar, which
            // keeps it apart from a bar of width 0.
            entry.set("bar", warrior->getBarSprite() ? static_cast<double>(warrior->getBarSprite()->getBounds().x) : -1.0);
            entry.set("x", static_cast<double>(warrior->getPosition().x + warrior->getPathOffset().x));
            entry.set("y", static_cast<double>(warrior->getPosition().y + warrior->getPathOffset().y));
            entry.set("hidden", warrior->getTintColor().getAlpha() != 255);
            entry.set("zone", warrior->getZoneId());
            warriors.append(std::move(entry));
        }
    }
    GMainAltarNode* mainAltar = wants({"mainAltar"}) ? level->getMainAltar() : nullptr;
    // Without an altar the key is missing from the dump, so a lookup into it fails instead of
    // reading false.
    if (GMainAltarNode* altar = mainAltar)
    {
        JsonValue& entry = root.set("mainAltar", JsonValue::object());
        entry.set("broken", altar->isBroken());
        // This array and the three after it are read with one index and must keep the same order:
        // speed, grow, attack.
        const std::pair<const char*, scene::CButtonNode*> buttons[] = {{"speed", altar->getSpeedButton()},
                                                                       {"grow", altar->getGrowButton()},
                                                                       {"attack", altar->getAttackButton()}};
        const bool available[] = {altar->isSpeedAvailable(), altar->isGrowAvailable(), altar->isAttackAvailable()};
        const bool active[] = {altar->isSpeedActive(), altar->isGrowActive(), altar->isAttackActive()};
        const s32 remaining[] = {altar->getSpeedRemaining(), altar->getGrowRemaining(), altar->getAttackRemaining()};
        for (int i = 0; i < 3; ++i)
        {
            JsonValue spell = JsonValue::object();
            spell.set("available", available[i]);
            spell.set("active", active[i]);
            spell.set("remaining", remaining[i]);
            // A missing button is told apart from a hidden one: "button" says whether it exists,
            // and "shown" and "enabled" are false when it does not.
            spell.set("button", buttons[i].second != nullptr);
            spell.set("shown", buttons[i].second && buttons[i].second->isVisible());
            spell.set("enabled", buttons[i].second && buttons[i].second->isEnabled());
            entry.set(buttons[i].first, std::move(spell));
        }
    }
    if (GGraphMov* graph = wants({"workSpeedFactor"}) ? level->getLevelGraph() : nullptr)
        root.set("workSpeedFactor", graph->workSpeedFactor);
}

// Lists what the level's files lack, one line each, as file and name. An empty list with an empty
// error means that nothing was missed; with an error set the check was not made, and the list says
// nothing.
std::vector<std::string> checkLevel(const SRunnerOptions& options, std::string& error)
{
    std::vector<std::string> missing;
    // No clock is given, so the engine runs on the machine's. Nothing is played here, so the time
    // does not matter.
    auto controller = startEngine(options, nullptr, error);
    if (!controller || !error.empty())
    {
        // A controller can come back along with an error, and the instance must be cleared then
        // too, or no level could be started afterwards in this process.
        if (controller)
        {
            controller = nullptr;
            GGameController::setInstance(nullptr);
        }
        return missing;
    }
    // The level is read as its start reads it.
    for (const char16_t* name : kLevelAtlasCollections)
        keepLevelAtlasCollection(*controller, name);
    loadLevelTemplates(*controller, kLevelTemplates);
    const std::string file = levelFileOf(options);
    content::CContentManager* contents = controller->getContentManager();
    const auto loaded =
        core::adopt(contents->getContent(content::CT_SCENE_NODE, core::stringw(core::stringc(file.c_str())), false));
    // A plain pointer into the loaded content; the reference above keeps it alive to the end of
    // the function. Content that is missing or is no node gives null alike.
    auto* level = dynamic_cast<scene::CBaseNode*>(loaded.get());
    if (!level)
    {
        missing.push_back(file + ": the file (or its root node)");
    }
    else
    {
        if (!scene::nodeCast<GGamePlayScene>(level))
            missing.push_back(file + ": root of class GGamePlayScene");
        // A missing "Scene" is reported once. The tests below then stay silent, as the groups
        // could not be found without it.
        scene::CBaseNode* root = level->findChild(core::NameId("Scene"), 1);
        if (!root)
            missing.push_back(file + ": Scene");
        for (const char* group : kLevelGroups)
            if (root && !root->findChild(core::NameId(group), 1))
                missing.push_back(file + ": Scene/" + group);
        scene::CBaseNode* castle = root ? root->findChild(core::NameId("castle"), 1) : nullptr;
        // A castle group that is missing has been reported by the loop above; this adds the case
        // of a group that is there but has nothing in it.
        if (castle && castle->getChildCount() == 0)
            missing.push_back(file + ": Scene/castle/<the castle>");
    }

    // The graph goes by the level's number, "scenes/Level3Graph.xml" for level 3, also when the
    // scene file was named in the options. Its existence is tested, not its content.
    const std::string graph = "scenes/Level" + std::to_string(options.level) + "Graph.xml";
    if (!getDevice()->getFileSystem()->exists(core::stringw(core::stringc(graph.c_str()))))
        missing.push_back(graph + ": the file");

    const std::string hudFile = "scenes/Interface.kscn";
    const auto hudLoaded =
        core::adopt(contents->getContent(content::CT_SCENE_NODE, core::stringw(core::stringc(hudFile.c_str())), false));
    auto* hud = dynamic_cast<scene::CBaseNode*>(hudLoaded.get());
    if (!hud)
        missing.push_back(hudFile + ": the file");
    // If the HUD's file itself could not be loaded, that one line is enough and the names in it
    // are not listed.
    for (const char* name : kHudNodes)
        if (hud && !hud->findChild(core::NameId(name), 1))
            missing.push_back(hudFile + ": " + name);
    // The engine is given back as it was found, so a check can be followed by a start or by
    // another check.
    controller = nullptr;
    GGameController::setInstance(nullptr);
    return missing;
}
} // namespace game::runner
