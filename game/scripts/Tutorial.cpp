/*
 * Runs the dialogs, hints and arrow that level scripts show on the HUD. Both dialog kinds read
 * numbered dictionary lines until a key has no text, so the dictionary alone sets their length;
 * clicks bring the next line through onPanelClick. While a dialog is active, isLevelPaused holds
 * back the level's steps, and the scene's objects stay disabled until the panels close. HUD nodes
 * are looked up by name on each use, and a missing one leaves out its part of the display.
 */
#include "game/scripts/Tutorial.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
core::stringc number(u32 value)
{
    return core::stringc(static_cast<s32>(value));
}

void hideChildren(scene::CBaseNode* node)
{
    if (!node)
        return;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        node->getChild(i)->setVisible(false);
}

scene::CBaseNode* childOf(scene::CBaseNode* node, const char* name)
{
    return node ? node->findChild(core::NameId(name), 1) : nullptr;
}

scene::CBaseNode* childOf(scene::CBaseNode* node, const core::stringc& name)
{
    return node ? node->findChild(core::NameId(name.c_str()), 1) : nullptr;
}

// A panel without a bubble is left as it is; a bubble without a text node is still shown.
void setBubbleText(scene::CBaseNode* panel, const core::stringw& lineText)
{
    scene::CBaseNode* bubble = childOf(panel, "bubble");
    if (auto* textNode = dynamic_cast<scene::CTextNode*>(childOf(bubble, "text")))
        textNode->setText(lineText);
    if (bubble)
        bubble->setVisible(true);
}
} // namespace

QXTutorial::QXTutorial(const content::SContentRef& ref, scene::CBaseNode* parent,
                       scene::CSceneManager* sceneManager, bool mostDerived)
    : CBaseNode(ref, parent, sceneManager)
{
    (void)mostDerived;
}

QXTutorial::~QXTutorial() = default;

bool QXTutorial::update(u32)
{
    return false;
}

void QXTutorial::setUpMap(GGamePlayScene* playScene)
{
    scene = playScene;
}

void QXTutorial::init(GGamePlayScene* playScene)
{
    scene = playScene;
}

void QXTutorial::onEvent(s32)
{
}

// ---- dictionary and HUD -----------------------------------------------------

core::stringw QXTutorial::text(const core::stringc& key)
{
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    // Uses the same form as a missing key, so without a dictionary isMissing still recognises it
    // and dialogs end instead of showing raw keys.
    if (!dictionary)
        return core::stringw(u"%") + core::stringw(key.c_str()) + core::stringw(u"%");
    return dictionary->getText(key);
}

namespace
{
// Rebuilds the marker that text gives for an unknown key: for Dialog7_3 that is %Dialog7_3%. This
// is how a dialog finds its end.
bool isMissing(const core::stringw& found, const core::stringc& key)
{
    return found == core::stringw(u"%") + core::stringw(key.c_str()) + core::stringw(u"%");
}
} // namespace

scene::CBaseNode* QXTutorial::hud(const char* name) const
{
    scene::CSceneNode* interfaceScene = scene ? scene->getInterfaceScene() : nullptr;
    scene::CBaseNode* node = interfaceScene ? interfaceScene->findChild(core::NameId(name), 1) : nullptr;
    // The insert comes last in the test, so a name is recorded only when an interface scene exists
    // and lacks the node. The lookup itself is repeated on each call, so a node added later is
    // still found.
    if (!node && interfaceScene && m_missingHud.insert(name).second)
        logLine(core::stringc("level ") + core::stringc(levelNumber) + " script: the HUD has no node \"" + name +
                    "\"; what it shows is left out",
                LOG_WARNING);
    return node;
}

scene::CBaseNode* QXTutorial::hud(const char* name, const char* child) const
{
    return childOf(hud(name), child);
}

scene::CBaseNode* QXTutorial::levelNode(const char* name, s32 depth) const
{
    scene::CSceneNode* root = scene ? scene->getLevelRoot() : nullptr;
    return root ? root->findChild(core::NameId(name), depth) : nullptr;
}

void QXTutorial::setHudVisible(const char* name, bool visible) const
{
    if (scene::CBaseNode* node = hud(name))
        node->setVisible(visible);
}

void QXTutorial::playDialogCue() const
{
    if (audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr)
        sounds->play(SoundCueIds::Dialog, false, 0);
}

