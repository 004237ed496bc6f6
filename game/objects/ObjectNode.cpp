/*
 * The common ground of the map objects: it takes an object's kind and type from an identity row,
 * binds it to the scene and its path point, and offers helpers for the hint arrow, the held cloud
 * and the cancel button. Derived classes call bindObject from their init, and the point id read
 * there is what the cancel button is later named after.
 */
#include "game/objects/ObjectNode.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/KeptTraceLines.h"
#include "game/level/LevelServices.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
GObjectNode::GObjectNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_PLAIN))
{
}

// Only the address of the row is kept, so the row must outlive the node.
GObjectNode::GObjectNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager,
                         const SMapObjectIdentity& identity)
    : GBuildingNode(ref, parent, sceneManager), m_identity(&identity), m_objectType(identity.objectType)
{
    logLine("obj node constructor", LOG_INFO);
    m_kind = identity.kind;
    if (identity.madeLog)
        logKeptTraceLine(identity.madeLog);
}

scene::CBaseNode* GObjectNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

bool GObjectNode::update(u32)
{
    return true;
}

void GObjectNode::init(GLevelServices* scene)
{
    // The point id is read as for every level node: objects are named by
    // the number of their path-graph point.
    GBuildingNode::init(scene);
    // Set after the base's init, so the row's type holds whatever that call did.
    m_objectType = m_identity->objectType;
}

void GObjectNode::bindObject(GLevelServices* scene)
{
    // This does not run GBuildingNode::init; a class that calls it instead of init gets only these
    // four values.
    m_gameScene = scene;
    m_kind = m_identity->kind;
    m_objectType = m_identity->objectType;
    // A node named "12" gets point id 12.
    m_pointId = core::parseInt(getName().getText().c_str());
}

void GObjectNode::showHint()
{
    const core::vector3df at = getPosition();
    const core::vector3df size = getBounds();
    // An object at (100, 200) that measures 80 by 60 is pointed at in (140, 215): the middle
    // across, a quarter of the way down.
    showHintArrowAt(core::vector2df(at.x + size.x / 2, at.y + size.y / 4));
}

void GObjectNode::showHintArrowAt(const core::vector2df& at) const
{
    scene::CSceneNode* hud = m_gameScene ? m_gameScene->getInterfaceScene() : nullptr;
    scene::CBaseNode* arrow = hud ? hud->findChild(core::NameId("arrow_top"), 1) : nullptr;
    if (!arrow)
        return;
    arrow->setPosition(core::vector3df(at.x, at.y, 4000));
    arrow->playState(core::NameId("micro_work"));
}

void GObjectNode::releaseCloud()
{
    // A copy is needed because the slot is emptied before the cloud is ended and removed.
    GWeatherNode* cloud = m_weatherNode;
    if (!cloud)
        return;
    // The slot is cleared first: removing the cloud may release it.
    setWeatherNode(nullptr);
    cloud->finishEffect();
    if (m_gameScene)
        m_gameScene->removeWeatherNode(cloud);
}
void GObjectNode::placeCancelButton(scene::CBaseNode* found, core::ref_ptr<scene::CButtonNode>& button,
                                    GLevelServices* scene) const
{
    // The shared reference keeps the button alive while it changes parents; once it is held,
    // `found` is no longer looked at.
    if (!button)
        button = core::share(scene::nodeCast<scene::CButtonNode>(found));
    if (!button)
        return;
    button->setName(core::NameId((core::stringc("clear_button") + core::stringc(m_pointId)).c_str()));
    if (scene::CBaseNode* level = scene ? scene->getSceneNode()->findChild(core::NameId("Scene"), 1) : nullptr)
    {
        // Read before the parent changes, while the position is still relative to the object. A
        // button at (10, -20) in an object at (300, 200) lands at (310, 180) in the level.
        const core::vector3df own = button->getPosition();
        button->setParent(level);
        core::vector3df at = own + getPosition();
        at.z = 100.0f;
        button->setPosition(at);
    }
    button->setVisible(false);
}
} // namespace game
