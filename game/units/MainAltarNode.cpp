/*
 * Runs a repairable altar building that casts three spells, each with its own button and
 * cool-down. After init the altar is broken and its buttons are hidden; setBroken(false) repairs
 * it and shows the buttons the level number allows. A cast starts its cool-down and applies its
 * effect, and update then counts down the active spells until endCooldown enables the button
 * again. The buttons are moved out of the altar to the level root, so the altar must remove them
 * itself. The speed effect is kept in the level graph and ends partway through its cool-down.
 */
#include "game/units/MainAltarNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
// Cool-downs are in milliseconds, as update subtracts its elapsed time from them. Speed works for
// the first 40000 - 20000 = 20000 ms, then its button stays disabled for the other 20000.
constexpr s32 kSpeedCooldown = 40000;
constexpr s32 kGrowCooldown = 30000;
constexpr s32 kAttackCooldown = 30000;
// The speed spell's effect ends when this much of its cool-down is left.
constexpr s32 kSpeedEffectEnd = 20000;
// Also serves as the mark that the speed effect is still on: updateSpeedCooldown compares the
// graph's factor with it.
constexpr s32 kFastWork = 3;
// The focus bubble shows this price as a literal "3" in setFocused, so the two must change
// together.
constexpr u32 kRepairWood = 3;

