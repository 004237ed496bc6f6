/*
 * Carries one level from loading to play: it binds the level's nodes, keeps the stock, the clock
 * and the medal bar, and steers the HUD. The first arrival reported by the scene-transition event
 * runs setUpLevel(), which loads the graph and the HUD, moves the level's nodes to the level root
 * and enters them in lists. From then on update() drives those lists frame by frame, behind gates
 * for the start card, tutorial dialogs and the level's end. m_graph holds the time limits and
 * build-button flags, m_configuration the prices, and HUD parts are looked up by name through
 * hudChild(). Gains, spends and refunds go through the stock methods, which keep counters and
 * build menus in step.
 */
#include "game/gameplay/GamePlayScene.h"

#include <algorithm>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"
#include "engine/core/Cursor.h"
#include "engine/core/EventNode.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/VideoDriver.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GameConfiguration.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelOutlook.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/MineNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "game/shell/ShellSupport.h"
#include "game/shell/IntroScene.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/SoundGroups.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/TowerNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
// A cursor picture with its hot spot, the pixel of the picture that does the pointing. setCursor()
// hands both over together, so a new picture needs its own hot spot: the attack cursor points at
// 4, 20, the others at 2, 2.
struct SCursorImage
{
    const c16* file;
    s32 hotSpotX;
    s32 hotSpotY;
};

// By cursor kind.
const SCursorImage kCursorImages[6] = {
    {u"images/cursor.png", 2, 2},       {u"images/cursor_take.png", 2, 2},   {u"images/cursor_hit.png", 2, 2},
    {u"images/cursor_build.png", 2, 2}, {u"images/cursor_attack.png", 4, 20}, {u"images/cursor_heal.png", 2, 2},
};
// The order in which the set-up loads them.
const s32 kCursorLoadOrder[6] = {CK_TAKE, CK_NORMAL, CK_HIT, CK_BUILD, CK_ATTACK, CK_HEAL};

// Callers test the result for null before they use it; keep that up in new code.
GGameController* controller()
{
    return GGameController::getInstance();
}

// Gives null when the node is not a T, and the binding code relies on that to tell a wrong class
// from a right one.
template <class T>
T* asNode(scene::CBaseNode* node)
{
    return scene::nodeCast<T>(node);
}

// Creates the map-object class of a template name, as a cast of the node.
using ObjectCast = GObjectNode* (*)(scene::CBaseNode*);
// Each instantiation is a plain function whose address fits ObjectCast, which lets the table below
// hold a class as data. It only casts: the node already exists, made when the level was loaded.
template <class T>
GObjectNode* castObject(scene::CBaseNode* node)
{
    return scene::nodeCast<T>(node);
}

// Ties a control's template name to the class its node must have.
struct SObjectBinding
{
    const char* templateName;
    ObjectCast cast;
};

// Several names may share a class, as "swamp" and "big_tree" do. bindObjects() takes the first
// entry whose name matches and passes over a control whose template is not listed without a log
// line, so a new map object stays unbound until it has an entry here.
const SObjectBinding kObjectBindings[] = {
    {"swamp", castObject<GObjectSwampNode>},
    {"big_tree", castObject<GObjectSwampNode>},
    {"tree_bridge", castObject<GObjectTreeBridgeNode>},
    {"tree_bridge2", castObject<GObjectBridgeNode>},
    {"bridge3", castObject<GObjectBridgeNode>},
    {"bridge3_v", castObject<GObjectBridgeNode>},
    {"bridge4_1", castObject<GObjectBridgeNode>},
    {"bridge4_2", castObject<GObjectBridgeNode>},
    {"bridge5", castObject<GObjectBridgeNode>},
    {"bridge7_2", castObject<GObjectBridgeNode>},
    {"bridge7_3", castObject<GObjectBridgeNode>},
    {"bridge7_4", castObject<GObjectBridgeNode>},
    {"bridge2s_1", castObject<GObjectBridgeNode>},
    {"bridge2s_2", castObject<GObjectBridgeNode>},
    {"bridge2s_3", castObject<GObjectBridgeNode>},
    {"broken_button1", castObject<GObjectBridgeNode>},
    {"broken_button2", castObject<GObjectBridgeNode>},
    {"ent_boss", castObject<GObjectEntBossNode>},
    {"well", castObject<GObjectWellNode>},
    {"ice", castObject<GObjectIceNode>},
    {"fly_button", castObject<GObjectFlyButtonNode>},
    {"aborigenController", castObject<GObjectAborigenNode>},
    {"lockWorkerController", castObject<GObjectLockedWorkerNode>},
    {"dam", castObject<GObjectDamNode>},
    {"dam_cave", castObject<GObjectDamNode>},
    {"barrier1", castObject<GObjectDamNode>},
    {"barrier2", castObject<GObjectDamNode>},
    {"dam_tree", castObject<GObjectDamTreeNode>},
    {"egg", castObject<GObjectEggNode>},
    {"aerostat", castObject<GObjectAerostatNode>},
    {"water_bridge", castObject<GObjectWaterBridgeNode>},
    {"water_bridge1", castObject<GObjectWaterBridgeNode>},
    {"stone_bridge", castObject<GObjectStoneBridgeNode>},
    {"stone_bridge1", castObject<GObjectStoneBridgeNode>},
    {"stone_gates", castObject<GObjectStoneGatesNode>},
    // A lift's winch, which its level turns with its own states.
    {"winch", castObject<GObjectStoneGatesNode>},
    {"stone_button", castObject<GObjectStoneButtonNode>},
    {"lair", castObject<GObjectLairNode>},
    {"lair_yeti", castObject<GObjectLairNode>},
    {"lair_ent", castObject<GObjectLairNode>},
    {"lair_golem", castObject<GObjectLairNode>},
    {"lair_birdman", castObject<GObjectLairNode>},
    {"statue", castObject<GObjectStatueNode>},
    {"crystal", castObject<GObjectCrystalNode>},
    {"wood_gates", castObject<GObjectWoodGatesNode>},
    {"stone_block", castObject<GObjectStoneBlockNode>},
    {"bridge7_1", castObject<GObjectBigBridgeNode>},
    {"smog", castObject<GObjectSmogNode>},
    {"box", castObject<GObjectBoxNode>},
    {"box1", castObject<GObjectBoxNode>},
    {"teleport", castObject<GObjectTeleportNode>},
    {"teleport_break", castObject<GObjectTeleportNode>},
    {"ogre_boss", castObject<GObjectOgreBossNode>},
    {"dragon", castObject<GObjectDragonNode>},
};

// For a child "f1" of the group "fields" the line ends in "fields/f1 is not a GFieldNode". The
// caller leaves the node where it is, so it stays out of the scene's lists.
void logWrongClass(const char* group, scene::CBaseNode* node, const char* expected)
{
    core::stringc line("Level node of the wrong class skipped: ");
    line += group;
    line += "/";
    line += node->getName().getText();
    line += " is not a ";
    line += expected;
    logLine(line, LOG_ERROR);
}

