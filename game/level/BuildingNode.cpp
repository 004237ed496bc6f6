/*
 * Gives a building or a free build place on the level its input area, focus and price bubbles,
 * selection marker and worker signs. init binds the node to the level services, and the methods
 * that reach for the cursor, bubbles or marker return early until that has happened. The focus
 * bubble and the selection marker belong to the level, not to the building, so each call moves the
 * same node and rewrites what it shows. Whether the node can be hit depends on two switches,
 * setHitAllowed and setEnabled.
 */
#include "game/level/BuildingNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/GameConfiguration.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/units/PeopleNode.h"

using namespace ketra;

namespace game
{
namespace
{
const video::SColor kRed(255, 255, 0, 0);
const video::SColor kBlack(255, 0, 0, 0);

core::stringw amountText(f32 value)
{
    c8 buffer[64];
    core::formatDouble(static_cast<f64>(value), buffer, sizeof(buffer));
    return core::stringw(core::stringc(buffer));
}

// Null when the parent is null, the child is not found or the child is not a text node, so callers
// need only one test.
scene::CTextNode* textChild(scene::CBaseNode* parent, const char* name)
{
    return parent ? scene::nodeCast<scene::CTextNode>(parent->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

GBuildingNode::GBuildingNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                             scene::CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
    logLine("building node constructor", LOG_INFO);
}

GBuildingNode::~GBuildingNode()
{
    logLine(core::stringc("build destruct ") + getName().getText(), LOG_INFO);
}

scene::CBaseNode* GBuildingNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

bool GBuildingNode::update(u32)
{
    return true;
}

void GBuildingNode::init(GLevelServices* scene)
{
    m_gameScene = scene;
    // Only a plain building node is a free build place; the classes built
    // on it bind themselves through here as well.
    m_isBuildPlace = getTypeId() == TypeIds::BuildingNode;
    // The node's name in the level file doubles as its number, so renaming a node changes its
    // point id.
    m_pointId = core::parseInt(getName().getText().c_str());
    showPart(this, "bubble", false);
}

bool GBuildingNode::applyWeather(GWeatherNode*, const core::vector3df&)
{
    return false;
}

void GBuildingNode::previewWeather(GWeatherNode*, const core::vector3df&, bool) {}

void GBuildingNode::setSelected(bool selected)
{
    scene::CBaseNode* marker = m_gameScene ? m_gameScene->getActiveBuildingMarker() : nullptr;
    if (!marker)
        return;
    // The marker is placed in the scene manager's own coordinates, so scroll and zoom are taken
    // out of the absolute position. With at.x 300, origin.x 100 and scale 2 the marker's x is 150
    // - 50 + 40 = 140.
    const core::vector3df at = getAbsolutePosition();
    core::vector3df origin, scale(1, 1, 1);
    if (scene::CSceneManager* manager = getSceneManager())
    {
        origin = manager->getPosition();
        scale = manager->getScale();
    }
    // A zero scale counts as 1 to keep the divisions below defined.
    const f32 sx = scale.x != 0 ? scale.x : 1.0f;
    const f32 sy = scale.y != 0 ? scale.y : 1.0f;
    marker->setPosition(core::vector3df(at.x / sx - origin.x / sx + 40, at.y / sy + 25, 5));
    marker->setVisible(selected);
}

bool GBuildingNode::onFocused(CEventNodeFocused*)
{
    return false;
}

bool GBuildingNode::onUnfocused(CEventNodeUnfocused*)
{
    return false;
}

void GBuildingNode::setFocused(bool focused)
{
    // Recorded even before init, when nothing can be shown yet.
    m_focusedFlag = focused;
    if (!m_gameScene)
        return;
    m_gameScene->setCursor(focused ? CK_BUILD : CK_NORMAL);
    showPart(this, "hit", focused);
    scene::CBaseNode* bubble = m_gameScene->getFocusBubble();
    if (!bubble)
        return;
    core::vector3df position = getPosition() + core::vector3df(35, 10, 0);
    position.z = 5100;
    bubble->setPosition(position);
    bubble->setVisible(focused);
    // The bubble is shared and may still show parts from another use, so all children are hidden
    // before the title alone is brought back.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    if (scene::CTextNode* title = textChild(bubble, "title_mid"))
    {
        if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
            title->setText(dictionary->getText(core::stringc("BuildPlace")));
        title->setVisible(true);
    }
}

void GBuildingNode::showUpgradeBubble(bool show)
{
    if (!m_gameScene)
        return;
    scene::CSceneNode* hud = m_gameScene->getInterfaceScene();
    // The castle has no price bubble here: only the tint of the warrior price in the focus bubble
    // is refreshed, red below 5 food, whatever show says.
    if (m_kind == BK_CASTLE)
    {
        if (scene::CTextNode* count = textChild(m_gameScene->getFocusBubble(), "inc_count_text"))
            count->setTintColor(m_gameScene->getFood() < 5 ? kRed : kBlack);
        return;
    }
    scene::CBaseNode* bubble = hud ? hud->findChild(core::NameId("bubble"), 1) : nullptr;
    if (!m_upgradeButton || !bubble)
        return;
    core::vector3df position = m_upgradeButton->getPosition() + core::vector3df(5, 0, 0);
    position.z = 5100;
    bubble->setPosition(position);
    bubble->setVisible(show);
    if (!show)
        return;
    // Holds gold in x, wood in y and food in z. The arrays below rely on that order to pair each
    // price with its stock and its text line.
    core::vector3df price;
    if (const GGameConfiguration* config = m_gameScene->getGameConfiguration())
    {
        switch (m_kind)
        {
        case BK_FARM: price = config->farm2Cost; break;
        case BK_MILL: price = config->mill2Cost; break;
        case BK_LUMBER_CAMP: price = config->lumbercamp2Cost; break;
        case BK_MINE: price = config->mine2Cost; break;
        case BK_SUN_TOWER: price = config->sunTower2Cost; break;
        default: break;
        }
    }
    if (scene::CTextNode* text = textChild(bubble, "text"))
        if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
            text->setText(dictionary->getText(core::stringc("Upgrade_building")));
    const f32 amounts[3] = {price.x, price.y, price.z};
    const u32 stock[3] = {m_gameScene->getGold(), m_gameScene->getWood(), m_gameScene->getFood()};
    const char* names[3] = {"1_text", "2_text", "3_text"};
    for (int i = 0; i < 3; ++i)
    {
        scene::CTextNode* text = textChild(bubble, names[i]);
        if (!text)
            continue;
        text->setText(amountText(amounts[i]));
        // Red only if the price is above the stock: a price of 50 with 50 in stock stays black,
        // with 49 it turns red.
        text->setTintColor(amounts[i] > static_cast<f32>(stock[i]) ? kRed : kBlack);
    }
}

void GBuildingNode::showDeleteBubble(bool show)
{
    if (!m_deleteButton || !m_gameScene || !m_gameScene->getInterfaceScene())
        return;
    scene::CSceneNode* hud = m_gameScene->getInterfaceScene();
    core::vector3df position = m_deleteButton->getPosition() + core::vector3df(5, 0, 0);
    position.z = 5100;
    // The focus bubble goes away on both calls, also when show is false.
    if (scene::CBaseNode* focus = hud->findChild(core::NameId("focus_bubble"), 1); focus && focus->isVisible())
        focus->setVisible(false);
    if (scene::CBaseNode* bubble = hud->findChild(core::NameId("del_bubble"), 1))
    {
        bubble->setPosition(position);
        bubble->setVisible(show);
    }
}

void GBuildingNode::setEnabled(bool enabled)
{
    // Cannot override setHitAllowed(false): after that call, setEnabled(true) still leaves the
    // node out of reach.
    setCanBeHit(enabled && m_inputAllowed);
}

bool GBuildingNode::hitTest(const core::vector2df& point)
{
    // A "look" or "img" spelled out in the level file is the node's area,
    // also over a template's look.
    static const core::NameId kAreas[] = {core::NameId("look"), core::NameId("img")};
    // The first of the two found visible settles the answer, so a point that misses "look" is not
    // tried against "img".
    for (const core::NameId& name : kAreas)
        if (scene::CBaseNode* sprite = findChild(name, 1); sprite && sprite->isVisible())
            return isVisible() && canBeHit() && sprite->isPointInside(point);
    // Without a visible area of its own, the node can be hit only through a filled template.
    if (filledTemplateRoot(this))
        return CControlNode::hitTest(point);
    return false;
}

void GBuildingNode::setHitAllowed(bool allowed)
{
    // Remembered for later setEnabled calls. Allowing hits also takes effect at once, even if
    // setEnabled(false) came before.
    m_inputAllowed = allowed;
    setCanBeHit(allowed);
}

void GBuildingNode::showWorkerMarkers(bool show)
{
    if (show)
    {
        // The hover highlight and the "n1" sign are hidden first, so that "g1" shows without them.
        showPart(this, "hit", false);
        showPart(this, "g1", true);
        showPart(this, "n1", false);
        playPart(this, "g1", "open");
        playCue(SoundCueIds::AddTarget);
    }
    else
    {
        showPart(this, "g1", false);
        playPart(this, "n1", "open");
        playCue(SoundCueIds::DeleteTarget);
    }
}

void GBuildingNode::releaseWorkerMarker()
{
    // Takes the sign down without the sound and the "n1" animation that showWorkerMarkers(false)
    // plays.
    showPart(this, "g1", false);
}

void GBuildingNode::showHalfBuilt()
{
    scene::CBaseNode* half = templatePart(this, "2");
    // The visibility of part "2" serves as the record that this stage was reached, so repeated
    // calls do not start the dust again.
    if (!half || half->isVisible())
        return;
    half->setVisible(true);
    playPart(this, "dust", "work");
}
} // namespace game
