#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

#include <memory>
#include <vector>
#include "game/level/BuildingNode.h"
#include "game/level/LevelServices.h"
#include "game/objects/InfoBubble.h"
#include "game/shell/BaseScene.h"

namespace ketra
{
class CProfile;
class CProfileManager;
namespace scene
{
class CSpriteNode;
}
namespace video
{
class CImageBuffer;
}
} // namespace ketra

namespace game
{
class GGameConfiguration;
class GGraphMov;
class GResourceNode;
class GObjectNode;
class GFieldNode;
class GWeatherTowerNode;
class GWeatherNode;
class GMainAltarNode;
class GFarmNode;
class GMineNode;
class GLumberCampNode;
class GWarriorController;
class GObjectCastleNode;
class GEnemyController;
class GLevelOutlook;
class QXTutorial;

// The scene in which one level is played: it owns the game configuration
// and the level's movement graph, loads the HUD, binds the level's nodes by
// their template names into typed lists when it is first shown, keeps the
// stock and the level's counters, and answers the level nodes' queries.
//
// A level file's root is of this class; its child "Scene" is the level map
// with the groups "positions", "artefact", "buildings", "fields", "castle",
// "objects" and "altars", and optionally "resource", "warriorController" and
// "enemyController".
class GGamePlayScene : public GBaseScene, public GLevelServices
{
    KETRA_TYPE_IDENTITY(TypeIds::GamePlayScene, GBaseScene, "GGamePlayScene", "GGamePlayScene")
    KETRA_DECLARE_EVENT_MAP()

public:
    // A level being played shows no waiting notice: the map does.
    bool tellsNotices() const override { return false; }
    GGamePlayScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                   ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);
    ~GGamePlayScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void onLoaded() override;

    // Sets the level up the first time the scene is shown; resumes or
    // pauses its sounds and cursor whenever it is shown or left.
    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;

    // Makes the current level's script as the level is laid out and lets it
    // set the map up as the level begins, so that the start card shows the
    // level as it will be played; the first press starts it (createTutorial).
    void prepareTutorial();
    // Starts the current level's script (the one prepareTutorial made, else
    // a new one; none for an index outside 0-49), binds it to the scene and
    // gives it the player's hints setting; nothing when the level has its
    // script already.
    void createTutorial();
    // Replaces the level's script (the scene takes a reference of its own
    // and attaches it under the level root; null removes it).  Tests put
    // their own scripts in with it.
    void setTutorial(QXTutorial* script);
    // Gives the script the active player's "TutorialActive" (on without a
    // player).
    void applyHintsSetting();
    // Hands a level thing's event to the script (nothing without one).
    void sendScriptEvent(ScriptEvent event) override;

    // The level task: one tick of the level (script, timer and medals,
    // every level object in a fixed order, the clouds).
    bool update(ketra::u32 elapsedMs) override;
    // The timer and medal step of the level task.
    bool updateLevelTimer(ketra::u32 elapsedMs);
    // The start panel is pressed: the level leaves its waiting state, its
    // input is switched on and its script is created.
    void startLevel();
    // The first press while the start card shows: puts it away and starts
    // the level; true when the press ends there.
    bool takeStartPress();

    // ---- stock ----
    // Adding plays "Add_Resource", flashes the kind's icon and counts the
    // amount as collected; adding and spending refresh the build menus;
    // setting only writes the stock and its counter.
    void addFood(ketra::u32 amount) override;
    void addGold(ketra::u32 amount) override;
    void addWood(ketra::u32 amount) override;
    void spendFood(ketra::u32 amount) override;
    void spendGold(ketra::u32 amount) override;
    void spendWood(ketra::u32 amount) override;
    void setFood(ketra::u32 amount);
    void setGold(ketra::u32 amount);
    void setWood(ketra::u32 amount);
    // Gives back the price of an order the castle drops unfinished.
    void refundOrder(GBuildingNode* target, ketra::s32 orderKind) override;
    // The focus bubble over the target says that its order was called off
    // (and the price given back) because the worker was struck.
    void tellOrderCalledOff(GBuildingNode* target) override;
    // Asks the level's script; a level without one is not known to send
    // none.
    bool mayStillSendEnemies() const override;
    const char* kindOfEnemiesStillToCome() const override;
    ketra::u32 enemiesComeWhileFewerThan() const override;
    bool mayStillUnlockAltar(ketra::s32 weather) const override;
    ketra::u32 workersToOpen(const GObjectNode& object) const override;
    bool paidOnceShown(const GObjectNode& object) const override;
    const GObjectNode* pickupShownBy(const GResourceNode& pickup) const override;
    // Brings every price shown in the HUD in line with the stock: an open
    // upgrade bubble or tooltip, and while the build menu is open its
    // entries (closed signs, buttons pressable only while the stock pays,
    // cost texts black when covered and red when not).
    void refreshBuildMenus();