// Hands every child of a level group that is a T to `take`, last child
// first (taking one may move it out of the group); a child of another class
// is logged and skipped.
template <class T, class Take>
void forEachOfClass(scene::CBaseNode* group, const char* groupName, const char* className, Take take)
{
    // Counting down keeps the indexes still to come valid when `take` moves a child away. Counting
    // up would skip nodes: once child 0 of three has left, the old child 1 sits at index 0 while
    // the loop goes on to 1.
    for (u32 i = group->getChildCount(); i > 0; --i)
    {
        scene::CBaseNode* child = group->getChild(i - 1);
        if (T* node = asNode<T>(child))
            take(node);
        else
            logWrongClass(groupName, child, className);
    }
}
} // namespace

KETRA_EVENT_MAP_BEGIN(GGamePlayScene, GBaseScene)
KETRA_EVENT_HANDLER(EV_NODE_SCENE_TRANSITION_NOTIFY, &ThisClass::OnEventSceneNotifyNavigatePreview)
KETRA_EVENT_MAP_END()

GGamePlayScene::GGamePlayScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                               scene::CSceneManager* sceneManager, bool)
    : GBaseScene(ref, parent, sceneManager)
{
    CKetraDevice* device = getDevice();
    GGameController* game = controller();
    if (game && game->getSecondSceneManager() && device && device->getVideoDriver())
    {
        // Turns the screen's left and right edges into layout coordinates by undoing the manager's
        // scale and offset. With an offset of 100, a scale of 2 and a screen 1024 wide, the range
        // is -50 to 462. A scale of 0 counts as 1 so that the division holds.
        const scene::CSceneManager* layout = game->getSecondSceneManager();
        const f32 scaleX = layout->getScale().x != 0 ? layout->getScale().x : 1.0f;
        const f32 screenWidth = static_cast<f32>(device->getVideoDriver()->getScreenSize().width);
        m_visibleLeft = -layout->getPosition().x / scaleX;
        m_visibleRight = (screenWidth - layout->getPosition().x) / scaleX;
    }
    m_configuration = core::adopt(new GGameConfiguration());
    m_configuration->loadFromFile(device ? device->getFileSystem() : nullptr);
}

GGamePlayScene::~GGamePlayScene()
{
    // Everything the scene owns is let go here, in this order, so that the
    // children released further down see empty slots.
    while (!m_clouds.empty())
        m_clouds.erase(m_clouds.size() - 1); // the newest first
    logLine("------ GAME PLAY SCENE DESTRUCTOR", LOG_INFO);

    for (core::ref_ptr<video::CImageBuffer>& image : m_cursorImages)
        image = nullptr;
    m_configuration = nullptr;
    m_graph = nullptr;
    // A script is taken off its parent before its slot is cleared; clearing the slot alone would
    // leave it in the tree for as long as the parent holds it.
    for (core::ref_ptr<QXTutorial>* script : {&m_tutorial, &m_preparedTutorial})
        if (*script)
        {
            (*script)->removeFromParent();
            *script = nullptr;
        }
    m_castle = nullptr;
    m_warriorController = nullptr;
    m_enemyController = nullptr;

    if (GGameController* game = controller())
    {
        // The second scene manager belongs to the controller and outlives this scene, so its
        // children have to be removed here by hand.
        if (scene::CSceneManager* second = game->getSecondSceneManager())
        {
            second->removeAllChildren();
            logLine(core::stringc("manager childs count") + core::stringc(second->getChildCount()), LOG_INFO);
        }
    }
    if (m_hud)
    {
        logLine(core::stringc(m_hud->getChildCount()), LOG_INFO);
        m_hud->removeAllChildren();
        m_hud = nullptr;
    }
    core::stringc last("------ END DESTRUCTOR ");
    // Logs the index, which is one less than the number getLevelNumber() gives.
    last += core::stringc(controller() ? controller()->getLevelIndex() : 0);
    logLine(last, LOG_INFO);
}

scene::CBaseNode* GGamePlayScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GGamePlayScene::onLoaded()
{
    logLine("------ GAME PLAY SCENE POST", LOG_INFO);
}

// The controller counts levels from 0, while graph files, music and the level text go by numbers
// from 1. Without a controller the answer is 1.
s32 GGamePlayScene::getLevelNumber() const
{
    return (controller() ? controller()->getLevelIndex() : 0) + 1;
}

// Gives null both when the HUD was not loaded and when it has no such child, so callers need a
// single test. The search is made anew on each call and nothing is cached.
scene::CBaseNode* GGamePlayScene::hudChild(const char* name) const
{
    return m_hud ? m_hud->findChild(core::NameId(name), 1) : nullptr;
}

scene::CBaseNode* GGamePlayScene::getFocusBubble() const
{
    return hudChild("focus_bubble");
}

scene::CBaseNode* GGamePlayScene::getActiveBuildingMarker() const
{
    return hudChild("active_building");
}

// Null for a kind outside 0 to 5, and also for a kind whose picture has not been loaded.
video::CImageBuffer* GGamePlayScene::getCursorImage(s32 kind) const
{
    return kind >= 0 && kind < 6 ? m_cursorImages[kind].get() : nullptr;
}

// The flag is set on the active profile first and saved afterwards, so a failed save still leaves
// it set in the profile object. Without an active player nothing is kept beyond a warning in the
// log.
void GGamePlayScene::saveAchievement(const char* flag)
{
    CKetraDevice* device = getDevice();
    CProfileManager* profiles = device ? device->getProfileManager() : nullptr;
    CProfile* profile = profiles ? profiles->getActiveProfile() : nullptr;
    if (!profile)
    {
        logLine(core::stringc("no active player to keep the achievement ") + flag, LOG_WARNING);
        return;
    }
    profile->setBool(core::stringc(flag), true);
    saveActivePlayer(profiles, profile, flag);
}

// Silent when the save succeeds. Otherwise the player is told by one route: a notice over this
// scene if it is the current one and the notice opens, else through the controller. `what` appears
// only in the log.
void GGamePlayScene::saveActivePlayer(CProfileManager* profiles, CProfile* profile, const char* what)
{
    const notices::ESaveOutcome outcome = notices::saveProfile(profiles, profile);
    if (outcome == notices::ESaveOutcome::SAVED)
        return;
    logLine(core::stringc("the player's profile could not be saved after ") + what, LOG_ERROR);
    // Told over the level when it is the scene on top, else over the next
    // menu scene that comes to the front.
    const core::stringw text =
        notices::saveOutcomeText(outcome, "Results_SaveFailed", "Results_KeptForThisRun", profiles);
    scene::CSceneManager* manager = getSceneManager();
    if (manager && manager->getCurrentScene() == this && shell::openNotice(this, text))
        return;
    if (GGameController* game = controller())
        game->tell(text);
}

