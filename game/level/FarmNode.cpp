/*
 * Runs farms and mills as one class whose init() picks the kind from the template name.
 * scheduleWorker() counts a promise and starts a timer; update() counts the promise off when it
 * falls due and asks the level's castle to take the worker. A farm's upgrade makes such a promise
 * itself, while a mill's upgrade refreshes its yield text instead. init() has to run first, since
 * the kind it sets steers upgrade, selection and focus, and update() reaches the castle through
 * the scene it stores.
 */
#include "game/level/FarmNode.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/gui/ButtonNode.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ProducerParts.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
core::stringc digitName(s32 level)
{
    return core::stringc("num") + core::stringc(level);
}
} // namespace

GFarmNode::GFarmNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GBuildingNode(ref, parent, sceneManager)
{
    m_deliveryAmount = 3;
    m_level = 1;
    logLine("farm node constructor", LOG_INFO);
}

scene::CBaseNode* GFarmNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GFarmNode::init(GLevelServices* scene)
{
    m_gameScene = scene;
    // The number at the start of the node's name is also appended to the button names below, so
    // point 7 gets "upgrade_farm7".
    m_pointId = core::parseInt(getName().getText().c_str());
    core::vector3df buttonPlace;
    if (getTemplateName() == core::NameId("farm"))
    {
        m_isMill = 0;
        m_kind = BK_FARM;
        buttonPlace = getPosition() + core::vector3df(50, -45, 0);
    }
    else
    {
        m_isMill = 1;
        m_kind = BK_MILL;
        buttonPlace = getPosition() + core::vector3df(100, 45, 0);
    }
    playPart(this, "anim", "work");
    if (producer::isWinterLevel(scene))
        showPart(this, "snow", true);
    // A second init keeps the buttons it already has.
    if (!m_upgradeButton)
        m_upgradeButton = producer::makeButton(scene, buttonPlace, "upgrade_button",
                                               core::stringc("upgrade_farm") + core::stringc(m_pointId));
    if (m_isMill && !m_deleteButton)
        m_deleteButton = producer::makeButton(scene, buttonPlace + core::vector3df(0, 30, 0), "delete_button",
                                              core::stringc("delete_lumber") + core::stringc(m_pointId));
}

bool GFarmNode::update(u32 elapsedMs)
{
    // Zero means no worker is due, which is why a running timer starts at 1 and not at 0.
    if (m_workerTimer == 0)
        return true;
    // With a delay of 400 and ticks of 100 ms the timer runs 1, 101, 201, 301, 401, so the worker
    // leaves on the fourth tick.
    m_workerTimer += elapsedMs;
    if (m_workerTimer < m_workerDelay)
        return true;
    m_workerTimer = 0;
    if (m_pendingWorkers > 0)
        --m_pendingWorkers;
    // The next promised worker follows one delay later.
    if (m_pendingWorkers > 0)
        m_workerTimer = 1;
    // The promise is already counted off here, so without a castle this worker is dropped with a
    // warning, not tried again.
    if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
        castle->addWorkerFromBuilding(this);
    else
        logLine("farm: the level has no castle to take the new worker", LOG_WARNING);
    return true;
}

void GFarmNode::scheduleWorker(u32 delayMs)
{
    // A second promise before the first worker left restarts the timer, and
    // the worker it promised comes after the first.
    ++m_pendingWorkers;
    m_workerTimer = 1;
    m_workerDelay = delayMs;
}

bool GFarmNode::upgrade()
{
    // Level 2 is the top: a call there returns false before any part, amount or promise changes.
    if (m_level >= 2 || m_level < 0)
        return false;
    showPart(this, digitName(m_level).c_str(), false);
    showPart(this, digitName(m_level + 1).c_str(), true);
    producer::showSubPart(this, "hit", "1", false);
    producer::showSubPart(this, "hit", "2", true);
    producer::showSubPart(this, "snow", "1", false);
    producer::showSubPart(this, "snow", "2", true);
    playPart(this, "anim", "work");
    ++m_level;
    m_deliveryAmount = 5;
    // A farm's gain is one more worker about 0.4 s later; a mill's is the higher amount shown in
    // its text.
    if (m_kind == BK_FARM)
        scheduleWorkerSoon();
    else
        producer::setYieldText(this, "addFood", m_deliveryAmount);
    return true;
}

void GFarmNode::setLevel(s32 level)
{
    if (level > 2 || level < 0)
        return;
    m_level = level;
    m_deliveryAmount = level;
    // All three digits, num0 to num2, are hidden first, because the one shown before is not
    // tracked here.
    for (s32 digit = 0; digit <= 2; ++digit)
        showPart(this, digitName(digit).c_str(), false);
    showPart(this, digitName(level).c_str(), true);
}

void GFarmNode::setSelected(bool selected)
{
    if (m_upgradeButton && m_level < 2)
        m_upgradeButton->setVisible(selected);
    if (m_deleteButton)
        m_deleteButton->setVisible(selected);
    if (selected)
        playCue(m_kind == BK_FARM ? SoundCueIds::PressHouse : SoundCueIds::PressMill, true);
    if (m_kind == BK_FARM)
        producer::placeMarker(this, 0, 10, 0, selected);
    else
        producer::placeMarker(this, 50, 85, 0, selected);
}

void GFarmNode::setFocused(bool focused)
{
    m_focusedFlag = focused;
    showPart(this, "hit", focused);
    if (m_kind == BK_FARM)
        return;
    producer::showYieldTooltip(this, core::vector3df(65, 50, 0), "Mill", "food", m_deliveryAmount, focused);
}
} // namespace game
