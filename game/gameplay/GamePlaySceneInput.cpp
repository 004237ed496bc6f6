// The level's own mouse, keyboard and focus handling: Escape, the left
// button's release, and picking up, dragging and dropping a cloud.

#include "engine/audio/SoundManager.h"
#include "engine/core/EventInput.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/Animator.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr u32 kEscape = 27;
constexpr f32 kDragDepth = 2000.0f;
// Clouds dropped this far to the right are beyond any level's width.
constexpr f32 kFarRight = 4000.0f;
constexpr f32 kCloudCeiling = 100.0f;
constexpr f32 kDriftOffset = 45.0f;
} // namespace

core::vector3df GGamePlayScene::toScenePoint(s32 x, s32 y) const
{
    f32 scaleX = 1.0f, scaleY = 1.0f, originX = 0.0f;
    GGameController* game = GGameController::getInstance();
    if (const scene::CSceneManager* layout = game ? game->getSecondSceneManager() : nullptr)
    {
        scaleX = layout->getScale().x != 0 ? layout->getScale().x : 1.0f;
        scaleY = layout->getScale().y != 0 ? layout->getScale().y : 1.0f;
        originX = layout->getPosition().x;
    }
    return core::vector3df(static_cast<f32>(x) / scaleX - originX / scaleX, static_cast<f32>(y) / scaleY, 0);
}

bool GGamePlayScene::onPressed(CEventNodePressed*)
{
    CLogger::getInstance()->trace("_____________________________");
    return true;
}

bool GGamePlayScene::onKeyUp(CEventInputKeyUp* event)
{
    if (event && event->key == kEscape)
        openGameMenu();
    return true;
}

void GGamePlayScene::openGameMenu()
{
    navigateTo(core::stringw(u"scenes/GameMenuScene.kscn"), true, core::NameId("NavFrom"), core::NameId("NavTo"));
}

bool GGamePlayScene::OnEventSceneNotifyClick(CEventNodeClickedNotify*)
{
    return true;
}

bool GGamePlayScene::OnEventSceneMouseDoubleClick(CEventInputMouseLeftDoubleClick*)
{
    logLine("l dbbl click", LOG_INFO);
    return false;
}

bool GGamePlayScene::OnEventSceneNotifyFocused(CEventNodeFocusedNotify* event)
{
    scene::CBaseNode* node = event ? event->newNode : nullptr;
    CLogger::getInstance()->trace("focusSet");
    if (!node)
        return true;
    CLogger::getInstance()->trace(core::stringc("Node was focused: ") + node->getName().getText());
    for (const core::ref_ptr<GWeatherNode>& cloud : m_clouds)
    {
        if (!cloud->getSprite() || cloud->getSprite()->getName() != node->getName())
            continue;
        logLine("weather press", LOG_INFO);
        m_draggedCloud = cloud.get();
        cloud->setFlying(false);
        cloud->setCanBeHit(false);
        cloud->setHeld(false);
        cloud->setHighlighted(true);
        setObjectsEnabled(false);
    }
    return true;
}

bool GGamePlayScene::onMouseMove(CEventInputMouseMove* event)
{
    if (!m_draggedCloud || !event)
        return true;
    if (scene::CControlNode* sprite = m_draggedCloud->getSprite())
    {
        const core::vector3df at = toScenePoint(event->x, event->y);
        sprite->setPosition(core::vector3df(at.x, at.y, kDragDepth));
    }
    const core::vector3df window(static_cast<f32>(event->x), static_cast<f32>(event->y), 0);
    for (GFieldNode* field : m_fields)
        field->previewWeather(m_draggedCloud, window, true);
    for (GBuildingNode* building : m_buildings)
        building->previewWeather(m_draggedCloud, window, true);
    for (GObjectNode* object : m_mapObjects)
        object->previewWeather(m_draggedCloud, window, true);
    return true;
}

GBuildingNode* GGamePlayScene::offerCloud(GWeatherNode* cloud, const core::vector3df& point)
{
    // One cloud, one taker: a second building taking the same cloud would
    // later end its effect and remove it a second time.
    for (GBuildingNode* building : m_buildings)
        if (building->applyWeather(cloud, point))
            return building;
    for (GFieldNode* field : m_fields)
        if (field->applyWeather(cloud, point))
            return field;
    for (GObjectNode* object : m_mapObjects)
        if (object->applyWeather(cloud, point))
            return object;
    return nullptr;
}

void GGamePlayScene::letCloudDrift(GWeatherNode* cloud, s32 x, s32 y)
{
    const core::vector3df p = toScenePoint(x, y);
    cloud->setFlying(true);
    cloud->placeAt(core::vector2di(x, y));
    if (p.x <= m_visibleLeft || p.x >= kFarRight)
        cloud->launchRightLine();
    else if (p.x >= m_visibleRight)
        cloud->launchLeftLine();
    else if (p.y <= kCloudCeiling)
        cloud->launchDownRight();
    else if (p.y >= m_cloudFloor)
        cloud->launchUpLeft();
    else
        cloud->launchThrough(static_cast<s32>(p.x + kDriftOffset), static_cast<s32>(p.y + kDriftOffset));
}