// Reads the active player's setting, or the defaults when no player is active. With neither, the
// answer is false, and the callers, which store its opposite in m_customCursors, then use the
// game's own cursors.
bool GGamePlayScene::readWindowsCursorSetting() const
{
    CKetraDevice* device = getDevice();
    CProfileManager* profiles = device ? device->getProfileManager() : nullptr;
    CProfile* profile = profiles ? profiles->getActiveProfile() : nullptr;
    if (!profile && profiles)
        profile = profiles->getPlayerDefaults();
    return profile && profile->getBool("WindowsCursor");
}

// Handles both ends of a transition, since the event names the scene that arrives and the one that
// leaves. Set-up is tied to the first arrival and comes before the sounds and settings, so these
// already find the level bound. A later return, from a menu for example, only resumes.
bool GGamePlayScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    logLine("<------------->OnEventSceneNotifyNavigatePreview ", LOG_INFO);
    if (!event)
        return true;
    if (event->arriving == this && m_setUpPending)
        setUpLevel();

    audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr;
    if (event->arriving == this)
    {
        if (sounds)
        {
            sounds->setGroupPaused(false, SOUND_GROUP_INTERFACE);
            sounds->setGroupPaused(false, SOUND_GROUP_WORLD);
            sounds->setGroupPaused(false, SOUND_GROUP_AMBIENCE);
        }
        // Read again on each arrival, because the setting may have changed while another scene was
        // in front.
        m_customCursors = !readWindowsCursorSetting();
        applyHintsSetting();
    }
    if (event->leaving == this)
    {
        // The level's tooltips go at once, before the hovers' ends reach
        // them: a scene opened from the level's own step is drawn from the
        // next picture on.
        hideFocusBubble();
        if (scene::CBaseNode* panel = hudChild("active_panel"))
            if (scene::CBaseNode* buildBubble = panel->findChild(core::NameId("bubble"), 1))
                buildBubble->setVisible(false);
        // The interface group is left running, so the scene that takes over can still sound its
        // buttons; the arrival branch resumes all three groups.
        if (sounds)
        {
            sounds->setGroupPaused(true, SOUND_GROUP_WORLD);
            sounds->setGroupPaused(true, SOUND_GROUP_AMBIENCE);
        }
        // Puts the normal cursor back, so that a build or attack cursor is not carried into the
        // next scene.
        setCursor(CK_NORMAL);
    }
    return true;
}

// `required` decides only whether a missing group is logged. The result is null either way, and
// also before m_levelRoot is set, so callers test it in both cases.
scene::CBaseNode* GGamePlayScene::levelGroup(const char* name, bool required) const
{
    scene::CBaseNode* group = m_levelRoot ? m_levelRoot->findChild(core::NameId(name), 1) : nullptr;
    if (!group && required)
        logLine(core::stringc("Level has no group \"") + name + "\"; treated as empty", LOG_ERROR);
    return group;
}

// init() runs while the node still hangs in its level group; the move to the level root follows.
// The move takes the node out of the group being walked, which is why the binding loops run from
// the last child to the first.
void GGamePlayScene::initAndMoveToLevelRoot(GBuildingNode* node)
{
    node->init(this);
    node->setParent(m_levelRoot);
}

