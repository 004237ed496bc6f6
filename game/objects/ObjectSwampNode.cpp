/*
 * Lets one weather cloud act on a swamp, with m_rainReady deciding whether that cloud must be sun
 * or rain. applyWeather() checks the cloud, takes it and starts the effect; update() runs the
 * cloud's timer and, when it ends, releases the cloud and clears m_ready so that no other is
 * taken. m_active tells whether the swamp still blocks: sun leaves it set until the timer ends,
 * rain clears it at once. previewWeather() and setFocused() give the player feedback and change
 * neither flag.
 */
#include "game/objects/ObjectSwampNode.h"

#include <cmath>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr f32 kSwampSunMs = 10000;
// This doesn't delay the opening of the way, since m_active is cleared when the rain starts; it
// sets how long the cloud stays.
constexpr f32 kRainMs = 5000;

// The transformation is refreshed first, as the hit test would otherwise use the place the sprite
// had at its last refresh. A missing sprite contains no point.
bool contains(scene::CBaseNode* sprite, const core::vector3df& point)
{
    if (!sprite)
        return false;
    sprite->updateAbsoluteTransformation();
    return sprite->isPointInside(core::vector2df(point.x, point.y));
}

void placeCloud(GWeatherNode* cloud, const core::vector3df& at, f32 dx, f32 dy)
{
    // Rounds to the nearest whole position instead of cutting the fraction off: 100.6 + 35 becomes
    // 136, not 135.
    cloud->placeAt(core::vector2di(static_cast<s32>(std::lround(at.x + dx)), static_cast<s32>(std::lround(at.y + dy))));
}

scene::CTextNode* swampBubbleText(scene::CBaseNode* bubble, const char* name)
{
    return bubble ? scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

GObjectSwampNode::GObjectSwampNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                   scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_SWAMP))
{
}

GObjectSwampNode::~GObjectSwampNode()
{
    // A swamp removed while the sun still works would leave its cue with nobody to stop it.
    stopSound();
}

scene::CBaseNode* GObjectSwampNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectSwampNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_ready = true;
    m_active = true;
}

// Enemies still listed with no health left don't count, and empty entries are skipped. With no
// level or no enemy controller the answer is false, which lets the rain through.
bool GObjectSwampNode::enemyAlive() const
{
    GEnemyController* enemies = m_gameScene ? m_gameScene->getEnemyController() : nullptr;
    if (!enemies)
        return false;
    for (GEnemyNode* enemy : enemies->getEnemies())
        if (enemy && enemy->getHealth() > 0)
            return true;
    return false;
}

// Dropping the reference after the stop makes a second call harmless, so callers needn't check
// whether a cue is playing.
void GObjectSwampNode::stopSound()
{
    if (!m_sound)
        return;
    m_sound->stop(0);
    m_sound = nullptr;
}

// Each refusal comes before the first change, so a false result leaves the swamp as it was. The
// m_weatherNode check keeps a second cloud out while one is at work.
bool GObjectSwampNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    if (!cloud || m_weatherNode)
        return false;
    if (!contains(templatePart(this, "empty"), point))
        return false;
    updateAbsoluteTransformation();
    const core::vector3df at = getAbsolutePosition();
    switch (cloud->getWeatherKind())
    {
    case WK_RAIN:
        if (!m_ready || !m_rainReady || enemyAlive())
            return false;
        setWeatherNode(cloud);
        m_active = false;
        showPart(this, "hit", false);
        cloud->applyCloud(kRainMs);
        placeCloud(cloud, at, 110, 110);
        return true;
    case WK_SUN:
        // A rain-ready swamp refuses the sun, so the two effects can't both be open to the player
        // at one time.
        if (!m_ready || m_rainReady)
            return false;
        setWeatherNode(cloud);
        m_active = true;
        playPart(this, "steam", "work");
        playPart(this, "water", "down");
        showPart(this, "hit", false);
        cloud->applyCloud(kSwampSunMs);
        // m_sound holds a single cue, so an earlier one is stopped before its reference is
        // overwritten.
        stopSound();
        if (CKetraDevice* device = getDevice())
            if (audio::CSoundManager* sounds = device->getSoundManager())
                m_sound = core::share(sounds->play(SoundCueIds::Swamp, false, 0));
        placeCloud(cloud, at, 35, 20);
        // The event goes out last, so a script that reacts to it finds the effect already running.
        if (m_gameScene)
            m_gameScene->sendScriptEvent(SE_SWAMP_TOOK_SUN);
        return true;
    default:
        return false;
    }
}