scene::CTextNode* textChild(scene::CBaseNode* parent, const char* name)
{
    return parent ? scene::nodeCast<scene::CTextNode>(parent->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

GMainAltarNode::GMainAltarNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                               scene::CSceneManager* sceneManager)
    : GBuildingNode(ref, parent, sceneManager)
{
}

GMainAltarNode::~GMainAltarNode()
{
    // The buttons hang under the level root, so removing the altar's own children would not reach
    // them.
    releaseButtons();
}

scene::CBaseNode* GMainAltarNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

// Each slot is cleared after its button is detached, so a repeated call finds nothing left to do.
void GMainAltarNode::releaseButtons()
{
    for (core::ref_ptr<scene::CButtonNode>* button : {&m_speedButton, &m_growButton, &m_attackButton})
        if (*button)
        {
            (*button)->removeFromParent();
            *button = nullptr;
        }
}

void GMainAltarNode::init(GLevelServices* scene)
{
    GBuildingNode::init(scene);
    m_kind = BK_MAIN_ALTAR;
    // These values stand still until a cast sets the matching active flag, and startCooldown sets
    // them afresh.
    m_speedRemaining = kSpeedCooldown;
    m_growRemaining = kGrowCooldown;
    m_attackRemaining = kAttackCooldown;

    // A repeated init would otherwise leave the earlier buttons behind under the level root.
    releaseButtons();
    scene::CBaseNode* levelRoot = scene ? scene->getLevelRoot() : nullptr;
    const std::pair<const char*, core::ref_ptr<scene::CButtonNode>*> buttons[] = {
        {"speedButton", &m_speedButton}, {"growButton", &m_growButton}, {"attackButton", &m_attackButton}};
    for (const auto& [name, slot] : buttons)
    {
        auto* button = scene::nodeCast<scene::CButtonNode>(templatePart(this, name));
        // A missing button leaves its slot null and the altar goes on without it, which is why the
        // slots are tested wherever they are used.
        if (!button)
        {
            logLine(core::stringc("Main altar ") + getName().getText() + " has no spell button " + name, LOG_WARNING);
            continue;
        }
        // The altar shares the button: it lives under the level root from
        // now on.
        *slot = core::share(button);
        // Read before the parent changes, while the button's position is still relative to the
        // altar. An altar at (500, 300) with a button at (20, -40) puts it at (520, 260), with the
        // depth fixed at 300.
        const core::vector3df at = getPosition() + button->getPosition();
        if (levelRoot)
            button->setParent(levelRoot);
        button->setPosition(core::vector3df(at.x, at.y, 300.0f));
    }
    m_speedActive = m_growActive = m_attackActive = false;
    // Must follow the loop above, as it hides the buttons just stored. The broken branch returns
    // early, so no repair is counted here.
    setBroken(true);
    // Without a scene the level counts as 1, which leaves only speed. Level 31 adds grow and level
    // 41 adds attack.
    const s32 level = scene ? scene->getLevelNumber() : 1;
    m_speedAvailable = true;
    m_growAvailable = level >= 31;
    m_attackAvailable = level >= 41;
}

void GMainAltarNode::setBroken(bool broken)
{
    m_broken = broken;
    if (broken)
    {
        showPart(this, "img", false);
        showPart(this, "img_broken", true);
        for (scene::CButtonNode* button : {m_speedButton.get(), m_growButton.get(), m_attackButton.get()})
            if (button)
                button->setVisible(false);
        showPart(this, "anim", false);
        return;
    }
    // Each call with false counts one repair, even when the altar is already whole.
    if (m_gameScene)
        m_gameScene->countRepair();
    // Ends the dust animation that onWorkStarted began.
    if (scene::CBaseNode* dust = templatePart(this, "dust"))
        if (scene::CAnimator* animator = dust->getCurrentAnimator())
            animator->stop(false);
    showPart(this, "img", true);
    showPart(this, "img_broken", false);
    showPart(this, "hit", false);
    if (m_growButton)
        m_growButton->setVisible(m_growAvailable);
    if (m_speedButton)
        m_speedButton->setVisible(m_speedAvailable);
    if (m_attackButton)
        m_attackButton->setVisible(m_attackAvailable);
    showPart(this, "anim", true);
    // While this sign is visible, canOrderRepair refuses and setFocused shows no bubble.
    showPart(this, "g1", false);
}

// Only checks the wood and takes none: 3 is enough, while 2 plays the "n1" notice and refuses. A
// visible sign or a whole altar refuses without a notice.
bool GMainAltarNode::canOrderRepair()
{
    scene::CBaseNode* sign = templatePart(this, "g1");
    if ((sign && sign->isVisible()) || !m_broken)
        return false;
    if (!m_gameScene || m_gameScene->getWood() < kRepairWood)
    {
        playPart(this, "n1", "open");
        return false;
    }
    m_gameScene->setCursor(CK_NORMAL);
    return true;
}

void GMainAltarNode::onWorkStarted()
{
    playPart(this, "dust", "work");
}

void GMainAltarNode::setFocused(bool on)
{
    if (!m_gameScene)
        return;
    scene::CBaseNode* bubble = m_gameScene->getFocusBubble();
    scene::CBaseNode* sign = templatePart(this, "g1");
    if (sign && sign->isVisible())
    {
        if (bubble)
            bubble->setVisible(false);
        m_gameScene->setCursor(CK_NORMAL);
        return;
    }
    m_focusedFlag = on;
    if (!m_broken)
        return;
    showPart(this, "hit", on);
    m_gameScene->setCursor(on ? CK_BUILD : CK_NORMAL);
    if (!bubble)
        return;
    core::vector3df position = getPosition();
    position.z = 5100;
    bubble->setPosition(position);
    bubble->setVisible(on);
    // The bubble comes from the level scene, not from this altar, so all its children are hidden
    // first and just the parts for a repair price are shown again.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    if (scene::CTextNode* title = textChild(bubble, "title"))
    {
        if (dictionary)
            title->setText(dictionary->getText(core::stringc("Altar")));
        title->setVisible(true);
    }
    if (scene::CTextNode* need = textChild(bubble, "inc_text"))
    {
        if (dictionary)
            need->setText(dictionary->getText(core::stringc("Need")));
        need->setVisible(true);
    }
    if (scene::CTextNode* count = textChild(bubble, "inc_count_text"))
    {
        // Red when the wood falls short, black when it suffices, by the same test as
        // canOrderRepair.
        count->setTintColor(m_gameScene->getWood() < kRepairWood ? video::SColor(255, 255, 0, 0)
                                                                   : video::SColor(255, 0, 0, 0));
        count->setText(core::stringw(u"3"));
        count->setVisible(true);
    }
    if (scene::CBaseNode* resources = bubble->findChild(core::NameId("res_img"), 1))
    {
        resources->setVisible(true);
        for (const char* name : {"food", "gold", "ppl"})
            if (scene::CBaseNode* icon = resources->findChild(core::NameId(name), 1))
                icon->setVisible(false);
        if (scene::CBaseNode* wood = resources->findChild(core::NameId("wood"), 1))
            wood->setVisible(true);
    }
}

// The flag and the counter are passed by reference so that the three spells can share this code.
void GMainAltarNode::startCooldown(scene::CButtonNode* button, bool& active, s32& remaining, s32 total)
{
    playCue(SoundCueIds::SkillWork);
    if (button)
    {
        button->setEnabled(false);
        playPart(button, "timing", "work");
    }
    active = true;
    remaining = total;
}

bool GMainAltarNode::stepCooldown(scene::CButtonNode* button, bool& active, s32& remaining, u32 elapsedMs)
{
    // The cast keeps the subtraction signed: 10 ms left minus a 16 ms step gives -6, which
    // endCooldown takes as finished.
    remaining -= static_cast<s32>(elapsedMs);
    return endCooldown(button, active, remaining);
}

// Answers true on the call that ends the cool-down. Speed calls it directly because it has its own
// check to make after the subtraction.
bool GMainAltarNode::endCooldown(scene::CButtonNode* button, bool& active, s32 remaining)
{
    if (remaining > 0)
        return false;
    playCue(SoundCueIds::SkillReady);
    active = false;
    if (button)
        button->setEnabled(true);
    return true;
}

void GMainAltarNode::castSpeed()
{
    // A spell still cooling down is not cast again (its button takes no
    // press then; scripts and tools may still call).
    if (m_speedActive)
        return;
    startCooldown(m_speedButton.get(), m_speedActive, m_speedRemaining, kSpeedCooldown);
    // Without a graph the cool-down still runs, but no work is sped up.
    if (GGraphMov* graph = m_gameScene ? m_gameScene->getLevelGraph() : nullptr)
        graph->workSpeedFactor = kFastWork;
}

void GMainAltarNode::castGrow()
{
    if (m_growActive)
        return;
    startCooldown(m_growButton.get(), m_growActive, m_growRemaining, kGrowCooldown);
    if (m_gameScene)
        for (GFieldNode* field : m_gameScene->getFields())
            field->restore();
}

void GMainAltarNode::castAttack()
{
    if (m_attackActive)
        return;
    startCooldown(m_attackButton.get(), m_attackActive, m_attackRemaining, kAttackCooldown);
    if (m_gameScene)
        m_gameScene->killAllEnemies();
}

void GMainAltarNode::updateSpeedCooldown(u32 elapsedMs)
{
    m_speedRemaining -= static_cast<s32>(elapsedMs);
    GGraphMov* graph = m_gameScene ? m_gameScene->getLevelGraph() : nullptr;
    // The factor test makes this happen once per cast: a step from 20010 to 19994 plays the cue
    // and resets the factor to 1, so later updates skip it. One very long step may end both the
    // effect and the cool-down in the same call.
    if (m_speedRemaining <= kSpeedEffectEnd && graph && graph->workSpeedFactor == kFastWork)
    {
        playCue(SoundCueIds::SkillStop);
        graph->workSpeedFactor = 1;
    }
    endCooldown(m_speedButton.get(), m_speedActive, m_speedRemaining);
}

void GMainAltarNode::updateGrowCooldown(u32 elapsedMs)
{
    stepCooldown(m_growButton.get(), m_growActive, m_growRemaining, elapsedMs);
}

void GMainAltarNode::updateAttackCooldown(u32 elapsedMs)
{
    stepCooldown(m_attackButton.get(), m_attackActive, m_attackRemaining, elapsedMs);
}

bool GMainAltarNode::update(u32 elapsedMs)
{
    if (m_speedActive)
        updateSpeedCooldown(elapsedMs);
    if (m_growActive)
        updateGrowCooldown(elapsedMs);
    if (m_attackActive)
        updateAttackCooldown(elapsedMs);
    return true;
}
} // namespace game