// The order of the steps matters. The graph is loaded first because the clock and the medal bar
// take their times from it, the HUD comes before whatever looks up its children, and the castle
// comes before the warriors it counts. Without a "Scene" root the set-up ends early, and the lists
// stay empty and the node pointers unset.
void GGamePlayScene::setUpLevel()
{
    m_customCursors = !readWindowsCursorSetting();
    // Cleared before the work starts, so that a set-up which returns early is not tried again on
    // the next arrival.
    m_setUpPending = false;

    CKetraDevice* device = getDevice();
    GGameController* game = controller();
    scene::CBaseNode* sceneChild = findChild(core::NameId("Scene"), 1);
    scene::CBaseNode* positions = sceneChild ? sceneChild->findChild(core::NameId("positions"), 1) : nullptr;
    if (positions)
        positions->setVisible(false);
    if (scene::CBaseNode* artefact = sceneChild ? sceneChild->findChild(core::NameId("artefact"), 1) : nullptr)
        artefact->setVisible(false);

    // Made even for a level that will be stopped, since the code further down reads the graph's
    // times without testing the pointer.
    m_graph = core::adopt(new GGraphMov());
    m_graph->buildPointsFromScene(positions);
    io::IFileSystem* files = device ? device->getFileSystem() : nullptr;
    const core::stringw graphFile = GGraphMov::fileNameOf(getLevelNumber());
    // A level without its graph, or with a graph read in part, would play
    // another level (no paths, or other paths and stock): the level is left
    // for the map, which says why.
    if (!files || !files->exists(graphFile))
        m_graphProblem = core::stringw(u"Level graph not found, the level is stopped: ") + graphFile;
    else if (const core::stringw damage = GGraphMov::findFileDamage(files, getLevelNumber()); !damage.empty())
        m_graphProblem = core::stringw(u"Level graph is damaged (") + damage + u"), the level is stopped: " + graphFile;
    if (!m_graphProblem.empty())
    {
        logLine(m_graphProblem, LOG_ERROR);
        if (game)
            game->tell(shell::dictionaryText("LevelFileDamaged_Text", graphFile));
        // Only marks the departure. update() opens the map on its next call, outside the
        // transition event that is still being handled here, and the rest of the set-up goes on
        // meanwhile.
        m_leaveForMap = true;
    }
    if (!m_leaveForMap)
        m_graph->loadFromFile(files, getLevelNumber());
    // Both are in milliseconds, as update() subtracts its elapsed time from m_remaining.
    // m_levelTime keeps the full span, against which the medal bar is scaled.
    m_levelTime = m_remaining = static_cast<f32>(m_graph->bronzeTiming);

    m_levelRoot = scene::nodeCast<scene::CSceneNode>(sceneChild);
    logLine("->OnEventSceneNotifyNavigatePreview ", LOG_INFO);
    if (!m_levelRoot)
    {
        logLine("Level scene has no \"Scene\" root; nothing is set up", LOG_ERROR);
        return;
    }

    if (game && game->getContentManager())
    {
        m_hud = game->getContentManager()->loadContent<scene::CSceneNode>(core::stringw(u"scenes/Interface.kscn"), false);
    }
    if (m_hud)
    {
        m_hud->setParent(m_levelRoot);
        // The level scene was attached before its HUD joined it, and a scene
        // file is read with no scene manager: the HUD's controls fill their
        // templates now, from the collection of the scene they joined.
        auto attached = core::adopt(new CEventNodeSceneAttached(m_hud->getSceneManager()));
        // The event is sent down the HUD's tree only when the HUD node's own handler returns
        // false.
        if (!m_hud->onEvent(attached.get()))
            m_hud->routeEventDown(ERM_SELF_DOWN, attached.get());
        // Read once, before the first fitting. update() hands this stored layout to
        // fitFocusBubble() on the frames where the bubble is visible.
        m_focusBubbleLayout = readFocusBubbleLayout(hudChild("focus_bubble"));
    }
    else
        logLine("Level HUD \"scenes/Interface.kscn\" could not be loaded", LOG_ERROR);

    if (scene::CBaseNode* buildings = levelGroup("buildings", true))
        bindBuildings(buildings);

    // Fields, pickups and altars: each child of the group that is of the
    // group's class is set up, moved to the level root and listed.
    const auto bindGroup = [this]<class T>(const char* name, bool required, const char* className,
                                           core::array<T*>& list) {
        // T follows from the list passed in: m_fields makes it GFieldNode. className serves only
        // the log and has to be kept in step by hand.
        if (scene::CBaseNode* group = levelGroup(name, required))
            forEachOfClass<T>(group, name, className, [this, &list](T* node) {
                initAndMoveToLevelRoot(node);
                list.push_back(node);
            });
    };

    bindGroup("fields", true, "GFieldNode", m_fields);

    if (scene::CBaseNode* castleGroup = levelGroup("castle", true))
    {
        // Only the first child counts as the castle. If it has the wrong class or the group is
        // empty, m_castle stays null and the level goes on, so code that uses the castle tests it
        // first.
        scene::CBaseNode* first = castleGroup->getChildCount() ? castleGroup->getChild(0) : nullptr;
        m_castle = asNode<GObjectCastleNode>(first);
        if (m_castle)
            initAndMoveToLevelRoot(m_castle);
        else if (first)
            logWrongClass("castle", first, "GObjectCastleNode");
        else
            logLine("Level group \"castle\" is empty", LOG_ERROR);
    }

    if (scene::CBaseNode* objects = levelGroup("objects", true))
        bindObjects(objects);

    bindGroup("resource", false, "GResourceNode", m_pickups);

    // Unlike the groups above, this node is itself the controller, so the node is cast and moved
    // rather than its children.
    if (scene::CBaseNode* warriors = levelGroup("warriorController", false))
    {
        m_warriorController = asNode<GWarriorController>(warriors);
        if (m_warriorController)
        {
            initAndMoveToLevelRoot(m_warriorController);
            // Needs m_castle, so the castle has to be bound before this block.
            if (m_castle)
                m_castle->incrementWarriorsShown();
        }
        else
            logWrongClass("Scene", warriors, "GWarriorController");
    }

    // Again the node found is the controller itself. Neither controller is required, so a level
    // without one logs nothing, and update() passes over the null pointer.
    if (scene::CBaseNode* enemies = levelGroup("enemyController", false))
    {
        m_enemyController = asNode<GEnemyController>(enemies);
        if (m_enemyController)
            initAndMoveToLevelRoot(m_enemyController);
        else
            logWrongClass("Scene", enemies, "GEnemyController");
    }

    bindGroup("altars", true, "GWeatherTowerNode", m_altars);

    setUpMedalBar();
    playLevelMusic();

    if (scene::CTextNode* levelText = asNode<scene::CTextNode>(hudChild("level_text")))
    {
        if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
            levelText->setText(dictionary->formatText(core::stringc("Level"), core::stringw(getLevelNumber())));
    }
    loadCursorImages();

    setupLevelHud();
    prepareTutorial();

    if (game)
        game->releaseKeptAtlasCollections();
}

// Picks the class to expect from the control's template name, then checks that the node really has
// it. A node that is no control, or whose template is not named here, is passed over quietly; a
// known template on a node of another class is logged.
void GGamePlayScene::bindBuildings(scene::CBaseNode* group)
{
    const core::NameId farm("farm"), lumbercamp("lumbercamp"), mine("mine"), buildPlace("build_place"),
        sunTower("sun_tower"), windTower("wind_tower"), altarMain("altar_main");
    for (u32 i = group->getChildCount(); i > 0; --i)
    {
        scene::CBaseNode* child = group->getChild(i - 1);
        scene::CControlNode* control = asNode<scene::CControlNode>(child);
        if (!control)
            continue;
        const core::NameId name = control->getTemplateName();
        GBuildingNode* building = nullptr;
        bool levelZero = false;
        if (name == farm)
        {
            building = asNode<GFarmNode>(child);
            levelZero = true;
        }
        else if (name == lumbercamp)
        {
            building = asNode<GLumberCampNode>(child);
            levelZero = true;
        }
        else if (name == mine)
            building = asNode<GMineNode>(child);
        else if (name == buildPlace)
            building = asNode<GBuildingNode>(child);
        else if (name == sunTower || name == windTower)
            building = asNode<GTowerNode>(child);
        else if (name == altarMain)
        {
            // Null when the node has the wrong class. `building` is then null too and the loop
            // moves on, so the later comparison with m_mainAltar never matches on two null
            // pointers.
            m_mainAltar = asNode<GMainAltarNode>(child);
            building = m_mainAltar;
        }
        else
            continue;
        if (!building)
        {
            logWrongClass("buildings", child, "building of its template");
            continue;
        }
        initAndMoveToLevelRoot(building);
        m_buildings.push_back(building);
        // Farms and lumber camps start at level 0, set only after init() has run; the other
        // buildings keep the level they have by then.
        if (levelZero)
            building->setLevel(0);
        // The altar's spell buttons are drawn over it; as later children of
        // the level root they also take the presses over it.
        if (building == m_mainAltar)
            for (scene::CButtonNode* button :
                 {m_mainAltar->getSpeedButton(), m_mainAltar->getGrowButton(), m_mainAltar->getAttackButton()})
                if (button && button->getParent() == m_levelRoot)
                    button->setParent(m_levelRoot);
    }
}

void GGamePlayScene::bindObjects(scene::CBaseNode* group)
{
    for (u32 i = group->getChildCount(); i > 0; --i)
    {
        scene::CBaseNode* child = group->getChild(i - 1);
        scene::CControlNode* control = asNode<scene::CControlNode>(child);
        if (!control)
            continue;
        const core::stringc& name = control->getTemplateName().getText();
        // The search stops at the first entry with the same name, whether the cast succeeds or
        // not. An object that is accepted has been initialised and moved to the root before it
        // enters m_mapObjects.
        for (const SObjectBinding& binding : kObjectBindings)
        {
            if (name != binding.templateName)
                continue;
            GObjectNode* object = binding.cast(child);
            if (!object)
            {
                logWrongClass("objects", child, "map object of its template");
                break;
            }
            initAndMoveToLevelRoot(object);
            m_mapObjects.push_back(object);
            break;
        }
    }
    // A site's button that calls its workers home is drawn over the map;
    // as a later child of the level root than every map object it also
    // takes the presses over a neighbour's picture bound after the site.
    for (GObjectNode* object : m_mapObjects)
        if (scene::CBaseNode* cancel = object->getCancelButton(); cancel && cancel->getParent() == m_levelRoot)
            cancel->setParent(m_levelRoot);
}