    // ---- build places and building menus ----
    // At the end of the set-up: the start stock, the menu entries the level
    // does not offer closed, the start panel shown and level input off.
    void setupLevelHud();
    // A build button of the open menu: the selected build place is taken
    // out of the list, the price paid and the job given to the castle.
    void orderBuilding(ketra::s32 kind);
    // A worker finished the job on a build place: the building of the kind
    // replaces it.  Other kinds do nothing.
    void completeBuilding(GBuildingNode* target, ketra::s32 kind) override;
    // Pays the building's upgrade price and upgrades it; nothing when the
    // stock does not cover it.
    void upgradeBuilding(GBuildingNode* building);
    // A free build place takes the building's spot again; every kind but
    // the farm gives its first price back.
    void demolishBuilding(GBuildingNode* building);
    // The build menu counts as open while its current state is "open".
    bool isBuildMenuOpen() const;
    // A locked entry of the open build menu: its button is off, yet the
    // scene answers a press on it with what opens it.
    bool answersLockedEntry(const ketra::scene::CBaseNode* button) const;
    ketra::s32 getFarmsOrdered() const { return m_farmsOrdered; }
    // A finished press on a level node or a HUD button becomes an action.
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    // Orders for a pressed field, pickup or map object; nothing when the
    // target refuses.
    void orderField(GFieldNode* field);
    void orderPickup(GResourceNode* pickup);
    void orderObject(GObjectNode* object);
    GBuildingNode* getSelectedBuilding() const { return m_selectedBuilding; }
    ketra::u32 getBuildMenuRefreshes() const { return m_menuRefreshes; }
    ketra::s32 getFoodCollected() const { return m_foodCollected; }
    ketra::s32 getGoldCollected() const { return m_goldCollected; }

    // ---- input ----
    // Switches pointer input on or off for every interactive thing of the
    // level at once; calls are not counted.
    void setObjectsEnabled(bool enabled);
    // The right button cancels the newest queued order.
    bool OnEventSceneMouseRightUp(ketra::CEventInputMouseRightUp* event) override;

    // ---- hover, tooltips and info bubbles ----
    // Entering a node shows its tooltip, bubble, highlight or health bar and
    // sets the cursor; leaving it undoes that.  Hover always answers true;
    // unhover true when a level thing or button answered, else false.
    bool OnEventSceneNotifyHover(ketra::CEventNodeHoveredNotify* event) override;
    bool OnEventSceneNotifyUnhover(ketra::CEventNodeUnhoveredNotify* event) override;
    // Fills the build menu's info bubble for a building kind.
    void showBuildInfo(ketra::s32 kind);

    // ---- mouse, keyboard and focus ----
    bool onPressed(ketra::CEventNodePressed* event) override;
    // Drags the held cloud and lets the level preview it.
    bool onMouseMove(ketra::CEventInputMouseMove* event) override;
    // A press on the start card once it has been seen begins the press
    // whose release starts the level.
    bool onMouseLeftDown(ketra::CEventInputMouseLeftDown* event) override;
    // Notes the pictures drawn with the start card up.
    void collectRenderList(ketra::scene::RenderList& list) override;
    // While the start card waits, notes whether the left button went down
    // before the card was seen, before the card's own control takes the
    // press: such a press is not the player's answer to the card, and its
    // release does not complete it.
    bool routeEventDown(ketra::s32 mode, ketra::CEvent* event) override;
    // Closes the script's panels and the build menu and drops the held cloud
    // on the first thing that takes it (or lets it drift on).
    bool onMouseLeftUp(ketra::CEventInputMouseLeftUp* event) override;
    // Escape opens the game menu.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;
    bool OnEventSceneNotifyClick(ketra::CEventNodeClickedNotify* event) override;
    // A cloud's sprite taking the focus is picked up.
    bool OnEventSceneNotifyFocused(ketra::CEventNodeFocusedNotify* event) override;
    bool OnEventSceneMouseDoubleClick(ketra::CEventInputMouseLeftDoubleClick* event) override;
    GWeatherNode* getDraggedCloud() const { return m_draggedCloud; }
    // A window point in the level's coordinates.
    ketra::core::vector3df toScenePoint(ketra::s32 x, ketra::s32 y) const;

