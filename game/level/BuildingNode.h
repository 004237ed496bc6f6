#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/ControlNode.h"
#include "game/level/GameNodeGlue.h"

namespace ketra::scene
{
class CButtonNode;
class CSpriteNode;
} // namespace ketra::scene

namespace game
{
class GLevelServices;
class GPeopleNode;
class GWeatherNode;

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
    BK_BRIDGE = 9,
    BK_BOX = 10,
    BK_WELL = 11,
    BK_CASTLE = 12,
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
// deal with: build places, buildings, fields, pickups, map objects, towers,
// altars and the unit controllers.  It is a control node (drawn, hit and
// hovered like any control, its look built from its template) and a task
// whose update the level task calls every tick.  A plain building node is a
// free build place.
class GBuildingNode : public ketra::core::ITask, public ketra::scene::CControlNode
{
    KETRA_TYPE_IDENTITY(TypeIds::BuildingNode, CControlNode, "GBuildingNode", "GBuildingNode")
    // A level map's things are driven by the level task, not by flow events.
    KETRA_NODE_FAMILY_PASSES_FLOW_EVENTS(ketra::scene::CControlNode)

public:
    GBuildingNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);
    ~GBuildingNode() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    // False: the node cannot be upgraded.
    virtual bool upgrade() { return false; }
    virtual void setLevel(ketra::s32 level) { m_level = level; }
    virtual ketra::s32 getLevel() const { return m_level; }
    // Binds the node to the level: a build place reads its point id from the
    // number its name starts with and hides its "bubble".
    virtual void init(GLevelServices* scene);
    virtual GPeopleNode* getWorker() const { return m_worker.get(); }
    // True when the node takes the cloud.
    virtual bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point);
    virtual void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool dragging);
    // Places the HUD's selection marker over the node and shows or hides it.
    virtual void setSelected(bool selected);
    // The hover tooltip of a build place.  Level objects take no keyboard
    // focus: this replaces the control's focus change, and the focus events
    // that travel through the scene pass them by.
    void setFocused(bool focused) override;
    bool onFocused(ketra::CEventNodeFocused* event) override;
    bool onUnfocused(ketra::CEventNodeUnfocused* event) override;
    // The upgrade price tooltip, tinted by the stock.
    virtual void showUpgradeBubble(bool show);
    virtual void showDeleteBubble(bool show);
    virtual void setWeatherNode(GWeatherNode* cloud) { m_weatherNode = cloud; }
    virtual GWeatherNode* getWeatherNode() const { return m_weatherNode; }
    // Hittable while enabled and while input is allowed.
    void setEnabled(bool enabled) override;
    // A node whose look is spelled out in the level file (no template
    // instance) is hit on its "look" or "img" sprite.
    bool hitTest(const ketra::core::vector2df& point) override;
    virtual bool isFocused() const { return false; }
    virtual void onWorkStarted() {}
    // -1: the node has no worker slots.
    virtual ketra::s32 getWorkerCount() { return -1; }
    // A worker is promised (true) or no longer comes (false).
    virtual void showWorkerMarkers(bool show);
    // Where a worker stands to work, relative to the node's point.
    virtual ketra::core::vector3df takeWorkPosition() { return ketra::core::vector3df(); }
    virtual ketra::core::stringc getWorkPlaceName() { return ketra::core::stringc(); }
    virtual void releaseWorkerMarker();
    virtual void showHint() {}

    // Allows or forbids input for good (until allowed again) and applies it.
    void setHitAllowed(bool allowed);
    bool isHitAllowed() const { return m_inputAllowed; }
    // The half-way look of a building job: shows "2" once and plays "work"
    // on "dust".
    void showHalfBuilt();

    ketra::s32 getKind() const { return m_kind; }
    ketra::s32 getPointId() const { return m_pointId; }
    GLevelServices* getGameScene() const { return m_gameScene; }
    ketra::scene::CButtonNode* getUpgradeButton() const { return m_upgradeButton.get(); }
    ketra::scene::CButtonNode* getDeleteButton() const { return m_deleteButton.get(); }
    bool isBuildPlace() const { return m_isBuildPlace; }
    bool getFocusedFlag() const { return m_focusedFlag; }
    ketra::s32 getDeliveryAmount() const { return m_deliveryAmount; }
    ketra::scene::CSpriteNode* getTimingBar() const { return m_timingBar; }

protected:
    bool m_inputAllowed = true;
    bool m_focusedFlag = false;
    GLevelServices* m_gameScene = nullptr;
    ketra::core::ref_ptr<GPeopleNode> m_worker;
    ketra::scene::CSpriteNode* m_timingBar = nullptr;
    GWeatherNode* m_weatherNode = nullptr;
    ketra::s32 m_level = 1;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_upgradeButton;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_deleteButton;
    ketra::s32 m_deliveryAmount = 0;
    ketra::s32 m_pointId = 0;
    bool m_isBuildPlace = false;
    ketra::s32 m_kind = BK_NONE;
};
} // namespace game