void GGamePlayScene::setUpMedalBar()
{
    scene::CSpriteNode* gold = asNode<scene::CSpriteNode>(hudChild("timing_gold"));
    // Stored ahead of the checks below. With no bronze time updateLevelTimer() leaves the bar
    // alone, since it tests the remaining time and m_levelTime before it divides.
    m_medalBar = gold;
    const f32 total = m_levelTime;
    if (total <= 0)
    {
        logLine("Level has no bronze time; the medal bar does not run", LOG_ERROR);
        return;
    }
    if (!gold)
    {
        logLine("Level HUD has no medal bar \"timing_gold\"", LOG_ERROR);
        return;
    }
    // Gives a bar the width the gold bar will have shrunk to once `limit` has passed. With a total
    // of 240000 ms, a gold limit of 60000 and a gold bar 240 wide, the silver bar becomes 240 *
    // 180000 / 240000 = 180 wide. The gold bar must still have its full width here, so this has to
    // run before the clock does.
    auto placeMark = [this, gold, total](const char* barName, const char* markName, s32 limit) {
        core::vector3df bounds = gold->getBounds();
        bounds.x = bounds.x * (total - static_cast<f32>(limit)) / total;
        if (scene::CBaseNode* bar = asNode<scene::CSpriteNode>(hudChild(barName)))
        {
            bar->setBounds(bounds);
            bar->updateAbsoluteTransformation();
        }
        if (scene::CBaseNode* mark = hudChild(markName))
        {
            // The width is added to the position the mark already has, so a second run would push
            // the mark further along.
            core::vector3df position = mark->getPosition();
            position.x += bounds.x;
            mark->setPosition(position);
            mark->updateAbsoluteTransformation();
        }
    };
    // Each bar is sized by the limit of the medal before it: silver shows from the moment gold is
    // lost, bronze from the moment silver is lost.
    placeMark("timing_silver", "timing_m1", m_graph->goldTiming);
    placeMark("timing_bronze", "timing_m2", m_graph->silverTiming);
}

void GGamePlayScene::playLevelMusic()
{
    audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr;
    if (!sounds)
        return;
    // The bounds are inclusive and the two tables step differently: levels 10 and 11 differ in
    // music but share the river, while level 25 gets "Music_Game3" with "Ambient_Forest".
    const s32 level = getLevelNumber();
    const char* music = level <= 10   ? "Music_Game1"
                        : level <= 20 ? "Music_Game2"
                        : level <= 30 ? "Music_Game3"
                        : level <= 40 ? "Music_Game4"
                                      : "Music_Game5";
    const char* ambience = level <= 20   ? "Ambient_River"
                           : level <= 30 ? "Ambient_Forest"
                           : level <= 40 ? "Ambient_Winter"
                                         : "Ambient_Desert";
    sounds->play(core::NameId(music), true, 0);
    sounds->play(core::NameId(ambience), true, 0);
}

void GGamePlayScene::loadCursorImages()
{
    GGameController* game = controller();
    content::CContentManager* contents = game ? game->getContentManager() : nullptr;
    if (!contents)
        return;
    // Pictures are stored by kind, whatever the order of loading, so getCursorImage() and
    // setCursor() can index by kind. An empty slot is passed over when the cursor is set.
    for (s32 kind : kCursorLoadOrder)
    {
        m_cursorImages[kind] = contents->loadContent<video::CImageBuffer>(core::stringw(kCursorImages[kind].file), false);
    }
}

// ---- level task ---------------------------------------------------------------

namespace
{
// How long the start card is on screen before it takes a press: a press
// sooner than a person answers what appears was begun before it came.
constexpr u32 kStartCardReactionMs = 250;
} // namespace

// A chain of gates, each of which ends the frame early: leaving for the map, rendering switched
// off, the start card, a tutorial dialog, the end of the level. Only when none applies do the
// clock and the level's nodes advance, so level time stands still behind a card or a dialog. A new
// step belongs above or below a gate according to whether it should run while the level is held.
bool GGamePlayScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    // The bubble's lines were filled by whatever the pointer rests on; they
    // are laid out before the frame shows them.
    if (scene::CBaseNode* bubble = hudChild("focus_bubble"); bubble && bubble->isVisible())
        fitFocusBubble(bubble, m_focusBubbleLayout);
    keepBubblesClear();
    if (m_leaveForMap)
    {
        // Cleared before the map is opened, so that the request is made once.
        m_leaveForMap = false;
        openIntroScene(GIntroScene::MODE_MAP);
        return true;
    }
    GGameController* game = controller();
    // With rendering switched off the level pauses itself: world and ambient sounds stop and the
    // game menu is opened, so play does not run on undrawn.
    if (game && !game->isRenderEnabled())
    {
        if (audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr)
        {
            sounds->setGroupPaused(true, SOUND_GROUP_WORLD);
            sounds->setGroupPaused(true, SOUND_GROUP_AMBIENCE);
        }
        openGameMenu();
        return true;
    }
    if (m_waitingForStart)
    {
        watchStartCard();
        return true;
    }
    // The script runs ahead of the test for the level's end, so it is still updated after the
    // level has ended, and an open dialog holds back updateEndOfLevel() too.
    if (m_tutorial)
    {
        m_tutorial->update(elapsedMs);
        if (m_tutorial->isDialogActive())
            return true;
    }
    if (m_levelEnded)
    {
        updateEndOfLevel(elapsedMs);
        return true;
    }
    updateLevelTimer(elapsedMs);
    updateObjectivesPanel();
    // The index loop reads size() afresh on each turn. Should an update lead to refundOrder(),
    // which may append to m_buildings, the new entry is reached in the same pass, where an
    // iterator could be left invalid.
    for (u32 i = 0; i < m_buildings.size(); ++i)
        m_buildings[i]->update(elapsedMs);
    for (u32 i = 0; i < m_mapObjects.size(); ++i)
        m_mapObjects[i]->update(elapsedMs);
    for (u32 i = 0; i < m_fields.size(); ++i)
        m_fields[i]->update(elapsedMs);
    if (m_castle)
        m_castle->update(elapsedMs);
    for (u32 i = 0; i < m_altars.size(); ++i)
        m_altars[i]->update(elapsedMs);
    if (m_warriorController)
        m_warriorController->update(elapsedMs);
    if (m_enemyController)
        m_enemyController->update(elapsedMs);
    // A cloud is handed to the altars of its weather kind only on a step for which flyStep()
    // returns true. Clouds that are not flying are not stepped.
    for (u32 i = 0; i < m_clouds.size(); ++i)
    {
        GWeatherNode* cloud = m_clouds[i].get();
        if (!cloud->isFlying() || !cloud->flyStep(elapsedMs))
            continue;
        for (u32 a = 0; a < m_altars.size(); ++a)
            if (m_altars[a]->getWeatherKind() == cloud->getWeatherKind())
                m_altars[a]->setWeatherNode(cloud);
    }
    // Comes last, so that the judgement is made on the state all of this frame's updates have
    // left.
    judgeLevelOutlook();
    return true;
}

