/*
 * Takes a map well from overgrown to filled, with the visibility of its parts as part of its
 * state. While "roots" shows, a click can be accepted and clouds are refused; clearRoots() hides
 * them, and from then on applyWeather() can take a rain cloud. update() runs that cloud's timer
 * and, when it ends, clears the flags that let the well take rain and focus.
 */
#include "game/objects/ObjectWellNode.h"

#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr u32 kFillMs = 10000;

// A part the template lacks counts as not visible, so a well without "roots" behaves as already
// cleared.
bool wellPartVisible(const scene::CControlNode* node, const char* name)
{
    const scene::CBaseNode* part = templatePart(node, name);
    return part && part->isVisible();
}
} // namespace

GObjectWellNode::GObjectWellNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                 scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_WELL))
{
}

scene::CBaseNode* GObjectWellNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectWellNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_ready = true;
    m_active = true;
}

bool GObjectWellNode::hasRoots() const
{
    return wellPartVisible(this, "roots");
}

bool GObjectWellNode::onClick()
{
    if (wellPartVisible(this, "g1") || !hasRoots())
        return false;
    if (m_gameScene)
        m_gameScene->setCursor(CK_NORMAL);
    return true;
}

// Hiding "g1" matters as much as hiding the roots: setFocused() shows no bubble while that marker
// is visible.
void GObjectWellNode::clearRoots()
{
    showPart(this, "roots", false);
    showPart(this, "g1", false);
}

bool GObjectWellNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    // Roots in the well refuse any cloud before the other tests.
    if (hasRoots() || !cloud || m_weatherNode)
        return false;
    if (!spriteContains(templatePart(this, "empty"), point))
        return false;
    // m_ready is false once a filling has ended, so a second rain stops here.
    if (cloud->getWeatherKind() != WK_RAIN || !m_ready)
        return false;
    setWeatherNode(cloud);
    m_active = true;
    playPart(this, "water", "up");
    cloud->applyCloud(kFillMs);
    placeCloudNear(cloud, freshPosition(this), 60, 0);
    return true;
}

bool GObjectWellNode::update(u32 elapsedMs)
{
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
    {
        // applyWeather() needs m_ready to be true, so the flip after its cloud leaves it false.
        // Clearing m_active makes setFocused() hide the bubble from now on.
        releaseCloud();
        m_ready = !m_ready;
        m_active = false;
    }
    return true;
}

void GObjectWellNode::previewWeather(GWeatherNode* cloud, const core::vector3df& point, bool dragging)
{
    previewHitPart(this, templatePart(this, "empty"), cloud, point, dragging,
                   cloud && cloud->getWeatherKind() == WK_RAIN && m_active);
}

void GObjectWellNode::setFocused(bool focused)
{
    if (!m_gameScene)
        return;
    if (!m_active || m_weatherNode || wellPartVisible(this, "g1"))
    {
        hideBubble(m_gameScene);
        m_gameScene->setCursor(CK_NORMAL);
        return;
    }
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    // With the roots gone the well waits for rain, so the altar hint and the "Well_rain" text are
    // used; before that the text is "Root_field", without the altar hint.
    const bool roots = hasRoots();
    if (focused && !roots)
        showAltarHint(m_gameScene, WK_RAIN);
    const core::vector3df at = getPosition();
    showTextBubble(m_gameScene, focused, core::vector2df(at.x + 60, at.y + 22), "Well",
                   roots ? "Root_field" : "Well_rain");
}

void GObjectWellNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}
} // namespace game