void QXTutorial::logMissingEntry(const char* what, u32 index, bool wrongClass) const
{
    // The steps look their entries up every tick, and an entry can be
    // missing for a while (a build place leaves the list while its building
    // is under way): each is reported once.
    const std::string key = std::string(what) + " " + std::to_string(index) + (wrongClass ? " class" : "");
    if (!m_missingEntries.insert(key).second)
        return;
    logLine(core::stringc("level ") + core::stringc(levelNumber) + " script: " + what + " " + number(index) +
                (wrongClass ? " is not of the class the script expects" : " is not in the level"),
            LOG_WARNING);
}

bool QXTutorial::isLevelPaused() const
{
    if (dialogActive || partDialogActive)
        return true;
    // The artefact panel has no flag of its own; its visibility is the state. Hiding it is what
    // lets the steps go on.
    scene::CBaseNode* artefacts = hud("artef_panel");
    return artefacts && artefacts->isVisible();
}

// ---- dialogs ------------------------------------------------------------------

core::stringc QXTutorial::dialogKey(u32 line) const
{
    return core::stringc("Dialog") + core::stringc(levelNumber) + "_" + number(line);
}

core::stringc QXTutorial::partKey(u32 line) const
{
    return core::stringc("Dialog") + core::stringc(levelNumber) + "_" + number(partIndex) + "_" + number(line);
}

// Disables the scene's objects, so each opening needs a matching closeDialogPanels to enable them
// again.
void QXTutorial::openDialogPanels(const core::stringc& left, const core::stringc& right,
                                  const core::stringw& firstLine)
{
    if (scene)
        scene->setObjectsEnabled(false);
    setHudVisible("tutorial_right", true);
    setHudVisible("tutorial", true);
    scene::CBaseNode* leftPanel = hud("tutorial");
    scene::CBaseNode* rightPanel = hud("tutorial_right");
    scene::CBaseNode* leftPeople = childOf(leftPanel, "ppl");
    // Hides the portraits of an earlier dialog first, or two speakers could show at once. A name
    // with no matching portrait leaves the panel without one.
    hideChildren(leftPeople);
    if (scene::CBaseNode* portrait = childOf(leftPeople, left))
        portrait->setVisible(true);
    scene::CBaseNode* rightPeople = childOf(rightPanel, "ppl");
    hideChildren(rightPeople);
    if (scene::CBaseNode* portrait = childOf(rightPeople, right))
        portrait->setVisible(true);
    // The right bubble waits for line 2.
    if (scene::CBaseNode* bubble = childOf(rightPanel, "bubble"))
        bubble->setVisible(false);
    setBubbleText(leftPanel, firstLine);
    playDialogCue();
}

void QXTutorial::showLine(u32 line, const core::stringw& lineText)
{
    const bool right = line % 2 == 0;
    setBubbleText(hud(right ? "tutorial_right" : "tutorial"), lineText);
    if (scene::CBaseNode* other = hud(right ? "tutorial" : "tutorial_right", "bubble"))
        other->setVisible(false);
    playDialogCue();
}

void QXTutorial::closeDialogPanels()
{
    if (scene)
        scene->setObjectsEnabled(true);
    setHudVisible("tutorial_right", false);
    setHudVisible("tutorial", false);
}

void QXTutorial::startDialog(core::stringc left, core::stringc right)
{
    dialogLine = 1;
    const core::stringc key = dialogKey(1);
    const core::stringw first = text(key);
    if (isMissing(first, key))
    {
        // No panel has been opened yet, so there is nothing to close. Step 1 is set here just as
        // at a dialog's normal end, so the level starts the same way.
        dialogActive = false;
        TutorialStep = 1;
        return;
    }
    dialogActive = true;
    openDialogPanels(left, right, first);
}

void QXTutorial::nextDialogLine()
{
    // Advances before looking up: after the last line of a four-line dialog, dialogLine becomes 5,
    // Dialog<N>_5 is missing and the dialog ends.
    ++dialogLine;
    const core::stringc key = dialogKey(dialogLine);
    const core::stringw line = text(key);
    if (isMissing(line, key))
    {
        dialogActive = false;
        TutorialStep = 1;
        closeDialogPanels();
        return;
    }
    showLine(dialogLine, line);
}