bool GObjectSwampNode::update(u32 elapsedMs)
{
    GWeatherNode* cloud = m_weatherNode;
    if (cloud && cloud->updateEffectTimer(elapsedMs))
    {
        releaseCloud();
        playPart(this, "steam", "default");
        // Both effects demand that m_ready is set, so this flip ends at false, and both are
        // refused from then on until init() sets it again.
        m_ready = !m_ready;
        m_active = false;
        stopSound();
    }
    return true;
}

// The end of a drag counts as being outside, so it clears the highlight too. A cloud of the wrong
// kind held inside changes nothing, neither lighting the part nor hiding it.
void GObjectSwampNode::previewWeather(GWeatherNode* cloud, const core::vector3df& point, bool dragging)
{
    scene::CControlNode* root = getTemplateRoot();
    scene::CBaseNode* probe = root && root->getChildCount() > 0 ? root->getChild(0) : nullptr;
    const bool inside = dragging && cloud && contains(probe, point);
    if (m_rainReady)
    {
        scene::CBaseNode* levelRoot = m_gameScene ? m_gameScene->getLevelRoot() : nullptr;
        // In this mode the highlight belongs to the level's "big_tree" and not to the swamp's own
        // "hit" part. A level without that tree gets no preview, though applyWeather() doesn't
        // depend on the tree.
        scene::CBaseNode* tree = levelRoot ? levelRoot->findChild(core::NameId("big_tree"), 1) : nullptr;
        scene::CBaseNode* hit = tree ? tree->findChild(core::NameId("hit"), 1) : nullptr;
        if (!hit)
            return;
        if (!inside)
            hit->setVisible(false);
        else if (cloud->getWeatherKind() == WK_RAIN && m_active && !enemyAlive())
            hit->setVisible(true);
        return;
    }
    if (!inside)
        showPart(this, "hit", false);
    else if (cloud->getWeatherKind() == WK_SUN && m_active)
        showPart(this, "hit", true);
}

void GObjectSwampNode::setFocused(bool focused)
{
    if (!m_gameScene || m_weatherNode || !m_active)
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    // A swamp that waits for rain asks for rain, not for the sun it no
    // longer takes.
    const s32 weather = m_rainReady ? WK_RAIN : WK_SUN;
    // Only the first altar with the wanted weather gives its hint.
    if (focused)
        for (GWeatherTowerNode* altar : m_gameScene->getAltars())
            if (altar && altar->getWeatherKind() == weather)
            {
                altar->showHint();
                break;
            }
    scene::CBaseNode* bubble = m_gameScene->getFocusBubble();
    if (!bubble)
        return;
    const core::vector3df at = getPosition();
    bubble->setPosition(core::vector3df(at.x + 35, at.y + 40, 5100));
    bubble->setVisible(focused);
    // The bubble belongs to the level and other objects write to it as well, so all its lines are
    // hidden before the two for the swamp are filled and shown.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    const char* lines[][2] = {{"title", "Swamp"}, {"title_mid", m_rainReady ? "Swamp_rain" : "Swamp_sun"}};
    for (const auto& line : lines)
        if (scene::CTextNode* text = swampBubbleText(bubble, line[0]))
        {
            if (dictionary)
                text->setText(dictionary->getText(core::stringc(line[1])));
            text->setVisible(true);
        }
}

void GObjectSwampNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}
} // namespace game