// m_elapsed counts up and decides the medal, m_remaining counts down and sets the bar's width.
// Once no time remains, the medal and the bar keep their last state, though both counters run on.
bool GGamePlayScene::updateLevelTimer(u32 elapsedMs)
{
    m_elapsed += elapsedMs;
    m_remaining -= static_cast<f32>(elapsedMs);
    // The flag makes the warning sound once, on the first update with five seconds or less
    // remaining.
    if (m_remaining <= 5000 && !m_timeoutPlayed)
    {
        m_timeoutPlayed = true;
        if (audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr)
            sounds->play(SoundCueIds::Timeout, false, 0);
    }
    if (m_remaining <= 0)
        return true;
    const core::NameId goldBar("timing_gold"), silverBar("timing_silver");
    // The name of the current bar tells which medal is still in reach. A call makes one step at
    // most: after a long frame that passes both limits, the first call moves from gold to silver
    // and the next from silver to bronze. The bar that takes over was given its width in
    // setUpMedalBar().
    if (m_medalBar && m_elapsed >= static_cast<u32>(m_graph ? m_graph->goldTiming : 0) &&
        m_medalBar->getName() == goldBar)
    {
        m_medal = 2;
        m_medalBar->setVisible(false);
        if (scene::CBaseNode* mark = hudChild("timing_m1"))
            mark->setVisible(false);
        m_medalBar = asNode<scene::CSpriteNode>(hudChild("timing_silver"));
    }
    else if (m_medalBar && m_elapsed >= static_cast<u32>(m_graph ? m_graph->silverTiming : 0) &&
             m_medalBar->getName() == silverBar)
    {
        m_medal = 3;
        m_medalBar->setVisible(false);
        if (scene::CBaseNode* mark = hudChild("timing_m2"))
            mark->setVisible(false);
        m_medalBar = asNode<scene::CSpriteNode>(hudChild("timing_bronze"));
    }
    if (m_medalBar && m_levelTime > 0)
    {
        // With 180000 of 240000 ms left the bar is 240 * 180000 / 240000 = 180 wide. The 240 is
        // the width of a full bar, and the HUD's gold bar has to agree with it for the next bar to
        // take over without a jump.
        m_medalBar->setBounds(core::vector3df(240.0f * m_remaining / m_levelTime, 13, 0));
        m_medalBar->updateAbsoluteTransformation();
    }
    return true;
}

// Counts the pictures drawn with the start card, for watchStartCard() to judge when the player can
// have seen it. Counting stops at two, which is as many as that method asks about.
void GGamePlayScene::collectRenderList(scene::RenderList& list)
{
    GBaseScene::collectRenderList(list);
    if (!m_waitingForStart || !isVisible() || m_startCard.framesDrawn >= 2)
        return;
    // The count of presented frames is noted with the first picture, before that picture is itself
    // presented; any later change in the count shows that a frame has gone out since.
    if (m_startCard.framesDrawn == 0)
        if (GGameController* game = controller())
            m_startCard.presentedBefore = game->getFramesPresented();
    ++m_startCard.framesDrawn;
}

// Goes through three states, one per update at most: drawn, on screen, seen. `seen` is final, and
// the time is taken only when the card is found to be on screen, so slow loading does not eat into
// the reaction time.
void GGamePlayScene::watchStartCard()
{
    // On the level's updates only: input that came before an update is
    // handled before it, so a press that reached the game while the card
    // had not yet been seen is judged so, however long the game then took
    // to handle it.
    if (m_startCard.seen || m_startCard.framesDrawn == 0)
        return;
    CKetraDevice* device = getDevice();
    const u32 now = device ? device->getTimer()->getRealTime() : 0;
    if (!m_startCard.onScreen)
    {
        // The first picture with the card is on screen once the frame that
        // drew it has been presented, or the next one has been drawn.
        GGameController* game = controller();
        const bool presented = game && game->getFramesPresented() != m_startCard.presentedBefore;
        if (!presented && m_startCard.framesDrawn < 2)
            return;
        m_startCard.onScreen = true;
        m_startCard.shownAt = now;
        return;
    }
    // The unsigned difference stays right when the millisecond counter wraps: shown at 4294967200
    // and read at 100, it gives 196. A card shown at 1000 counts as seen from 1250 on.
    if (now - m_startCard.shownAt >= kStartCardReactionMs)
        m_startCard.seen = true;
}

// The guard makes a second call do nothing, so the tutorial is created once. With the flag down,
// update() gets past its start-card gate and the level clock begins to run.
void GGamePlayScene::startLevel()
{
    if (!m_waitingForStart)
        return;
    m_waitingForStart = false;
    if (scene::CBaseNode* panel = hudChild("start_panel"))
        panel->setVisible(false);
    setObjectsEnabled(true);
    createTutorial();
}

// ---- stock ------------------------------------------------------------------------

void GGamePlayScene::writeCounter(const char* textName, u32 value)
{
    // A HUD without this counter, or with a node of another class under its name, is passed over.
    if (scene::CTextNode* text = asNode<scene::CTextNode>(hudChild(textName)))
        text->setText(core::stringw(core::stringc(value)));
}

void GGamePlayScene::flashIcon(const char* iconName)
{
    if (scene::CBaseNode* icon = hudChild(iconName))
        if (scene::CBaseNode* star = icon->findChild(core::NameId("star"), 1))
            star->playState(core::NameId("work"));
}

// The shared ending of a gain: sound, counter, flashing icon, build menus. The stock has to be
// changed before the call, since the new value is passed in and the menus are refreshed here.
// Spending skips the sound and the flash.
void GGamePlayScene::added(const char* textName, const char* iconName, u32 value)
{
    if (audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr)
        sounds->play(SoundCueIds::AddResource, false, 0);
    writeCounter(textName, value);
    flashIcon(iconName);
    refreshBuildMenus();
}

// m_food is what can be spent; the two collected totals only grow and are not lowered by spending.
// Goods returned by refundOrder() come through here as well and count towards the totals.
void GGamePlayScene::addFood(u32 amount)
{
    m_food += amount;
    m_foodCollected += static_cast<s32>(amount);
    m_resourcesCollected += static_cast<s32>(amount);
    added("food_text", "food_icon", m_food);
}

