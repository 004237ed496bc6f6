/*
 * Runs a pickup on the level map. A fixed table ties the node's template name to an order kind and
 * a title key, and both the order lookup and the tooltip go through it. init stores the level
 * services, through which focus, hint and pickup reach the HUD; each of the three copes with their
 * absence. The focus flag also decides whether taking the item has to close the bubble and reset
 * the cursor.
 */
#include "game/level/ResourceNode.h"

#include "engine/content/Dictionary.h"
#include "engine/core/NumberText.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
namespace
{
struct SItem
{
    const char* templateName;
    s32 orderKind;
    const char* key;
};

// The tooltip's form depends on these numbers: kinds up to 3 get the income layout, higher ones
// the artefact layout, so a new row must fall on the right side of that limit.
const SItem kItems[] = {
    {"resource_food", 0, "Food"},          {"resource_wood", 2, "Wood"},
    {"resource_gold", 3, "Gold"},          {"artef_rain", 15, "ArtefRain"},
    {"artef_sun", 16, "ArtefSun"},         {"artef_wind", 17, "ArtefWind"},
    {"artef_snow", 18, "ArtefSnow"},       {"artef_lightning", 19, "ArtefLightning"},
    {"artef_unknown", 41, "ArtefUnknown"}, {"artef_svitok", 42, "ArtefScroll"},
};

// Returns a pointer into the static table, which callers need not free, or null when no row
// matches.
const SItem* itemOf(const core::stringc& templateName)
{
    for (const SItem& item : kItems)
        if (templateName == item.templateName)
            return &item;
    return nullptr;
}

scene::CTextNode* namedTextOf(scene::CBaseNode* parent, const char* name)
{
    return parent ? scene::nodeCast<scene::CTextNode>(parent->findChild(core::NameId(name), 1)) : nullptr;
}

void showText(scene::CBaseNode* bubble, const char* name, const char* key)
{
    if (scene::CTextNode* text = namedTextOf(bubble, name))
    {
        if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
            text->setText(dictionary->getText(core::stringc(key)));
        text->setVisible(true);
    }
}
} // namespace

void GResourceNode::init(GLevelServices* scene)
{
    m_gameScene = scene;
    m_kind = BK_PICKUP;
    // The point id is parsed from the node's own name, so renaming the node changes it.
    m_pointId = core::parseInt(getName().getText().c_str());
}

s32 GResourceNode::getOrderKind() const
{
    const SItem* item = itemOf(getTemplateName().getText());
    return item ? item->orderKind : -1;
}

bool GResourceNode::isUnclaimed() const
{
    // A template without a "g1" part counts as unclaimed too.
    scene::CBaseNode* marker = templatePart(this, "g1");
    return !marker || !marker->isVisible();
}

void GResourceNode::pickUp()
{
    m_pickedUp = true;
    setVisible(false);
    setCanBeHit(false);
    // The bubble and the cursor are shared with other objects, so they are reset only if this
    // pickup holds the focus.
    if (m_focusedFlag && m_gameScene)
    {
        m_focusedFlag = false;
        if (scene::CBaseNode* bubble = m_gameScene->getFocusBubble())
            bubble->setVisible(false);
        m_gameScene->setCursor(CK_NORMAL);
    }
}

bool GResourceNode::hitTest(const core::vector3df& point)
{
    if (!isVisible())
        return false;
    scene::CBaseNode* image = templatePart(this, "img");
    return image && image->hitTest(core::vector2df(point.x, point.y));
}

bool GResourceNode::hitTest(const core::vector2df& point)
{
    if (GBuildingNode::hitTest(point))
        return true;
    // The fallback checks visibility and hittability itself, so a taken item cannot be hit through
    // its template's area.
    return isVisible() && canBeHit() && hitsTemplateArea(this, point);
}

void GResourceNode::setFocused(bool on)
{
    m_focusedFlag = on;
    scene::CBaseNode* bubble = m_gameScene ? m_gameScene->getFocusBubble() : nullptr;
    if (m_gameScene)
        m_gameScene->setCursor(on ? CK_TAKE : CK_NORMAL);
    if (bubble)
        bubble->setVisible(on);
    showPart(this, "hit", on);
    if (!on || !bubble)
        return;
    core::vector3df at = getPosition() + core::vector3df(15, 0, 0);
    at.z = 5100;
    bubble->setPosition(at);
    // The bubble may still show another object's texts, so every child is hidden before the needed
    // ones are shown.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    const SItem* item = itemOf(getTemplateName().getText());
    if (!item)
        return;
    // "resource_wood" has kind 2 and gets title, income line and the "wood" picture; "artef_rain"
    // has kind 15 and gets only the middle title.
    if (item->orderKind <= 3)
    {
        showText(bubble, "title", item->key);
        showText(bubble, "inc_text", "Income");
        if (scene::CTextNode* count = namedTextOf(bubble, "inc_count_text"))
        {
            count->setTintColor(video::SColor(255, 0, 0, 0));
            count->setText(core::stringw(core::stringc("1")));
            count->setVisible(true);
        }
        if (scene::CBaseNode* resources = bubble->findChild(core::NameId("res_img"), 1))
        {
            resources->setVisible(true);
            for (u32 i = 0; i < resources->getChildCount(); ++i)
                resources->getChild(i)->setVisible(false);
            const char* name = item->orderKind == 0 ? "food" : item->orderKind == 2 ? "wood" : "gold";
            if (scene::CBaseNode* image = resources->findChild(core::NameId(name), 1))
                image->setVisible(true);
        }
        return;
    }
    // Artefact bubbles sit 25 to the right of the item in all: the 15 above plus these 10.
    at.x += 10;
    bubble->setPosition(at);
    showText(bubble, "title_mid", item->key);
}

void GResourceNode::showHint()
{
    scene::CSceneNode* hud = m_gameScene ? m_gameScene->getInterfaceScene() : nullptr;
    scene::CBaseNode* arrow = hud ? hud->findChild(core::NameId("arrow_top"), 1) : nullptr;
    if (!arrow)
        return;
    core::vector3df at = getPosition() + core::vector3df(15, 0, 0);
    at.z = 4000;
    arrow->setPosition(at);
    arrow->playState(core::NameId("micro_work"));
}
} // namespace game
