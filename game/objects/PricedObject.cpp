#include "game/objects/PricedObject.h"

#include <cstring>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectNode.h"

using namespace ketra;

namespace game
{
namespace
{
scene::CTextNode* bubbleText(scene::CBaseNode* bubble, const char* name)
{
    return bubble ? scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)) : nullptr;
}

bool orderUnderWay(const GObjectNode& object)
{
    const scene::CBaseNode* marker = templatePart(&object, "g1");
    return marker && marker->isVisible();
}
} // namespace

u32 stockFor(const GObjectNode& object, const SObjectPrice& price)
{
    const GGamePlayScene* level = object.getGameScene();
    if (!level || !price.resource)
        return 0;
    if (std::strcmp(price.resource, "food") == 0)
        return level->getFood();
    if (std::strcmp(price.resource, "wood") == 0)
        return level->getWood();
    if (std::strcmp(price.resource, "gold") == 0)
        return level->getGold();
    return 0;
}

bool acceptPricedClick(GObjectNode& object, const SObjectPrice& price)
{
    if (orderUnderWay(object))
        return false;
    if (stockFor(object, price) < price.amount)
    {
        if (CKetraDevice* device = getDevice())
            if (audio::CSoundManager* sounds = device->getSoundManager())
                sounds->play(SoundCueIds::NeedResource, false, 0);
        playPart(&object, "n1", "open");
        return false;
    }
    if (GGamePlayScene* level = object.getGameScene())
        level->setCursor(CK_NORMAL);
    return true;
}

void showPriceBubble(GObjectNode& object, bool focused, const core::vector2df& offset, const char* titleKey,
                     const SObjectPrice& price)
{
    GGamePlayScene* level = object.getGameScene();
    if (!level)
        return;
    scene::CBaseNode* bubble = level->getFocusBubble();
    if (!object.isActive() || orderUnderWay(object))
    {
        level->setCursor(CK_NORMAL);
        if (bubble)
            bubble->setVisible(false);
        return;
    }
    level->setCursor(focused ? CK_BUILD : CK_NORMAL);
    showPart(&object, "hit", focused);
    if (!bubble)
        return;
    const core::vector3df at = object.getPosition();
    bubble->setPosition(core::vector3df(at.x + offset.x, at.y + offset.y, 5100));
    bubble->setVisible(focused);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    if (scene::CTextNode* title = bubbleText(bubble, "title"))
    {
        if (dictionary)
            title->setText(dictionary->getText(core::stringc(titleKey)));
        title->setVisible(true);
    }
    if (scene::CTextNode* need = bubbleText(bubble, "inc_text"))
    {
        if (dictionary)
            need->setText(dictionary->getText(core::stringc("Need")));
        need->setVisible(true);
    }
    if (scene::CTextNode* count = bubbleText(bubble, "inc_count_text"))
    {
        count->setTintColor(stockFor(object, price) < price.amount ? video::SColor(255, 255, 0, 0)
                                                                   : video::SColor(255, 0, 0, 0));
        count->setText(core::stringw(price.amount));
        count->setVisible(true);
    }
    if (scene::CBaseNode* pictures = bubble->findChild(core::NameId("res_img"), 1))
    {
        pictures->setVisible(true);
        for (const char* name : {"food", "wood", "gold", "ppl"})
            if (scene::CBaseNode* picture = pictures->findChild(core::NameId(name), 1))
                picture->setVisible(std::strcmp(name, price.resource) == 0);
    }
}
} // namespace game