void GGamePlayScene::addGold(u32 amount)
{
    m_gold += amount;
    m_goldCollected += static_cast<s32>(amount);
    m_resourcesCollected += static_cast<s32>(amount);
    added("gold_text", "gold_icon", m_gold);
}

// Wood adds to the shared total only; it has no collected count of its own as food and gold do.
void GGamePlayScene::addWood(u32 amount)
{
    m_wood += amount;
    m_resourcesCollected += static_cast<s32>(amount);
    added("wood_text", "wood_icon", m_wood);
}

namespace
{
// The stock is a count: a spend it does not cover leaves it at 0 (and says
// so) instead of wrapping round to four billion.
u32 spendFrom(u32 stock, u32 amount, const char* kind)
{
    // Spending the exact stock is allowed: 3 out of 3 leaves 0 with no log line. A spend of 5 from
    // a stock of 2 also leaves 0, but is logged.
    if (amount <= stock)
        return stock - amount;
    logLine(core::stringc("Spend of ") + core::stringc(amount) + " " + kind + " exceeds the stock of " +
                core::stringc(stock) + "; the stock is emptied",
            LOG_ERROR);
    return 0;
}
} // namespace

void GGamePlayScene::spendFood(u32 amount)
{
    m_food = spendFrom(m_food, amount, "food");
    writeCounter("food_text", m_food);
    refreshBuildMenus();
}

void GGamePlayScene::spendGold(u32 amount)
{
    m_gold = spendFrom(m_gold, amount, "gold");
    writeCounter("gold_text", m_gold);
    refreshBuildMenus();
}

void GGamePlayScene::spendWood(u32 amount)
{
    m_wood = spendFrom(m_wood, amount, "wood");
    writeCounter("wood_text", m_wood);
    refreshBuildMenus();
}

// Sets the stock outright: the collected totals stay as they are, nothing sounds, and the build
// menus are not refreshed, so a caller that needs them current does that itself. setGold() and
// setWood() work the same way.
void GGamePlayScene::setFood(u32 amount)
{
    m_food = amount;
    writeCounter("food_text", m_food);
}

void GGamePlayScene::setGold(u32 amount)
{
    m_gold = amount;
    writeCounter("gold_text", m_gold);
}

void GGamePlayScene::setWood(u32 amount)
{
    m_wood = amount;
    writeCounter("wood_text", m_wood);
}

// Undoes an order that was paid for: it returns the price, reopens the build option where there is
// one, and puts a building site back on the list. In the price vector x is gold, y is wood and z
// is food, so a bridge gives back 5 wood and MK_DAM_TREE 3 gold. An unknown kind changes nothing.
void GGamePlayScene::refundOrder(GBuildingNode* target, s32 orderKind)
{
    core::vector3df price;
    const GGameConfiguration* config = m_configuration.get();
    bool backToList = false;
    switch (orderKind)
    {
    // Farms are limited by a count, which goes back down by one; the mill, lumber camp and mine
    // each have a flag in the graph that is set again.
    case BK_FARM:
        price = config->farm1Cost;
        --m_farmsOrdered;
        backToList = true;
        break;
    case BK_MILL:
        m_graph->millButton = true;
        price = config->mill1Cost;
        backToList = true;
        break;
    case BK_LUMBER_CAMP:
        m_graph->lumbercampButton = true;
        price = config->lumbercamp1Cost;
        backToList = true;
        break;
    case BK_MINE:
        m_graph->mineButton = true;
        price = config->mine1Cost;
        backToList = true;
        break;
    case BK_SUN_TOWER: price = config->sunTower1Cost; backToList = true; break;
    case BK_LIGHTNING_TOWER: price = config->lightningTower1Cost; backToList = true; break;
    case BK_WIND_TOWER: price = config->windTower1Cost; backToList = true; break;
    case BK_SNOW_TOWER: price = config->snowTower1Cost; backToList = true; break;
    // From here on the prices are fixed amounts, not configuration values, and the target is not
    // put back on the building list. These figures have to match what the order took.
    case BK_MAIN_ALTAR: price = core::vector3df(0, 3, 0); break;
    case BK_BRIDGE: price = core::vector3df(0, 5, 0); break;
    case BK_BOX: price = core::vector3df(0, 0, 3); break;
    case MK_DAM: price = core::vector3df(0, 0, 6); break;
    case MK_DAM_TREE: price = core::vector3df(3, 0, 0); break;
    case MK_EGG: price = core::vector3df(0, 0, 3); break;
    case MK_TELEPORT: price = core::vector3df(0, 3, 0); break;
    default: return;
    }
    // Parts that are zero are skipped, as each gain plays a sound and flashes an icon. The cast
    // drops any fraction, so a price of 2.5 returns 2.
    if (price.x > 0)
        addGold(static_cast<u32>(price.x));
    if (price.y > 0)
        addWood(static_cast<u32>(price.y));
    if (price.z > 0)
        addFood(static_cast<u32>(price.z));
    if (backToList && target)
    {
        // The list is searched first because a building entered twice would be updated twice in
        // each frame.
        bool listed = false;
        for (u32 i = 0; i < m_buildings.size(); ++i)
            listed = listed || m_buildings[i] == target;
        if (!listed)
            m_buildings.push_back(target);
    }
}

// ---- input --------------------------------------------------------------------------