    // ---- cursors, altars, clouds, enemies ----
    void setCursor(ketra::s32 kind) override;
    GWeatherNode* createWeatherNode(ketra::s32 weatherKind) override;
    void removeWeatherNode(GWeatherNode* cloud) override;
    GWeatherTowerNode* findRainAltar() const override { return findAltar(WK_RAIN); }
    GWeatherTowerNode* findLightningAltar() const override { return findAltar(WK_LIGHTNING); }
    GWeatherTowerNode* findSunAltar() const override { return findAltar(WK_SUN); }
    GWeatherTowerNode* findWindAltar() const override { return findAltar(WK_WIND); }
    GWeatherTowerNode* findSnowAltar() const override { return findAltar(WK_SNOW); }
    void unlockRainAltars() override { unlockAltars(WK_RAIN); }
    void unlockLightningAltars() override { unlockAltars(WK_LIGHTNING); }
    void unlockSunAltars() override { unlockAltars(WK_SUN); }
    void unlockWindAltars() override { unlockAltars(WK_WIND); }
    void unlockSnowAltars() override { unlockAltars(WK_SNOW); }
    void killAllEnemies() override;

    // ---- objectives and the end of the level ----
    // One step of the objectives panel: the first three objectives show
    // their progress in the HUD lines "task1".."task3"; the first complete
    // one is celebrated, its line leaves and the lines below move up; the
    // last one sets the level-ended flag.
    void updateObjectivesPanel();
    // The end sequence, run by the level task once the level has ended:
    // fireworks, the units stand, and after 4000 ms the results scene opens,
    // once (on the last level the closing panel comes first).
    void updateEndOfLevel(ketra::u32 elapsedMs);
    // Freezes the level: workers line up, every walker and warrior stands,
    // the living enemies are counted and killed.
    void stopAllUnits();
    // The units stand for good: the level has ended or a script stopped
    // them for its own ending.  No unit update follows, so no enemy may come.
    bool areUnitsStopped() const { return m_levelEnded || m_unitsStopped; }
    // Level scripts hold the end sequence while they play their own ending,
    // but never past kLongestEndHoldMs after the goals are met: a level whose
    // goals are met always ends, whatever its script still waits for.  A
    // closing scene that is sure to end by itself (figures walking off, a
    // balloon rising) is said to be playing and is waited for longer, up to
    // kLongestClosingSceneMs after the goals are met.
    static constexpr ketra::u32 kLongestEndHoldMs = 5000;
    static constexpr ketra::u32 kLongestClosingSceneMs = 15000;
    void setLevelMayEnd(bool mayEnd) { m_levelMayEnd = mayEnd; }
    bool isLevelMayEnd() const { return m_levelMayEnd; }
    void setClosingScenePlaying(bool playing) { m_closingScenePlaying = playing; }
    bool isClosingScenePlaying() const { return m_closingScenePlaying; }
    // How long the end may still be held from the moment the goals are met.
    ketra::u32 getLongestEndHoldMs() const
    {
        return m_closingScenePlaying ? kLongestClosingSceneMs : kLongestEndHoldMs;
    }
    // The game time from the moment every goal was met until the results
    // opened (still counting while they have not); time the level stands
    // still for the player (a dialog, the closing panel) is not counted.
    ketra::u32 getEndWaitMs() const { return m_endWaitMs; }
    void setFinalPicturePending(bool pending) { m_finalPicturePending = pending; }
    bool isFinalPicturePending() const { return m_finalPicturePending; }
    bool isEndStarted() const { return m_endStarted; }
    ketra::u32 getEndTimer() const { return m_endTimer; }
    ketra::s32 getEnemiesLeftAtEnd() const { return m_enemiesLeftAtEnd; }
    // The enemies the player beat before the level's end (which strikes
    // down every enemy still about, closing scenes' ones included).
    ketra::s32 getEnemiesBeaten() const { return m_enemiesBeaten; }
    bool isResultsOpened() const { return m_resultsOpened; }
    // What the level can still bring in and what its open goals still take.
    GLevelOutlook& getOutlook();
    // Once what can still be had falls short of what the open goals take,
    // the player is told so over the level, with Restart beside going on.
    void judgeLevelOutlook();
    bool isLevelLost() const { return m_levelLost; }

