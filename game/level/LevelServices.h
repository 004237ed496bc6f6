#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneNode.h"
#include "game/level/ScriptEvents.h"

namespace game
{
class GBuildingNode;
class GEnemyController;
class GFarmNode;
class GFieldNode;
class GGameConfiguration;
class GGraphMov;
class GLumberCampNode;
class GMainAltarNode;
class GMineNode;
class GObjectCastleNode;
class GObjectNode;
class GResourceNode;
class GWarriorController;
class GWeatherNode;
class GWeatherTowerNode;

// Mouse cursor kinds of the level.
enum CursorKind : ketra::s32
{
    CK_NORMAL = 0,
    CK_TAKE = 1,
    CK_HIT = 2,
    CK_BUILD = 3,
    CK_ATTACK = 4,
    CK_HEAL = 5,
};

// What the level's things (buildings, fields, map objects, units) may ask of
// the level they stand in: its lists, stock, counters, HUD and level root,
// and a word to the level script.  The play scene answers it; the things
// only borrow it, and never include the scene itself.
class GLevelServices
{
public:
    // Orders whose price the build menu took before the order was placed.
    static bool isPrepaidOrder(ketra::s32 orderKind);

    // ---- the level's nodes ----
    // The scene itself as a node (its children, its scene manager).
    virtual ketra::scene::CSceneNode* getSceneNode() = 0;
    virtual ketra::scene::CSceneNode* getInterfaceScene() const = 0;
    virtual ketra::scene::CSceneNode* getLevelRoot() const = 0;
    virtual ketra::scene::CBaseNode* getFocusBubble() const = 0;
    virtual ketra::scene::CBaseNode* getActiveBuildingMarker() const = 0;
    virtual ketra::s32 getLevelNumber() const = 0;
    virtual GGraphMov* getLevelGraph() const = 0;
    virtual GGameConfiguration* getGameConfiguration() const = 0;
    virtual void setCursor(ketra::s32 kind) = 0;
    // Tells the level script, when the level has one.
    virtual void sendScriptEvent(ScriptEvent event) = 0;

    // ---- what stands on the level ----
    virtual GObjectCastleNode* getCastle() const = 0;
    virtual GMainAltarNode* getMainAltar() const = 0;
    virtual GWarriorController* getWarriorController() const = 0;
    virtual GEnemyController* getEnemyController() const = 0;
    virtual GFarmNode* getMill() const = 0;
    virtual GMineNode* getMine() const = 0;
    virtual GLumberCampNode* getLumberCamp() const = 0;
    virtual const ketra::core::array<GBuildingNode*>& getBuildings() const = 0;
    virtual const ketra::core::array<GResourceNode*>& getPickups() const = 0;
    virtual const ketra::core::array<GObjectNode*>& getMapObjects() const = 0;
    virtual const ketra::core::array<GFieldNode*>& getFields() const = 0;
    virtual const ketra::core::array<GWeatherTowerNode*>& getAltars() const = 0;
    virtual GWeatherTowerNode* findRainAltar() const = 0;
    virtual GWeatherTowerNode* findLightningAltar() const = 0;
    virtual GWeatherTowerNode* findSunAltar() const = 0;
    virtual GWeatherTowerNode* findWindAltar() const = 0;
    virtual GWeatherTowerNode* findSnowAltar() const = 0;
    virtual void unlockRainAltars() = 0;
    virtual void unlockLightningAltars() = 0;
    virtual void unlockSunAltars() = 0;
    virtual void unlockWindAltars() = 0;
    virtual void unlockSnowAltars() = 0;
    // The clouds in play, oldest first; the level keeps owning them.
    virtual ketra::core::array<GWeatherNode*> getClouds() const = 0;
    virtual GWeatherNode* createWeatherNode(ketra::s32 weatherKind) = 0;
    virtual void removeWeatherNode(GWeatherNode* cloud) = 0;
    virtual void killAllEnemies() = 0;
    virtual void completeBuilding(GBuildingNode* target, ketra::s32 kind) = 0;

    // ---- stock ----
    virtual ketra::u32 getFood() const = 0;
    virtual ketra::u32 getGold() const = 0;
    virtual ketra::u32 getWood() const = 0;
    virtual void addFood(ketra::u32 amount) = 0;
    virtual void addGold(ketra::u32 amount) = 0;
    virtual void addWood(ketra::u32 amount) = 0;
    virtual void spendFood(ketra::u32 amount) = 0;
    virtual void spendGold(ketra::u32 amount) = 0;
    virtual void spendWood(ketra::u32 amount) = 0;
    virtual void refundOrder(GBuildingNode* target, ketra::s32 orderKind) = 0;
    // An enemy struck the worker on his way to the target: his order is
    // called off and refunded, and the player is told so over the target.
    virtual void tellOrderCalledOff(GBuildingNode*) {}
    // Whether the level's script may still send enemies; true when that is
    // not known.
    virtual bool mayStillSendEnemies() const { return true; }
    // The one kind of enemy ("birdman", "golem") the level's script may
    // still send; null when that is not known or it may send several.
    virtual const char* kindOfEnemiesStillToCome() const { return nullptr; }
    // The script sends enemies only while fewer than this many stand on the
    // map; 0 when it is not known to wait for that.
    virtual ketra::u32 enemiesComeWhileFewerThan() const { return 0; }
    // Whether the level's script may still unlock the altars of a weather;
    // true when that is not known.
    virtual bool mayStillUnlockAltar(ketra::s32) const { return true; }
    // How many workers must stand on the level's switches at one time for
    // its script to open the map object; 0 when that is not known.
    virtual ketra::u32 workersToOpen(const GObjectNode&) const { return 0; }
    // Whether the level's script shows the hidden map object once what stands
    // before it is cleared, and only a worker's paid job opens it then; false
    // when that is not known.
    virtual bool paidOnceShown(const GObjectNode&) const { return false; }
    // The map object whose clearing makes the level's script show the hidden
    // pickup; null when nothing is known to show it so.
    virtual const GObjectNode* pickupShownBy(const GResourceNode&) const { return nullptr; }

    // ---- counters and finds ----
    virtual void countRepair() = 0;
    virtual void countRescue() = 0;
    virtual void saveAchievement(const char* flag) = 0;
    virtual void setUnknownArtefactFound() = 0;
    virtual bool isUnknownArtefactFound() const = 0;
    virtual void addScroll() = 0;
    virtual bool hasScroll(ketra::u32 index) const = 0;

protected:
    ~GLevelServices() = default;
};
} // namespace game
