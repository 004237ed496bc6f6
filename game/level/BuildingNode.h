#pragma once

#include "engine/core/Task.h"
#include "engine/scene/ControlNode.h"
#include "game/level/GameNodeGlue.h"

namespace game
{
class GGamePlayScene;

// Kind numbers of the things on a level map that workers serve.
enum BuildingKind : ketra::s32
{
    BK_FARM = 0,
    BK_MILL = 1,
    BK_LUMBER_CAMP = 2,
    BK_MINE = 3,
    BK_MAIN_ALTAR = 4,
    BK_SUN_TOWER = 5,
    BK_LIGHTNING_TOWER = 6,
    BK_WIND_TOWER = 7,
    BK_SNOW_TOWER = 8,
    BK_FIELD = 13,
    BK_PICKUP = 14,
    BK_NONE = 43,
};

// Resource kinds of the stock and weather kinds of clouds and altars.
enum ResourceKind : ketra::s32
{
    RK_FOOD = 0,
    RK_WOOD = 2,
    RK_GOLD = 3,
};

enum WeatherKind : ketra::s32
{
    WK_RAIN = 1,
    WK_LIGHTNING = 2,
    WK_SUN = 3,
    WK_WIND = 4,
    WK_SNOW = 5,
};

// The interface of everything on a level map that the player or the workers
// deal with: buildings and build places, fields, pickups, map objects,
// towers, altars and the unit controllers.  init binds the node to the
// level's scene and reads its point id from the number its name starts with.
// This base keeps the operations the level set-up and queries rely on; the
// building rules live in the classes that derive from it.
class GBuildingNode : public ketra::core::ITask, public ketra::scene::CControlNode
{
    KETRA_TYPE_IDENTITY(TypeIds::BuildingNode, CControlNode, "GBuildingNode", "GBuildingNode")

public:
    GBuildingNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);
    ~GBuildingNode() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    virtual void upgrade() {}
    virtual void setLevel(ketra::s32 level) { m_level = level; }
    virtual ketra::s32 getLevel() const { return m_level; }
    virtual void init(GGamePlayScene* scene);
    virtual ketra::s32 getWorkerCount() { return -1; }
    virtual void showHint() {}

    ketra::s32 getKind() const { return m_kind; }
    ketra::s32 getPointId() const { return m_pointId; }
    GGamePlayScene* getGameScene() const { return m_gameScene; }

protected:
    GGamePlayScene* m_gameScene = nullptr;
    ketra::s32 m_kind = BK_NONE;
    ketra::s32 m_pointId = 0;
    ketra::s32 m_level = 1;
};
} // namespace game