    // ---- accessors ----
    ketra::scene::CSceneNode* getSceneNode() override { return this; }
    ketra::scene::CSceneNode* getInterfaceScene() const override { return m_hud.get(); }
    ketra::scene::CSceneNode* getLevelRoot() const override { return m_levelRoot; }
    GObjectCastleNode* getCastle() const override { return m_castle; }
    GMainAltarNode* getMainAltar() const override { return m_mainAltar; }
    GWarriorController* getWarriorController() const override { return m_warriorController; }
    GEnemyController* getEnemyController() const override { return m_enemyController; }
    GGraphMov* getLevelGraph() const override { return m_graph.get(); }
    GGameConfiguration* getGameConfiguration() const override { return m_configuration.get(); }
    QXTutorial* getTutorial() const { return m_tutorial.get(); }
    ketra::u32 getFood() const override { return m_food; }
    ketra::u32 getGold() const override { return m_gold; }
    ketra::u32 getWood() const override { return m_wood; }
    GFarmNode* getMill() const override { return m_mill; }
    GMineNode* getMine() const override { return m_mine; }
    GLumberCampNode* getLumberCamp() const override { return m_lumberCamp; }
    ketra::s32 getLevelNumber() const override;
    ketra::scene::CBaseNode* getFocusBubble() const override;
    ketra::scene::CBaseNode* getActiveBuildingMarker() const override;
    void countRepair() override { ++m_repaired; }
    // Sets the active player's achievement flag and saves the profile.
    void saveAchievement(const char* flag) override;
    // Saves the player after a change made in the level (`what`, for the
    // log); a save that did not reach the disk is told on the screen.
    void saveActivePlayer(ketra::CProfileManager* profiles, ketra::CProfile* profile, const char* what);
    void setUnknownArtefactFound() override { m_unknownArtefact = true; }
    bool isUnknownArtefactFound() const override { return m_unknownArtefact; }
    // Sets the first scroll flag still clear; a fourth scroll sets nothing.
    void addScroll() override
    {
        for (bool& scroll : m_scrolls)
            if (!scroll)
            {
                scroll = true;
                return;
            }
    }
    bool hasScroll(ketra::u32 index) const override { return index < 3 && m_scrolls[index]; }
    // Level scripts set the first scroll flag themselves.
    void setFirstScroll(bool found) { m_scrolls[0] = found; }
    void countRescue() override { ++m_rescued; }

    // The clouds in play, oldest first; the scene keeps owning them.
    ketra::core::array<GWeatherNode*> getClouds() const override;
    const ketra::core::array<GBuildingNode*>& getBuildings() const override { return m_buildings; }
    const ketra::core::array<GResourceNode*>& getPickups() const override { return m_pickups; }
    const ketra::core::array<GObjectNode*>& getMapObjects() const override { return m_mapObjects; }
    const ketra::core::array<GFieldNode*>& getFields() const override { return m_fields; }
    const ketra::core::array<GWeatherTowerNode*>& getAltars() const override { return m_altars; }

