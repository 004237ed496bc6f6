/*
 * Water that waits for one snow cloud and stops blocking when the cloud's effect runs out.
 * applyWeather checks the cloud, keeps it in the weather slot and starts the ice sheet; update
 * then runs the cloud's timer and at its end empties the slot and clears m_ready and m_active. A
 * filled slot means freezing is in progress, and both new clouds and focus are refused meanwhile.
 */
#include "game/objects/ObjectIceNode.h"

#include <string>

#include "engine/core/Logger.h"
#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
// Length of the freezing in milliseconds, handed to the cloud as its effect time.
constexpr u32 kFreezeMs = 10000;
// The kind of work the ice stands for.
} // namespace

GObjectIceNode::GObjectIceNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                               scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_ICE))
{
}

scene::CBaseNode* GObjectIceNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectIceNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_ready = true;
    m_active = true;
}

scene::CBaseNode* GObjectIceNode::ownPart(const char* name) const
{
    const core::NameId id(name);
    // A child of the node itself wins over one of the same name in its look.
    if (scene::CBaseNode* part = findChild(id, 1))
        return part;
    scene::CControlNode* root = getTemplateRoot();
    return root ? root->findChild(id, 1) : nullptr;
}

scene::CBaseNode* GObjectIceNode::findIceSheet() const
{
    if (!m_gameScene)
        return nullptr;
    // Point 12 looks for "ice12", so the point id must have been bound by init first.
    const core::NameId name(("ice" + std::to_string(m_pointId)).c_str());
    if (scene::CBaseNode* sheet = m_gameScene->getSceneNode()->findChild(name, 1))
        return sheet;
    // A level may keep the sheet with its other pictures.
    scene::CBaseNode* levelRoot = m_gameScene->getLevelRoot();
    return levelRoot ? levelRoot->findChild(name, 1) : nullptr;
}

bool GObjectIceNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    // One cloud at a time: a second would overwrite the slot and the first would never be released
    // from here.
    if (!cloud || m_weatherNode)
        return false;
    if (!spriteContains(templatePart(this, "img"), point))
        return false;
    // Only snow works, and only until the first effect has ended, as update then turns m_ready
    // off.
    if (cloud->getWeatherKind() != WK_SNOW || !m_ready)
        return false;
    setWeatherNode(cloud);
    m_active = true;
    if (scene::CBaseNode* sheet = findIceSheet())
        sheet->playState(core::NameId("work"));
    else if (!m_sheetMissingLogged)
    {
        // Keeps the warning to one per node. The water freezes even without a sheet to show it.
        m_sheetMissingLogged = true;
        logLine(("The level has no ice sheet ice" + std::to_string(m_pointId) + " to freeze.").c_str(), LOG_WARNING);
    }
    cloud->applyCloud(kFreezeMs);
    // The cloud settles at "pos_w", or at the node itself when neither the node nor its look has
    // that part.
    scene::CBaseNode* landing = ownPart("pos_w");
    placeCloudNear(cloud, freshPosition(landing ? landing : this), 0, 0);
    return true;
}

bool GObjectIceNode::update(u32 elapsedMs)
{
    // releaseCloud empties the slot, so this block runs once for each cloud, and clearing m_active
    // is what opens the route.
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
    {
        releaseCloud();
        m_ready = !m_ready;
        m_active = false;
    }
    return true;
}

void GObjectIceNode::setFocused(bool focused)
{
    // No hint while the snow is working or once the water is frozen.
    if (!m_gameScene || m_weatherNode || !m_active)
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    if (focused)
        showAltarHint(m_gameScene, WK_SNOW);
    scene::CBaseNode* pos = ownPart("pos");
    showTextBubble(m_gameScene, focused, levelPointOf(*this, freshPosition(pos ? pos : this)), "Ice", "Ice_snow");
}

void GObjectIceNode::showHint()
{
    const core::vector3df at = getPosition();
    const scene::CBaseNode* img = templatePart(this, "img");
    const core::vector3df size = img ? img->getBounds() : core::vector3df();
    // The arrow goes to the far corner of the picture: at (100, 200) with a picture of 80 by 60 it
    // points at (180, 260). Without a picture the size is zero and it points at the node's
    // position.
    showHintArrowAt(core::vector2df(at.x + size.x, at.y + size.y));
}
} // namespace game