void GGamePlayScene::setObjectsEnabled(bool enabled)
{
    // Switches the level's response to the pointer on or off as a whole, as startLevel() and the
    // end of a cloud drag do. Only flying clouds with a sprite are touched, and for them it is the
    // sprite that takes the hits.
    for (u32 i = 0; i < m_clouds.size(); ++i)
        if (m_clouds[i]->isFlying() && m_clouds[i]->getSprite())
            m_clouds[i]->getSprite()->setCanBeHit(enabled);
    for (u32 i = 0; i < m_buildings.size(); ++i)
        m_buildings[i]->setEnabled(enabled);
    for (u32 i = 0; i < m_mapObjects.size(); ++i)
        m_mapObjects[i]->setEnabled(enabled);
    for (u32 i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setEnabled(enabled);
    for (u32 i = 0; i < m_pickups.size(); ++i)
        m_pickups[i]->setEnabled(enabled);
    if (m_castle)
        m_castle->setEnabled(enabled);
    // Warriors and enemies are reached through their controllers and only have their hit test
    // changed; unlike buildings and map objects, they get no setEnabled() call.
    if (m_warriorController)
        for (GWarriorNode* warrior : m_warriorController->getWarriors())
            warrior->setCanBeHit(enabled);
    if (m_enemyController)
    {
        const core::array<GEnemyNode*>& enemies = m_enemyController->getEnemies();
        for (u32 i = 0; i < enemies.size(); ++i)
            enemies[i]->setCanBeHit(enabled);
    }
    // These nodes are in none of the scene's lists, so they are looked up by name under the level
    // root. Names a level does not have are passed over, and one node is switched for each name.
    if (m_levelRoot)
        for (const char* name : {"crot", "big_tree", "immune_ogre", "cave23", "cave24", "rock"})
            if (scene::CBaseNode* decoration = m_levelRoot->findChild(core::NameId(name), 1))
                decoration->setCanBeHit(enabled);
}

// The right button takes back the last order through the castle. The result is false whether or
// not there is a castle.
bool GGamePlayScene::OnEventSceneMouseRightUp(CEventInputMouseRightUp*)
{
    logLine("right button up", LOG_INFO);
    if (m_castle)
        m_castle->cancelLastOrder();
    return false;
}

// ---- cursors, altars, clouds, enemies -------------------------------------

void GGamePlayScene::setCursor(s32 kind)
{
    // The range check guards the two arrays indexed by kind below. The kind is recorded even when
    // the system cursor is in use, and a kind without a loaded picture leaves the cursor as it
    // was.
    if (kind < CK_NORMAL || kind > CK_HEAL)
        return;
    m_cursorKind = kind;
    if (!m_customCursors)
        return;
    ICursor* cursor = getDevice() ? getDevice()->getCursorControl() : nullptr;
    if (cursor && m_cursorImages[kind])
        cursor->setCursorImage(m_cursorImages[kind].get(), kCursorImages[kind].hotSpotX, kCursorImages[kind].hotSpotY);
}

// m_clouds holds a reference to the new cloud and the caller gets a plain pointer, good for as
// long as the cloud stays listed. removeWeatherNode() is the way to end it.
GWeatherNode* GGamePlayScene::createWeatherNode(s32 weatherKind)
{
    GGameController* game = controller();
    auto cloud = core::adopt(new GWeatherNode(content::SContentRef(), m_levelRoot,
                                              game ? game->getSceneManager() : nullptr, weatherKind));
    m_clouds.push_back(cloud);
    return cloud.get();
}

// A copy of the list, which does not change when clouds come or go. It holds plain pointers and
// keeps no cloud alive, so it should not be stored across a removal.
core::array<GWeatherNode*> GGamePlayScene::getClouds() const
{
    core::array<GWeatherNode*> clouds;
    clouds.reallocate(m_clouds.size());
    for (const core::ref_ptr<GWeatherNode>& cloud : m_clouds)
        clouds.push_back(cloud.get());
    return clouds;
}

// Searches from the newest cloud back. One that is not listed is refused before anything is
// changed, so a second removal neither restarts an altar nor disturbs the list.
void GGamePlayScene::removeWeatherNode(GWeatherNode* cloud)
{
    if (!cloud)
        return;
    s32 index = -1;
    for (u32 i = m_clouds.size(); i > 0; --i)
        if (m_clouds[i - 1] == cloud)
        {
            index = static_cast<s32>(i - 1);
            break;
        }
    if (index < 0)
    {
        logLine("Cloud to remove is not one of the level's; left alone", LOG_ERROR);
        return;
    }
    // The altars of the cloud's kind begin to charge again at this point, while the cloud can
    // still be asked for its kind.
    for (u32 i = 0; i < m_altars.size(); ++i)
        if (m_altars[i]->getWeatherKind() == cloud->getWeatherKind())
            m_altars[i]->restartCharging();
    if (m_levelRoot)
    {
        // The list's reference keeps the cloud alive after it leaves the root, and the next lines
        // still ask it for its sprite. The sprite is removed by a call of its own, as taking the
        // cloud off the root does not cover it.
        m_levelRoot->removeChild(cloud);
        if (cloud->getSprite())
            m_levelRoot->removeChild(cloud->getSprite());
    }
    if (m_draggedCloud == cloud)
    {
        // The drag ends with the cloud.
        m_draggedCloud = nullptr;
        // Gives the level its pointer response back; with the dragged cloud gone, no later drop
        // would do it.
        setObjectsEnabled(true);
    }
    // The list's reference goes once the list no longer names the cloud.
    const core::ref_ptr<GWeatherNode> removed = std::move(m_clouds[static_cast<u32>(index)]);
    m_clouds.erase(static_cast<u32>(index));
}

// Returns the first altar of the kind, or null when the level has none. unlockAltars() differs in
// that it unlocks each altar of the kind.
GWeatherTowerNode* GGamePlayScene::findAltar(s32 kind) const
{
    for (u32 i = 0; i < m_altars.size(); ++i)
        if (m_altars[i]->getWeatherKind() == kind)
            return m_altars[i];
    return nullptr;
}

void GGamePlayScene::unlockAltars(s32 kind)
{
    for (u32 i = 0; i < m_altars.size(); ++i)
        if (m_altars[i]->getWeatherKind() == kind)
            m_altars[i]->setLocked(false);
}

// Strikes down the enemies on the controller's list, with or without the lightning in the HUD: a
// missing "lightning" node or scene manager costs only the picture. Kills are credited through the
// warrior controller if the level has one.
void GGamePlayScene::killAllEnemies()
{
    if (!m_enemyController)
        return;
    const core::array<GEnemyNode*>& enemies = m_enemyController->getEnemies();
    scene::CBaseNode* lightning = hudChild("lightning");
    scene::CSceneManager* manager = getSceneManager();
    for (u32 i = 0; i < enemies.size(); ++i)
    {
        GEnemyNode* enemy = enemies[i];
        // Enemies in state 3 are passed over, so they are neither damaged nor counted as kills
        // here.
        if (enemy->getState() == 3)
            continue;
        enemy->takeDamage(1000);
        if (m_warriorController)
            m_warriorController->countKill(enemy);
        // At most four strikes are shown, one for each of the first four places on the list. The
        // index counts skipped enemies too: if the first is passed over, strike 0 stays still and
        // the second enemy still gets strike 1.
        if (i < 4 && lightning && i < lightning->getChildCount() && manager)
        {
            scene::CBaseNode* strike = lightning->getChild(i);
            const core::vector3df at = enemy->getAbsolutePosition();
            const f32 scaleX = manager->getScale().x != 0 ? manager->getScale().x : 1.0f;
            const f32 scaleY = manager->getScale().y != 0 ? manager->getScale().y : 1.0f;
            // Takes the scene manager's offset and scale back out of the enemy's absolute x: at
            // 300, with an offset of 100 and a scale of 2, the strike goes to x = 100. The strike
            // keeps its own z, and with it its depth.
            strike->setPosition(core::vector3df((at.x - manager->getPosition().x) / scaleX, at.y / scaleY,
                                                strike->getPosition().z));
            strike->playState(core::NameId("work"));
        }
    }
}
} // namespace game