    bool isLevelEnded() const { return m_levelEnded; }
    bool isSetUpPending() const { return m_setUpPending; }
    // Why the set-up stopped the level (its graph is missing or damaged), as
    // the log has it; empty for a level that plays.
    const ketra::core::stringw& getStopReason() const { return m_graphProblem; }
    bool isWaitingForStart() const { return m_waitingForStart; }
    // Whether the start card has been on screen long enough to take a
    // press.
    bool startCardSeen() const { return m_startCard.seen; }
    // The left button went down on a control that the hit test of a host
    // without pictures cannot find (a headless player's): its release is
    // that control's, as the routing would have found it with them.
    void pressTakenByControl() { m_pressOnControl = true; }
    bool hasCustomCursors() const { return m_customCursors; }
    ketra::s32 getCursorKind() const { return m_cursorKind; }
    ketra::s32 getMedal() const { return m_medal; }
    ketra::u32 getElapsed() const { return m_elapsed; }
    ketra::f32 getRemaining() const { return m_remaining; }
    ketra::f32 getLevelTime() const { return m_levelTime; }
    ketra::f32 getVisibleLeftEdge() const { return m_visibleLeft; }
    ketra::f32 getVisibleRightEdge() const { return m_visibleRight; }
    ketra::s32 getResourcesCollected() const { return m_resourcesCollected; }
    ketra::s32 getBuildingsBuilt() const { return m_buildingsBuilt; }
    ketra::s32 getRescuedCount() const { return m_rescued; }
    ketra::s32 getRepairedCount() const { return m_repaired; }
    // The cursor image of a kind (0-5) loaded at set-up, or null.
    ketra::video::CImageBuffer* getCursorImage(ketra::s32 kind) const;

private:
    void setUpLevel();
    void writeCounter(const char* textName, ketra::u32 value);
    void flashIcon(const char* iconName);
    void added(const char* textName, const char* iconName, ketra::u32 value);
    void bindBuildings(ketra::scene::CBaseNode* group);
    void bindObjects(ketra::scene::CBaseNode* group);
    void setUpMedalBar();
    void playLevelMusic();
    void loadCursorImages();
    // Initialises a bound node and moves it under the level root.
    void initAndMoveToLevelRoot(GBuildingNode* node);
    GWeatherTowerNode* findAltar(ketra::s32 kind) const;
    void unlockAltars(ketra::s32 kind);
    // A direct child of the level root, logged at error level when a
    // required one is missing.
    ketra::scene::CBaseNode* levelGroup(const char* name, bool required) const;
    ketra::scene::CBaseNode* hudChild(const char* name) const;
    bool readWindowsCursorSetting() const;
    // While the start card waits: notes when its first picture is on
    // screen, and when it has been there long enough to take a press.
    void watchStartCard();
    // The objectives panel's steps (ObjectivesPanel.cpp).
    ketra::scene::CBaseNode* panelLine(ketra::u32 number);
    void completeObjective(ketra::u32 index, ketra::u32 total);
    // The end sequence's steps (GamePlaySceneEnd.cpp).
    void showEndGamePanel();
    void openLevelResults();
    // The pause menu over the level, which stays drawn (and still) beneath
    // it: Escape, the HUD's menu button and a lost window focus open it.
    void openGameMenu();
    // Opens the HUD's focus bubble at a point with a dictionary text in one
    // of its children, every other child hidden.
    void openFocusBubble(const ketra::core::vector3df& at, const char* key, const char* childName);
    void hideFocusBubble();
    // Moves the shown bubbles off the level's buttons (a building's upgrade
    // and demolish buttons, the warrior's, a crew's cancel) and off the open
    // build menu, to a side where the screen holds them.
    void keepBubblesClear();
    // The build menu's entry the level does not offer under the window
    // point, while the menu is open; null elsewhere.
    ketra::scene::CBaseNode* lockedEntryAt(ketra::s32 x, ketra::s32 y) const;
    // Shows in the menu's bubble what opens the locked entry (or hides the
    // bubble it showed, for none).
    void showLockedEntry(ketra::scene::CBaseNode* button);
    void showWarriorPriceTooltip(ketra::scene::CBaseNode* button);
    bool showBuildButtonBubble(ketra::scene::CBaseNode* button);
    void showBigTreeTooltip(ketra::scene::CBaseNode* tree);
    // Offers a dropped cloud to the buildings, then the fields, then the map
    // objects; the first that takes it ends the offer.
    GBuildingNode* offerCloud(GWeatherNode* cloud, const ketra::core::vector3df& point);
    void letCloudDrift(GWeatherNode* cloud, ketra::s32 x, ketra::s32 y);