bool GGamePlayScene::routeEventDown(s32 mode, CEvent* event)
{
    if (m_waitingForStart && event)
    {
        if (event->getTypeId() == CEventInputMouseLeftDown::staticTypeId())
        {
            m_startCard.pressUnseen = !startCardSeen();
        }
        else if (event->getTypeId() == CEventInputMouseLeftUp::staticTypeId() && m_startCard.pressUnseen)
        {
            // The card's control took the press when its button went down;
            // let go of it, so that this release does not complete it.
            auto* card = scene::nodeCast<scene::CControlNode>(hudChild("start_panel"));
            if (card && card->isPressed())
            {
                logLine("a press made before the start card was seen is ignored", LOG_INFO);
                card->setPressed(false);
            }
        }
    }
    // The build menu's locked entries answer the pointer themselves: their
    // buttons are disabled, and a press on one must not close the menu.
    if (event && !m_waitingForStart && event->isKindOf(CEventInputMouse::staticTypeId()))
    {
        const auto* mouse = static_cast<CEventInputMouse*>(event);
        scene::CBaseNode* locked = lockedEntryAt(mouse->x, mouse->y);
        const s32 type = event->getTypeId();
        if (type == CEventInputMouseMove::staticTypeId() && locked != m_lockedEntryShown)
            showLockedEntry(locked);
        if (locked && type == CEventInputMouseLeftDown::staticTypeId())
            return true;
        if (locked && type == CEventInputMouseLeftUp::staticTypeId())
        {
            logLine(core::stringc("a press on the locked ") + locked->getName().getText() + " is answered", LOG_INFO);
            playCue(SoundCueIds::NeedResource);
            showLockedEntry(locked);
            return true;
        }
    }
    const bool taken = GBaseScene::routeEventDown(mode, event);
    if (event && event->getTypeId() == CEventInputMouseLeftDown::staticTypeId())
        m_pressOnControl = taken;
    return taken;
}

bool GGamePlayScene::onMouseLeftDown(CEventInputMouseLeftDown* event)
{
    if (m_waitingForStart && startCardSeen())
        m_startPressBegun = true;
    return GBaseScene::onMouseLeftDown(event);
}

bool GGamePlayScene::onMouseLeftUp(CEventInputMouseLeftUp* event)
{
    logLine("l mouse up", LOG_INFO);
    // A release no control took while the start card shows (its card and
    // "Play" button included) puts the card away and starts the level, when
    // its press was made on the card: a click on the loading screen before
    // it is not the player's answer to a card not yet seen.
    if (m_waitingForStart && !m_draggedCloud)
    {
        if (m_startPressBegun)
            takeStartPress();
        else
            logLine("a release whose press was not made on the start card is ignored", LOG_INFO);
        m_startPressBegun = false;
        return true;
    }
    // A release whose press went down on a control ("Menu", "Hints off") is
    // that control's: the dialog's line stays on screen to be read.
    const bool pressOnControl = m_pressOnControl;
    m_pressOnControl = false;
    if (m_tutorial && !pressOnControl)
    {
        bool panelShown = false;
        for (const char* name : {"tutorial", "tutorial_right", "artef_panel"})
            if (scene::CBaseNode* panel = hudChild(name); panel && panel->isVisible())
                panelShown = true;
        if (panelShown)
            m_tutorial->onPanelClick(false);
    }
    if (m_selectedBuilding)
        m_selectedBuilding->setSelected(false);
    if (isBuildMenuOpen())
    {
        if (audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr)
            sounds->play(SoundCueIds::Panel, false, 0);
        if (scene::CBaseNode* panel = hudChild("active_panel"))
            panel->playState(core::NameId("close"));
        setObjectsEnabled(true);
    }
    if (m_draggedCloud && event)
    {
        // A taker may remove the cloud from the level at once.
        core::ref_ptr<GWeatherNode> cloud = core::share(m_draggedCloud);
        setCursor(CK_NORMAL);
        const core::vector3df window(static_cast<f32>(event->x), static_cast<f32>(event->y), 0);
        for (GFieldNode* field : m_fields)
            field->previewWeather(cloud.get(), window, false);
        for (GBuildingNode* building : m_buildings)
            building->previewWeather(cloud.get(), window, false);
        for (GObjectNode* object : m_mapObjects)
            object->previewWeather(cloud.get(), window, false);
        if (GBuildingNode* taker = offerCloud(cloud.get(), window))
            logLine(core::stringc("cloud taken by ") + taker->getName().getText(), LOG_INFO);
        else
            letCloudDrift(cloud.get(), event->x, event->y);
        setObjectsEnabled(true);
        if (cloud->getSprite())
            cloud->getSprite()->setFocused(false);
        m_draggedCloud = nullptr;
    }
    return true;
}
} // namespace game
