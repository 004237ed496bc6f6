/*
 * Runs the wood and the gold processing building through one class, with their differences held in
 * two constant tables. The constructor keeps a reference to its table; init takes the point id
 * from the node's name and makes the buttons; the level, selection and focus calls then switch
 * parts, buttons, marker and tooltip. init has to come before selection, as there are no buttons
 * until then. GLumberCampNode and GMineNode only supply their table and their own clone.
 */
#include "game/level/ProcessingNode.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/gui/ButtonNode.h"
#include "game/level/LevelServices.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MineNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ProducerParts.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
// Filled in by position, so the order has to follow SProcessingLook. Nodes keep a reference to the
// table, which therefore has to outlive them. The 0 and 2 make setLevel hide num0, num1 and num2;
// the mine's 1 and 1 hide only num1.
const SProcessingLook kLumberCamp = {
    BK_LUMBER_CAMP, "lumber camp node constructor", {120, 50, 0}, "upgrade_lumber", true, 0, 2, "addWood",
    &SoundCueIds::PressLumbercamp, 70, 105, 5, true, {65, 50, 0}, "Sawmill", "wood"};

const SProcessingLook kMine = {
    BK_MINE, "mine node constructor", {100, 20, 0}, "upgrade_mine", false, 1, 1, "addGold",
    &SoundCueIds::PressMine, 45, 40, 0, false, {35, 10, 0}, "Factory", "gold"};

core::stringc levelDigitName(s32 level)
{
    return core::stringc("num") + core::stringc(level);
}
} // namespace

GProcessingNode::GProcessingNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                 scene::CSceneManager* sceneManager, const SProcessingLook& look)
    : GBuildingNode(ref, parent, sceneManager), m_look(look)
{
    m_deliveryAmount = 3;
    m_level = 1;
    logLine(look.constructorLine, LOG_INFO);
}

void GProcessingNode::init(GLevelServices* scene)
{
    m_gameScene = scene;
    m_kind = m_look.kind;
    // The point id is the number in the node's name: a lumber camp named "7" gets an upgrade
    // button named "upgrade_lumber7".
    m_pointId = core::parseInt(getName().getText().c_str());
    const core::vector3df place = getPosition() + m_look.buttonPlace;
    // A second init keeps the buttons it already has.
    if (!m_upgradeButton)
        m_upgradeButton = producer::makeButton(scene, place, "upgrade_button",
                                               core::stringc(m_look.upgradeName) + core::stringc(m_pointId));
    if (!m_deleteButton)
        m_deleteButton = producer::makeButton(scene, place + core::vector3df(0, 30, 0), "delete_button",
                                              core::stringc("delete_lumber") + core::stringc(m_pointId));
    playPart(this, "anim", "work");
    if (m_look.winterLook && producer::isWinterLevel(scene))
        showPart(this, "snow", true);
}

bool GProcessingNode::upgrade()
{
    // From the starting level 1, num1 gives way to num2 and the delivery goes from 3 to 5; a
    // further call changes nothing and returns false.
    if (m_level >= 2 || m_level < 0)
        return false;
    showPart(this, levelDigitName(m_level).c_str(), false);
    showPart(this, levelDigitName(m_level + 1).c_str(), true);
    producer::showSubPart(this, "hit", "1", false);
    producer::showSubPart(this, "hit", "2", true);
    playPart(this, "anim", "work");
    // Raised only here, because the digit names above are built from the old level.
    ++m_level;
    m_deliveryAmount = 5;
    producer::setYieldText(this, m_look.yieldPart, m_deliveryAmount);
    return true;
}

void GProcessingNode::setLevel(s32 level)
{
    if (level > 2 || level < 0)
        return;
    m_level = level;
    m_deliveryAmount = level;
    // Hiding comes first, since the range can include the new level's own digit: for a lumber camp
    // at level 1, num0 to num2 are hidden and num1 is then shown.
    for (s32 digit = m_look.firstDigitHidden; digit <= m_look.lastDigitHidden; ++digit)
        showPart(this, levelDigitName(digit).c_str(), false);
    showPart(this, levelDigitName(level).c_str(), true);
}

void GProcessingNode::setSelected(bool selected)
{
    if (m_upgradeButton && m_level < 2)
        m_upgradeButton->setVisible(selected);
    // This test and its counterpart below exclude each other, so a selection plays the cue once;
    // deselecting plays none.
    if (m_look.cueBeforeDeleteButton && selected)
        playCue(*m_look.selectionCue, true);
    if (m_deleteButton)
        m_deleteButton->setVisible(selected);
    if (!m_look.cueBeforeDeleteButton && selected)
        playCue(*m_look.selectionCue, true);
    producer::placeMarker(this, m_look.markerX, m_look.markerY, m_look.markerDepth, selected);
}

void GProcessingNode::setFocused(bool focused)
{
    m_focusedFlag = focused;
    showPart(this, "hit", focused);
    producer::showYieldTooltip(this, m_look.tooltipOffset, m_look.tooltipTitle, m_look.resourceIcon,
                               m_deliveryAmount, focused);
}

GLumberCampNode::GLumberCampNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                 scene::CSceneManager* sceneManager)
    : GProcessingNode(ref, parent, sceneManager, kLumberCamp)
{
}

scene::CBaseNode* GLumberCampNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

GMineNode::GMineNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GProcessingNode(ref, parent, sceneManager, kMine)
{
}

scene::CBaseNode* GMineNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}
} // namespace game