    ketra::core::array<ketra::core::ref_ptr<GWeatherNode>> m_clouds;
    // Borrowed: the level root or the HUD holds each building, and
    // m_retiredBuildings one that has no parent.
    ketra::core::array<GBuildingNode*> m_buildings;
    ketra::core::array<GResourceNode*> m_pickups;
    ketra::core::array<GObjectNode*> m_mapObjects;
    ketra::core::array<GFieldNode*> m_fields;
    ketra::core::array<GWeatherTowerNode*> m_altars;
    // take, normal, hit, attack, heal, build.
    ketra::core::ref_ptr<ketra::video::CImageBuffer> m_cursorImages[6];
    bool m_unknownArtefact = false;
    bool m_scrolls[3] = {};
    bool m_levelEnded = false;
    ketra::s32 m_farmsOrdered = 0;
    bool m_levelMayEnd = true;
    bool m_closingScenePlaying = false;
    ketra::s32 m_enemiesLeftAtEnd = 0;
    ketra::s32 m_enemiesBeaten = 0;
    bool m_endStarted = false;
    bool m_unitsStopped = false;
    ketra::u32 m_endTimer = 0;
    ketra::u32 m_endWaitMs = 0;
    bool m_resultsOpened = false;
    bool m_levelLost = false;
    std::unique_ptr<GLevelOutlook> m_outlook;
    bool m_missingLineReported = false;
    ketra::core::ref_ptr<GGameConfiguration> m_configuration;
    ketra::core::ref_ptr<GGraphMov> m_graph;
    ketra::core::ref_ptr<QXTutorial> m_tutorial;
    // The script made with the level, its map set up, until the first press
    // starts it.
    ketra::core::ref_ptr<QXTutorial> m_preparedTutorial;
    ketra::core::ref_ptr<ketra::scene::CSceneNode> m_hud;
    ketra::scene::CSceneNode* m_levelRoot = nullptr;
    ketra::u32 m_food = 0;
    ketra::u32 m_gold = 0;
    ketra::u32 m_wood = 0;
    GMainAltarNode* m_mainAltar = nullptr;
    GFarmNode* m_mill = nullptr;
    GMineNode* m_mine = nullptr;
    GLumberCampNode* m_lumberCamp = nullptr;
    GBuildingNode* m_selectedBuilding = nullptr;
    GWarriorController* m_warriorController = nullptr;
    GObjectCastleNode* m_castle = nullptr;
    GEnemyController* m_enemyController = nullptr;
    GWeatherNode* m_draggedCloud = nullptr;
    bool m_setUpPending = true;
    // The level cannot be played (its graph is missing or damaged): back to
    // the map.
    bool m_leaveForMap = false;
    ketra::core::stringw m_graphProblem;
    bool m_waitingForStart = true;
    // How long the start card has been on screen, in real time from its
    // first picture's showing: the frame clock's time is cut short on a
    // busy machine, and a player reacts to what the screen shows.  A press
    // begun before the card has been up as long as a person takes to answer
    // what appears (made on the loading screen and handed on when the level
    // came, or in the moment the card came) is not the player's answer to
    // it.
    struct SStartCard
    {
        // The pictures drawn with the card, counted to two.
        ketra::u32 framesDrawn = 0;
        // The pictures the game had presented before the first of them.
        ketra::u32 presentedBefore = 0;
        // The first picture is on screen, since this real time.
        bool onScreen = false;
        ketra::u32 shownAt = 0;
        bool seen = false;
        // The left button last went down before the card was seen.
        bool pressUnseen = false;
    };
    SStartCard m_startCard;
    // A left press begun while the card was shown, whose release starts the
    // level.
    bool m_startPressBegun = false;
    // The left button last went down on a control (a HUD button, a level
    // node that takes presses): its release is that control's, not a click
    // on the dialog beneath it.
    bool m_pressOnControl = false;
    // The locked build menu entry whose bubble shows.
    ketra::scene::CBaseNode* m_lockedEntryShown = nullptr;
    bool m_finalPicturePending = false;
    // The focus bubble's layout as the HUD file gives it.
    SFocusBubbleLayout m_focusBubbleLayout;
    ketra::f32 m_visibleLeft = 0;
    ketra::f32 m_visibleRight = 0;
    ketra::f32 m_cloudFloor = 659.0f;
    ketra::u32 m_elapsed = 0;
    ketra::f32 m_remaining = 180000.0f;
    ketra::f32 m_levelTime = 180000.0f;
    ketra::scene::CSpriteNode* m_medalBar = nullptr;
    ketra::s32 m_medal = 1;
    ketra::s32 m_resourcesCollected = 0;
    ketra::s32 m_buildingsBuilt = 0;
    ketra::s32 m_foodCollected = 0;
    ketra::s32 m_goldCollected = 0;
    ketra::s32 m_rescued = 0;
    ketra::s32 m_repaired = 0;
    bool m_customCursors = false;
    bool m_timeoutPlayed = false;
    ketra::s32 m_cursorKind = CK_NORMAL;
    ketra::u32 m_menuRefreshes = 0;
    // Build places and buildings taken off the map: workers' records may
    // still point at them, so they live as long as the level.
    std::vector<ketra::core::ref_ptr<GBuildingNode>> m_retiredBuildings;
};
} // namespace game
