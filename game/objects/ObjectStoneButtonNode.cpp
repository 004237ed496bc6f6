/*
 * Makes a switch that a worker holds down by standing on it. press and release pass the change on
 * to the level's bridge or gates, and m_worker remembers who stands there. The marker "g1" blocks
 * further clicks while it is visible; press and release both hide it. sendSwitchWorkersHome frees
 * the workers of the whole level's buttons, and the bridge calls it once it is fully open.
 */
#include "game/objects/ObjectStoneButtonNode.h"

#include "game/level/LevelServices.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/ObjectStoneBridgeNode.h"
#include "game/objects/ObjectStoneGatesNode.h"

using namespace ketra;

namespace game
{
namespace
{
} // namespace

GObjectStoneButtonNode::GObjectStoneButtonNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                               scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_STONE_BUTTON))
{
}

scene::CBaseNode* GObjectStoneButtonNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectStoneButtonNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_worker = nullptr;
    m_active = true;
}

GObjectNode* GObjectStoneButtonNode::firstPassage() const
{
    if (!m_gameScene)
        return nullptr;
    // The first bridge or gates in the level's object list wins, so the buttons of a level share
    // one passage. That is how two buttons together can raise both halves of a bridge.
    for (GObjectNode* object : m_gameScene->getMapObjects())
        if (object && (object->getKind() == MK_STONE_BRIDGE ||
                       object->getKind() == MK_STONE_GATES))
            return object;
    return nullptr;
}

bool GObjectStoneButtonNode::onClick()
{
    const scene::CBaseNode* marker = templatePart(this, "g1");
    if (marker && marker->isVisible())
        return false;
    // With its passage open for good the switch holds nothing: no worker is
    // sent to stand on it.
    const GObjectNode* passage = firstPassage();
    // A button that is still held skips this test, so its worker can be called off even when the
    // passage is open. A level without a passage does not block the click.
    if (!m_worker && passage && !passage->isActive())
        return false;
    if (!m_worker)
        return true;
    // A second click frees the button.
    if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
        castle->sendWorkerHome(m_worker);
    // False here too, since this click called a worker off and asks for no new one.
    return false;
}

void GObjectStoneButtonNode::press(GCastlePeopleNode* worker)
{
    m_active = false;
    // A second worker does not replace the first and does not open the passage another stage.
    if (m_worker)
        return;
    showPart(this, "g1", false);
    // The worker is stored before open() is called, because opening a bridge fully goes straight
    // on to sendSwitchWorkersHome, which looks for workers standing on buttons.
    m_worker = worker;
    if (GObjectNode* passage = firstPassage())
    {
        if (auto* bridge = scene::nodeCast<GObjectStoneBridgeNode>(passage))
            bridge->open();
        else if (auto* gates = scene::nodeCast<GObjectStoneGatesNode>(passage))
            gates->open();
    }
    playPart(this, "img", "down");
}

void GObjectStoneButtonNode::release()
{
    m_active = true;
    showPart(this, "g1", false);
    playCue(SoundCueIds::DeleteTarget);
    // With nobody on the button, the steps above merely take back the marker. Returning here keeps
    // close() from undoing a stage that this button did not raise.
    if (!m_worker)
        return;
    if (GObjectNode* passage = firstPassage())
    {
        if (auto* bridge = scene::nodeCast<GObjectStoneBridgeNode>(passage))
            bridge->close();
        else if (auto* gates = scene::nodeCast<GObjectStoneGatesNode>(passage))
            gates->close();
    }
    m_worker = nullptr;
    playPart(this, "img", "up");
}

void GObjectStoneButtonNode::onWorkerLeft(GCastlePeopleNode* worker)
{
    // While the button is free, any worker's leaving resets it; while it is held, only the
    // holder's does, so another worker turning away does not lift it.
    if (!m_worker || m_worker == worker)
        release();
}

void GObjectStoneButtonNode::setFocused(bool focused)
{
    if (!m_gameScene)
        return;
    const scene::CBaseNode* marker = templatePart(this, "g1");
    // With the marker showing, a click would be refused, so no hit cursor or text is offered.
    if (marker && marker->isVisible())
    {
        hideBubble(m_gameScene);
        m_gameScene->setCursor(CK_NORMAL);
        return;
    }
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    const core::vector3df at = getPosition();
    const GObjectNode* passage = firstPassage();
    // A standing worker decides first, so a held button reads "Free" even if the passage is open.
    // With no worker and no passage the text is "Activate".
    const char* text = m_worker ? "Free" : passage && !passage->isActive() ? "Way_open" : "Activate";
    showTextBubble(m_gameScene, focused, core::vector2df(at.x + 35, at.y + 10), nullptr, text);
}

void sendSwitchWorkersHome(GLevelServices* scene)
{
    // Without a level or a castle nothing happens.
    GObjectCastleNode* castle = scene ? scene->getCastle() : nullptr;
    if (!castle)
        return;
    for (GObjectNode* object : scene->getMapObjects())
        if (auto* button = scene::nodeCast<GObjectStoneButtonNode>(object))
            if (GCastlePeopleNode* worker = button->getStandingWorker())
                castle->sendWorkerHome(worker);
}
} // namespace game
