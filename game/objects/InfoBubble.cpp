/*
 * Fills and sizes the HUD's info bubble. placeInfoBubble hides every child, so it has to come
 * before fillNeedBubble, which shows the parts it fills. fitFocusBubble goes by which texts are
 * visible and how tall the hint is, so it belongs after the filling. readFocusBubbleLayout must
 * run before the first fit, because fitting changes the very boxes it records.
 */
#include "game/objects/InfoBubble.h"

#include <algorithm>
#include <cstring>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"

using namespace ketra;

namespace game
{
namespace
{
scene::CTextNode* bubbleText(scene::CBaseNode* bubble, const char* name)
{
    return bubble ? scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

void placeInfoBubble(scene::CBaseNode* bubble, const core::vector2df& at, bool focused)
{
    bubble->setPosition(core::vector3df(at.x, at.y, 5100));
    bubble->setVisible(focused);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
}

void fillNeedBubble(scene::CBaseNode* bubble, const char* titleKey, const core::stringw& count, bool unmet,
                    const char* resource)
{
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
    if (scene::CTextNode* shown = bubbleText(bubble, "inc_count_text"))
    {
        shown->setTintColor(unmet ? video::SColor(255, 255, 0, 0) : video::SColor(255, 0, 0, 0));
        shown->setText(count);
        shown->setVisible(true);
    }
    if (scene::CBaseNode* pictures = bubble->findChild(core::NameId("res_img"), 1))
    {
        pictures->setVisible(true);
        // Shows the one picture whose name equals resource and hides the others; a name outside
        // this list leaves all four hidden. resource must not be null.
        for (const char* name : {"food", "wood", "gold", "ppl"})
            if (scene::CBaseNode* picture = pictures->findChild(core::NameId(name), 1))
                picture->setVisible(std::strcmp(name, resource) == 0);
    }
}

SFocusBubbleLayout readFocusBubbleLayout(scene::CBaseNode* bubble)
{
    SFocusBubbleLayout layout;
    scene::CTextNode* hint = bubbleText(bubble, "title_mid");
    if (!hint)
        return layout;
    layout.bubble = bubble->getBounds();
    layout.hintPosition = hint->getPosition();
    layout.hintBounds = hint->getBounds();
    // Set only once a hint was found; fitFocusBubble does nothing with a layout that lacks it.
    layout.read = true;
    return layout;
}

void fitFocusBubble(scene::CBaseNode* bubble, const SFocusBubbleLayout& layout)
{
    scene::CTextNode* hint = bubbleText(bubble, "title_mid");
    if (!layout.read || !hint)
        return;
    // The space between the title's box and the hint's first line.
    constexpr f32 kGap = 4.0f;
    // Wrapping is switched on before the text height is asked for below.
    if (!hint->getWordWrap())
        hint->setWordWrap(true);
    scene::CTextNode* title = bubbleText(bubble, "title");
    const bool underTitle = hint->isVisible() && title && title->isVisible();
    core::vector3df position = layout.hintPosition;
    core::vector3df bounds = layout.hintBounds;
    const f32 height = hint->isVisible() ? hint->getTextHeight() : 0.0f;
    if (underTitle)
    {
        // A title at y 10 with a box 20 high puts the hint at 34.
        position.y = title->getPosition().y + title->getBounds().y + kGap;
        bounds.y = height;
    }
    else
        bounds.y = std::max(bounds.y, height);
    core::vector3df size = layout.bubble;
    // A bubble 120 high with its hint at 40 and 50 high leaves a margin of 30. A hint moved to 34
    // and 100 high then needs 34 + 100 + 30 = 164; a smaller need keeps 120.
    const f32 marginBelow = layout.bubble.y - (layout.hintPosition.y + layout.hintBounds.y);
    if (hint->isVisible())
        size.y = std::max(size.y, position.y + bounds.y + marginBelow);
    // Wrapping and glyph layout are redone only when the place or box changed, so repeated calls
    // cost little.
    if (hint->getPosition() != position || hint->getBounds() != bounds)
    {
        hint->setPosition(position);
        hint->setBounds(bounds);
        hint->wrapLines();
        hint->layoutGlyphs();
    }
    if (bubble->getBounds() != size)
        bubble->setBounds(size);
}
} // namespace game