void QXTutorial::startPartDialog(core::stringc left, core::stringc right)
{
    partLine = 1;
    const core::stringc key = partKey(1);
    const core::stringw first = text(key);
    if (isMissing(first, key))
    {
        // Unlike the opening dialog, a missing part leaves TutorialStep alone, and partIndex too,
        // so the next call asks for the same part.
        logLine(core::stringc("no part dialog ") + key, LOG_INFO);
        partDialogActive = false;
        return;
    }
    if (scene::CBaseNode* panel = hud("active_panel"))
        panel->playState(core::NameId("default"));
    partDialogActive = true;
    openDialogPanels(left, right, first);
}

void QXTutorial::nextPartDialogLine()
{
    ++partLine;
    const core::stringc key = partKey(partLine);
    const core::stringw line = text(key);
    if (isMissing(line, key))
    {
        partDialogActive = false;
        // Moves on only now, since partKey needs the same number for each line of the running
        // part. TutorialStep is left to the level's own script.
        ++partIndex;
        closeDialogPanels();
        return;
    }
    showLine(partLine, line);
}

// ---- panels and hints -----------------------------------------------------------

void QXTutorial::onPanelClick(bool fromList)
{
    // The order decides who gets the click: the opening dialog, then a part dialog, then the hint
    // panel, then the artefact panel.
    if (dialogActive)
    {
        nextDialogLine();
        return;
    }
    if (partDialogActive)
    {
        nextPartDialogLine();
        return;
    }
    if (scene::CBaseNode* list = hud("tutorial_list"); list && list->isVisible())
    {
        // A click elsewhere is used up without effect, so the hint stays until its own panel is
        // clicked.
        if (fromList)
            hidePanels();
        return;
    }
    if (scene::CBaseNode* artefacts = hud("artef_panel"); artefacts && artefacts->isVisible())
    {
        artefacts->setVisible(false);
        if (scene)
            scene->setObjectsEnabled(true);
        return;
    }
    hidePanels();
    setHudVisible("tutorial", false);
    setHudVisible("tutorial_right", false);
    setHudVisible("artef_panel", false);
}

// An unknown key shows as its %key% marker, since the result of text is not checked here.
void QXTutorial::showHintText(core::stringc key, core::stringc, s32)
{
    setHudVisible("tutorial_list", true);
    if (auto* textNode = dynamic_cast<scene::CTextNode*>(hud("tutorial_list", "text")))
        textNode->setText(text(key));
    playDialogCue();
}

void QXTutorial::hidePanels()
{
    setHudVisible("tutorial_right", false);
    setHudVisible("tutorial", false);
    setHudVisible("arrow_tutorial", false);
    setHudVisible("tutorial_list", false);
}

void QXTutorial::setHintsEnabled(bool enabled)
{
    hintsEnabled = enabled;
    if (enabled)
        return;
    // Hides the nodes directly: hideHints and hideArrow test hintsEnabled, which is already false,
    // and would do nothing. The dialog panels are left alone.
    setHudVisible("tutorial_list", false);
    setHudVisible("arrow_tutorial", false);
}

core::vector3df QXTutorial::arrowTarget(const scene::CBaseNode* node, f32 dx, f32 dy)
{
    // A null node still gives a usable point, the origin at the arrow's depth, so pointArrow would
    // show the arrow there.
    if (!node)
        return core::vector3df(0, 0, 5050);
    const core::vector3df& at = node->getPosition();
    // The node's own depth is dropped. A node at (300, 200) with offsets 10 and -40 gives (310,
    // 160, 5050).
    return core::vector3df(at.x + dx, at.y + dy, 5050);
}

void QXTutorial::pointArrow(const core::vector3df& target, const char* state)
{
    if (!hintsEnabled)
        return;
    scene::CBaseNode* arrow = hud("arrow_tutorial");
    if (!arrow)
        return;
    // Takes x and y from the target and sets the depth itself, so a target not made by arrowTarget
    // works too.
    arrow->setPosition(core::vector3df(target.x, target.y, 5050));
    arrow->setVisible(true);
    arrow->playState(core::NameId(state));
}

void QXTutorial::hideArrow()
{
    if (hintsEnabled)
        setHudVisible("arrow_tutorial", false);
}

void QXTutorial::hint(const char* key, const char* speaker, s32 flag)
{
    if (hintsEnabled)
        showHintText(core::stringc(key), core::stringc(speaker), flag);
}

// Also puts away the dialog panels, since hidePanels covers them, but leaves the dialog flags
// unchanged.
void QXTutorial::hideHints()
{
    if (hintsEnabled)
        hidePanels();
}
} // namespace game
