/*
 * Helpers that map objects share for their info bubble, their sounds and the altar hints. The HUD
 * has a single focus bubble, so showTextBubble clears all its children before it fills in its own
 * lines. Missing scenes, bubbles, devices or text nodes make a helper do less or nothing, so
 * callers need not check for them.
 */
#include "game/objects/ObjectBubble.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/SoundCues.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
core::vector2df levelPointOf(const scene::CBaseNode& node, const core::vector3df& absolute)
{
    core::vector3df origin, scale(1, 1, 1);
    if (const scene::CSceneManager* manager = node.getSceneManager())
    {
        origin = manager->getPosition();
        scale = manager->getScale();
    }
    // A zero scale counts as 1, which avoids a division by zero.
    const f32 sx = scale.x != 0 ? scale.x : 1.0f;
    const f32 sy = scale.y != 0 ? scale.y : 1.0f;
    // With the manager at (100, 50) and a scale of 2, the absolute point (300, 200) gives (100,
    // 100): x is (300 - 100) / 2 and y is 200 / 2.
    return core::vector2df((absolute.x - origin.x) / sx, absolute.y / sy);
}

void hideBubble(GLevelServices* scene)
{
    if (scene::CBaseNode* bubble = scene ? scene->getFocusBubble() : nullptr)
        bubble->setVisible(false);
}

void showTextBubble(GLevelServices* scene, bool focused, const core::vector2df& at, const char* titleKey,
                    const char* hintKey)
{
    scene::CBaseNode* bubble = scene ? scene->getFocusBubble() : nullptr;
    if (!bubble)
        return;
    bubble->setPosition(core::vector3df(at.x, at.y, 5100));
    bubble->setVisible(focused);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    const char* lines[][2] = {{"title", titleKey}, {"title_mid", hintKey}};
    for (const auto& line : lines)
    {
        // A null key leaves its line hidden by the loop above.
        if (!line[1])
            continue;
        auto* text = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(line[0]), 1));
        if (!text)
            continue;
        // Without a dictionary the line is still shown, with the text it had before.
        if (dictionary)
            text->setText(dictionary->getText(core::stringc(line[1])));
        text->setVisible(true);
    }
}

void playObjectCue(const char* name)
{
    if (CKetraDevice* device = getDevice())
        if (audio::CSoundManager* sounds = device->getSoundManager())
            sounds->play(core::NameId(name), false, 0);
}

void showAltarHint(GLevelServices* scene, s32 weatherKind)
{
    if (!scene)
        return;
    for (GWeatherTowerNode* altar : scene->getAltars())
        if (altar && altar->getWeatherKind() == weatherKind)
        {
            // The search ends at the first match, so one altar shows its hint even if several have
            // this kind.
            altar->showHint();
            return;
        }
}
} // namespace game
