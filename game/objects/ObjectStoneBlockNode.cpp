#include "game/objects/ObjectStoneBlockNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"

using namespace ketra;

namespace game
{
namespace
{
const char* const kMarkers[3] = {"g1", "g2", "g3"};
constexpr s32 kPushMs = 3000;
constexpr s32 kSetDownMs = 500;

void playCue(const char* name)
{
    if (CKetraDevice* device = getDevice())
        if (audio::CSoundManager* sounds = device->getSoundManager())
            sounds->play(core::NameId(name), false, 0);
}

scene::CTextNode* bubbleText(scene::CBaseNode* bubble, const char* name)
{
    return bubble ? scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

GObjectStoneBlockNode::GObjectStoneBlockNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                             scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 33;
}

GObjectStoneBlockNode::~GObjectStoneBlockNode() = default;

scene::CBaseNode* GObjectStoneBlockNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectStoneBlockNode::playOwn(const char* state)
{
    // The push is the level node's own state, so that the workers under it
    // ride along; a node without one lets its look play it.
    const core::NameId name(state);
    if (getStateAnimator(name))
        playState(name);
    else if (scene::CControlNode* root = getTemplateRoot())
        root->playState(name);
}

bool GObjectStoneBlockNode::hasLeftPart() const
{
    return findChild(core::NameId("left"), 1) != nullptr;
}

void GObjectStoneBlockNode::init(GGamePlayScene* scene)
{
    bindObject(scene, OT_OTHER);
    m_kind = 33;
    m_active = true;
    for (GCastlePeopleNode*& slot : m_slots)
        slot = nullptr;
    m_assigned = 0;
    m_working = 0;
    m_pushing = false;
    m_pushTimer = 0;
    m_pushDone = false;
    m_savedParent = this;
    for (bool& taken : m_positionTaken)
        taken = false;

    placeCancelButton(templatePart(this, "clear_button"), m_cancelButton, scene);
}

scene::CBaseNode* GObjectStoneBlockNode::getCancelButton() const
{
    return m_cancelButton.get();
}

bool GObjectStoneBlockNode::onClick()
{
    // A pushed block has nothing left to push: it takes no second job.
    if (!m_active)
        return false;
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    const s32 players = castle ? castle->getWorkerCount() : 0;
    if (m_assigned >= 3 || players == static_cast<s32>(m_requestedWorkers) || !m_inputAllowed)
        return false;
    for (const char* marker : kMarkers)
    {
        const scene::CBaseNode* node = templatePart(this, marker);
        if (node && !node->isVisible())
            return true;
    }
    return false;
}

void GObjectStoneBlockNode::hideMarkers()
{
    for (const char* marker : kMarkers)
        showPart(this, marker, false);
}

void GObjectStoneBlockNode::showWorkerMarkers(bool show)
{
    if (show)
    {
        for (const char* marker : kMarkers)
        {
            scene::CBaseNode* node = templatePart(this, marker);
            if (node && !node->isVisible())
            {
                node->setVisible(true);
                node->playState(core::NameId("open"));
                playCue("Add_Target");
                addRequestedWorker();
                return;
            }
        }
        return;
    }
    setRequestedWorkers(0);
    m_assigned = 0;
    playPart(this, "n1", "open");
    hideMarkers();
    playCue("Delete_Target");
    for (bool& taken : m_positionTaken)
        taken = false;
}

void GObjectStoneBlockNode::releaseWorkerMarker()
{
    for (int i = 2; i >= 0; --i)
    {
        scene::CBaseNode* node = templatePart(this, kMarkers[i]);
        if (node && node->isVisible())
        {
            node->setVisible(false);
            removeRequestedWorker();
            playCue("Delete_Target");
            return;
        }
    }
}

core::vector3df GObjectStoneBlockNode::takeWorkPosition()
{
    static const core::vector3df kOffsets[3] = {core::vector3df(0, 0, 0), core::vector3df(-10, -10, 0),
                                                core::vector3df(10, 10, 0)};
    for (u32 i = 0; i < 3; ++i)
        if (!m_positionTaken[i])
        {
            m_positionTaken[i] = true;
            m_workOffset = kOffsets[i];
            m_workPlace = hasLeftPart() ? "right_top" : "left_top";
            break;
        }
    ++m_assigned;
    return m_workOffset;
}

void GObjectStoneBlockNode::onWorkerArrived(GCastlePeopleNode* worker)
{
    if (!worker || !m_active || m_pushing || m_pushDone)
        return;
    dropStaleSlots();
    if (m_working >= 3)
        return;
    for (GCastlePeopleNode* present : m_slots)
        if (present == worker)
            return;
    for (GCastlePeopleNode*& slot : m_slots)
        if (!slot)
        {
            slot = worker;
            break;
        }
    worker->shielded = true;
    ++m_working;
    if (m_cancelButton)
        m_cancelButton->setVisible(true);
    if (m_working == 3)
        startPush();
}

void GObjectStoneBlockNode::startPush()
{
    if (m_cancelButton)
        m_cancelButton->setVisible(false);
    m_pushing = true;
    m_pushTimer = 0;
    playOwn("work");
    hideMarkers();
    m_savedParent = m_slots[0] && m_slots[0]->getParent() ? m_slots[0]->getParent() : this;
    const bool left = hasLeftPart();
    static const char* const kRight[3] = {"pos1", "pos2", "pos3"};
    static const char* const kLeft[3] = {"pos4", "pos5", "pos6"};
    for (u32 i = 0; i < 3; ++i)
    {
        GCastlePeopleNode* worker = m_slots[i];
        if (!worker)
            continue;
        // The pushers ride with the block.
        worker->setParent(this);
        const scene::CBaseNode* spot = templatePart(this, left ? kLeft[i] : kRight[i]);
        const core::vector3df at = spot ? spot->getPosition() : core::vector3df();
        worker->setPosition(core::vector3df(at.x, at.y, 15.0f));
    }
}

bool GObjectStoneBlockNode::update(u32 elapsedMs)
{
    if (!m_pushing && !m_pushDone)
        dropStaleSlots();
    const s32 ms = static_cast<s32>(elapsedMs);
    if (m_pushing)
    {
        m_pushTimer += ms;
        if (m_pushTimer >= kPushMs)
        {
            m_active = false;
            m_pushing = false;
            m_pushDone = true;
            m_pushTimer = 0;
            showPart(this, "img", false);
            playOwn("back");
            for (GCastlePeopleNode* worker : m_slots)
                if (worker)
                {
                    worker->setAnimationPrefix(core::stringc());
                    worker->setDirectionName(core::stringc("right_bottom"));
                    worker->playAnimation();
                }
        }
    }
    if (m_pushDone)
    {
        m_pushTimer += ms;
        if (m_pushTimer >= kSetDownMs)
        {
            m_pushDone = false;
            for (GCastlePeopleNode* worker : m_slots)
                if (worker && worker->getParent() == this)
                {
                    worker->setParent(m_savedParent && m_savedParent != this ? m_savedParent : getParent());
                    worker->setPosition(worker->getWalkPosition());
                }
            stopAllWork();
        }
    }
    return true;
}

void GObjectStoneBlockNode::stopAllWork()
{
    // Workers still riding on the block are set down first.
    for (GCastlePeopleNode* worker : m_slots)
        if (worker)
        {
            worker->shielded = false;
            if (worker->getParent() == this)
            {
                worker->setParent(m_savedParent && m_savedParent != this ? m_savedParent : getParent());
                worker->setPosition(worker->getWalkPosition());
            }
        }
    m_pushing = false;
    m_pushDone = false;
    if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
        castle->cancelBuildingOrders(m_pointId);
    for (GCastlePeopleNode*& slot : m_slots)
        slot = nullptr;
    m_assigned = 0;
    m_working = 0;
    setRequestedWorkers(0);
    for (bool& taken : m_positionTaken)
        taken = false;
    hideMarkers();
    playCue("Delete_Target");
    if (m_cancelButton)
        m_cancelButton->setVisible(false);
}

void GObjectStoneBlockNode::onWorkerLeft(GCastlePeopleNode* worker)
{
    if (!worker)
        return;
    // A worker who leaves is no longer protected by the block.
    worker->shielded = false;
    if (worker->getParent() == this)
    {
        worker->setParent(m_savedParent && m_savedParent != this ? m_savedParent : getParent());
        worker->setPosition(worker->getWalkPosition());
    }
    bool freed = false;
    for (int i = 2; i >= 0 && !freed; --i)
        if (m_slots[i] == worker)
        {
            m_slots[i] = nullptr;
            m_assigned = m_assigned > 0 ? m_assigned - 1 : 0;
            m_working = m_working > 0 ? m_working - 1 : 0;
            m_positionTaken[i] = false;
            showPart(this, kMarkers[i], false);
            removeRequestedWorker();
            freed = true;
        }
    if (!freed)
    {
        const s32 number = worker->getWorkSlot();
        if (number >= 1 && number <= 3)
        {
            showPart(this, kMarkers[number - 1], false);
            m_assigned = m_assigned > 0 ? m_assigned - 1 : 0;
            m_positionTaken[number - 1] = false;
            removeRequestedWorker();
        }
    }
    if (m_working == 0 && m_cancelButton)
        m_cancelButton->setVisible(false);
}

void GObjectStoneBlockNode::dropStaleSlots()
{
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    for (u32 i = 0; i < 3; ++i)
    {
        GCastlePeopleNode* worker = m_slots[i];
        if (!worker)
            continue;
        bool present = false;
        if (castle)
            for (const GCastlePeopleNode* walker : castle->getBuildingWorkers())
                if (walker == worker)
                {
                    present = walker->targetBuilding == this && walker->state == WS_WORKING;
                    break;
                }
        if (present)
            continue;
        logLine(core::stringc("stone block ") + getName().getText() + " lets go of a worker who has left", LOG_INFO);
        m_slots[i] = nullptr;
        m_assigned = m_assigned > 0 ? m_assigned - 1 : 0;
        m_working = m_working > 0 ? m_working - 1 : 0;
        m_positionTaken[i] = false;
        showPart(this, kMarkers[i], false);
        removeRequestedWorker();
        if (m_working == 0 && m_cancelButton)
            m_cancelButton->setVisible(false);
    }
}

void GObjectStoneBlockNode::setFocused(bool focused)
{
    GGamePlayScene* level = m_gameScene;
    if (!level)
        return;
    scene::CBaseNode* bubble = level->getFocusBubble();
    if (!m_active || !m_inputAllowed)
    {
        level->setCursor(CK_NORMAL);
        if (bubble)
            bubble->setVisible(false);
        return;
    }
    m_focusedFlag = focused;
    level->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    if (!bubble)
        return;
    const core::vector3df at = getPosition();
    bubble->setPosition(core::vector3df(at.x + 70, at.y + 30, 5100));
    bubble->setVisible(focused);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    if (scene::CTextNode* title = bubbleText(bubble, "title"))
    {
        if (dictionary)
            title->setText(dictionary->getText(core::stringc("Stone_block")));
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
        GObjectCastleNode* castle = level->getCastle();
        const s32 players = castle ? castle->getWorkerCount() : 0;
        count->setTintColor(players < 3 ? video::SColor(255, 255, 0, 0) : video::SColor(255, 0, 0, 0));
        count->setText(core::stringw(3 - m_working));
        count->setVisible(true);
    }
    if (scene::CBaseNode* pictures = bubble->findChild(core::NameId("res_img"), 1))
    {
        pictures->setVisible(true);
        for (const char* name : {"food", "wood", "gold", "ppl"})
            if (scene::CBaseNode* picture = pictures->findChild(core::NameId(name), 1))
                picture->setVisible(core::stringc(name) == "ppl");
    }
}

void GObjectStoneBlockNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 70, at.y + 30));
}
} // namespace game
