/*
 * Supplies the scene parts that producing buildings share: hidden buttons, the selection marker,
 * the yield tooltip and the yield texts. Marker and tooltip bubble are fetched from the scene and
 * not owned by a building, so a call with visible false hides them whichever building showed them
 * last. When selection or focus moves, the old building therefore has to be switched off before
 * the new one is switched on. If the scene, marker, bubble or a part is missing, that step is
 * skipped.
 */
#include "game/level/ProducerParts.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/NumberText.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/BuildingNode.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game::producer
{
namespace
{
scene::CTextNode* textOf(scene::CBaseNode* parent, const char* name)
{
    return parent ? scene::nodeCast<scene::CTextNode>(parent->findChild(core::NameId(name), 1)) : nullptr;
}

core::stringw numberText(s32 value)
{
    // The longest s32, -2147483648, takes 11 characters and a terminator, so 16 is enough.
    c8 digits[16];
    core::formatInt(value, digits);
    return core::stringw(core::stringc(digits));
}

core::stringw translated(const char* key)
{
    if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
        return dictionary->getText(core::stringc(key));
    return core::stringw();
}
} // namespace

core::ref_ptr<scene::CButtonNode> makeButton(GLevelServices* scene, const core::vector3df& at, const char* templateName,
                                             const core::stringc& name)
{
    // Buttons hang under the level's "Scene" child; without it none is made, so callers have to
    // expect null.
    scene::CBaseNode* levelRoot = scene ? scene->getSceneNode()->findChild(core::NameId("Scene"), 1) : nullptr;
    if (!levelRoot)
        return nullptr;
    auto button =
        core::adopt(new scene::CButtonNode(content::SContentRef(), levelRoot, scene->getSceneNode()->getSceneManager()));
    core::vector3df place = at;
    // The depth is fixed, so the z passed in has no effect.
    place.z = 100;
    button->setPosition(place);
    button->setTemplateName(core::NameId(templateName));
    button->setName(core::NameId(name.c_str()));
    // Starts hidden; the building shows it when it is selected.
    button->setVisible(false);
    return button;
}

void placeMarker(const GBuildingNode* building, f32 dx, f32 dy, f32 depth, bool visible)
{
    GLevelServices* scene = building ? building->getGameScene() : nullptr;
    scene::CBaseNode* marker = scene ? scene->getActiveBuildingMarker() : nullptr;
    if (!marker)
        return;
    const core::vector3df at = building->getAbsolutePosition();
    core::vector3df origin, scale(1, 1, 1);
    if (scene::CSceneManager* manager = building->getSceneManager())
    {
        origin = manager->getPosition();
        scale = manager->getScale();
    }
    // A scale of 0 would divide by zero below, so it is taken as 1.
    const f32 sx = scale.x != 0 ? scale.x : 1.0f;
    const f32 sy = scale.y != 0 ? scale.y : 1.0f;
    // The scene manager's scale and origin are taken out of the absolute x before the offset is
    // added. With x 500, origin 100, scale 2 and dx 70 the marker's x is 250 - 50 + 70 = 270.
    marker->setPosition(core::vector3df(at.x / sx - origin.x / sx + dx, at.y / sy + dy, depth));
    marker->setVisible(visible);
}

void showYieldTooltip(const GBuildingNode* building, const core::vector3df& offset, const char* titleKey,
                      const char* icon, s32 amount, bool visible)
{
    GLevelServices* scene = building ? building->getGameScene() : nullptr;
    scene::CBaseNode* bubble = scene ? scene->getFocusBubble() : nullptr;
    if (!bubble)
        return;
    core::vector3df at = building->getPosition() + offset;
    at.z = 5100;
    bubble->setPosition(at);
    bubble->setVisible(visible);
    // The bubble may still show what an earlier call left, so its direct children are all hidden
    // first and the needed ones switched on again.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    if (scene::CTextNode* title = textOf(bubble, "title"))
    {
        title->setText(translated(titleKey));
        title->setVisible(true);
    }
    if (scene::CTextNode* count = textOf(bubble, "inc_count_text"))
    {
        // A yield, not a price: black, whatever tint the last price left.
        count->setTintColor(video::SColor(255, 0, 0, 0));
        count->setText(core::stringw(u"x ") + numberText(amount));
        count->setVisible(true);
    }
    if (scene::CBaseNode* icons = bubble->findChild(core::NameId("res_img_left"), 1))
    {
        icons->setVisible(true);
        // At most one name equals the icon: for "wood" that picture is shown and the food, gold
        // and ppl pictures are hidden.
        for (const char* name : {"food", "wood", "gold", "ppl"})
            if (scene::CBaseNode* picture = icons->findChild(core::NameId(name), 1))
                picture->setVisible(core::stringc(name) == icon);
    }
}

void showSubPart(const GBuildingNode* building, const char* part, const char* child, bool visible)
{
    if (scene::CBaseNode* parent = templatePart(building, part))
        if (scene::CBaseNode* node = parent->findChild(core::NameId(child), 1))
            node->setVisible(visible);
}

void setYieldText(const GBuildingNode* building, const char* part, s32 amount)
{
    if (scene::CTextNode* text = textOf(templatePart(building, part), "text"))
        text->setText(core::stringw(u"+") + numberText(amount));
}

bool isWinterLevel(const GLevelServices* scene)
{
    const s32 level = scene ? scene->getLevelNumber() : 0;
    // Both ends count: 31 and 40 are winter levels, 30 and 41 are not. A null scene reads as level
    // 0 and so is not winter.
    return level >= 31 && level <= 40;
}
} // namespace game::producer
