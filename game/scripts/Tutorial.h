#pragma once

#include <set>
#include <string>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/BaseNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"

namespace game
{
// The base of the level scripts: one object per level, created when the
// level is laid out as a child of the level root (drawing nothing, with the
// controller's second scene manager), started on the level's first press and
// advanced by the play scene's tick.
//
// It runs the level's opening dialog on the HUD ("tutorial" on the left,
// "tutorial_right" on the right, lines "Dialog<N>_<i>" from the dictionary),
// the numbered part dialogs, the hint panel "tutorial_list" and the hint
// arrow "arrow_tutorial".  Each level's class (QXTutorial_level<N>) sets
// levelNumber (and a first step if it needs one) in its constructor,
// overrides init to store the scene, find its targets and call startDialog,
// and overrides update with its step machine:
//
//     bool update(u32 ms) override
//     {
//         if (isLevelPaused())
//             return true;
//         stepTimer += ms;
//         if (TutorialStep == 1 && stepTimer >= 2000)
//         {
//             TutorialStep = 2;
//             stepTimer = 0;
//             hint("Monolog7_1");
//             pointArrow(m_hutArrow, "micro_work");
//         }
//         return true;
//     }
//
// Hints and the arrow are shown only while hintsEnabled is set; the step
// machine and everything it does to the level run either way.
class QXTutorial : public ketra::core::ITask, public ketra::scene::CBaseNode
{
    // The step machine runs as a task, not on flow events.
    KETRA_NODE_FAMILY_PASSES_FLOW_EVENTS(ketra::scene::CBaseNode)

public:
    QXTutorial(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
               ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);
    ~QXTutorial() override;

    // ---- the operations each level may override ----
    // One tick of the level's step machine; the base does nothing and
    // answers false.
    bool update(ketra::u32 elapsedMs) override;
    // How the map stands when the level begins (a teleport broken, a glow
    // lit), set when the level is laid out, before its start card shows,
    // so that the card shows the level as it will be played.  The base
    // binds the script to its play scene; init follows on the first press.
    virtual void setUpMap(GGamePlayScene* playScene);
    // Binds the script to its play scene (the base stores it; levels call
    // QXTutorial::init first, then set up and end with startDialog).
    virtual void init(GGamePlayScene* playScene);
    // A click while something of the script is on screen: advances the
    // dialog, closes the hint panel (only a click on the panel itself) or
    // the artefact panel, or puts everything away.
    virtual void onPanelClick(bool fromList);
    // Something happened on the level: a ScriptEvent (ScriptEvents.h) sent
    // through the scene.
    using ketra::scene::CBaseNode::onEvent;
    virtual void onEvent(ketra::s32 code);
    // The opening dialog between two speakers (portrait names under "ppl").
    // Without a first line the dialog is skipped: step 1, nothing shown.
    virtual void startDialog(ketra::core::stringc left, ketra::core::stringc right);
    // Part dialog number partIndex between two speakers.
    virtual void startPartDialog(ketra::core::stringc left, ketra::core::stringc right);
    virtual void nextDialogLine();
    virtual void nextPartDialogLine();
    // Shows the hint panel with the key's text (the speaker and the flag
    // change nothing that is shown).
    virtual void showHintText(ketra::core::stringc key, ketra::core::stringc speaker, ketra::s32 flag);
    // Hides both dialog panels, the hint arrow and the hint panel.
    virtual void hidePanels();
    // Whether the script may still send enemies onto the map; a level whose
    // script knows it never will again answers false.
    virtual bool mayStillSendEnemies() const { return true; }
    // The one kind of enemy the script may still send; null when it may
    // send several kinds, or does not say.
    virtual const char* kindOfEnemiesStillToCome() const { return nullptr; }
    // The dictionary key of what opens a build menu entry the level does
    // not offer (a `BuildingKind`): by default, nothing in this land does.
    virtual const char* lockedBuildingKey(ketra::s32) const { return "Build_locked"; }
    // The script sends enemies only while fewer than this many stand on the
    // map; 0 for a script that sends them whatever stands.
    virtual ketra::u32 enemiesComeWhileFewerThan() const { return 0; }
    // Whether the script may still unlock the altars of a weather; only a
    // script that does so ever answers true.
    virtual bool mayStillUnlockAltar(ketra::s32) const { return false; }
    // How many workers must stand on switches at one time for the script to
    // open the map object; 0 for an object the script opens no such way.
    virtual ketra::u32 workersToOpen(const GObjectNode&) const { return 0; }
    // Whether the script shows the hidden map object once what stands before
    // it is cleared, after which only a worker's paid job opens it.
    virtual bool paidOnceShown(const GObjectNode&) const { return false; }
    // The map object whose clearing makes the script show the pickup of that
    // index; null for a pickup the script shows no such way.
    virtual const GObjectNode* pickupShownBy(ketra::u32) const { return nullptr; }

    // Hints on or off; off hides the hint panel and the arrow at once.
    void setHintsEnabled(bool enabled);
    bool isDialogActive() const { return dialogActive; }
    bool isPartDialogActive() const { return partDialogActive; }
    bool areHintsEnabled() const { return hintsEnabled; }
    ketra::s32 getStep() const { return TutorialStep; }
    ketra::u32 getStepTimer() const { return stepTimer; }
    ketra::u32 getDialogLine() const { return dialogLine; }
    ketra::u32 getPartIndex() const { return partIndex; }
    // The level this script belongs to, 1 to 50.
    ketra::s32 getScriptLevel() const { return levelNumber; }
    GGamePlayScene* getGameScene() const { return scene; }

protected:
    // ---- helpers for the level scripts ----
    // True while the level's steps must wait: a dialog is up or the
    // artefact panel shows.  Every level's update starts with it.
    bool isLevelPaused() const;
    // A HUD node by name among the interface scene's children, and a child
    // of that node by name (both one level deep); null when missing.
    ketra::scene::CBaseNode* hud(const char* name) const;
    ketra::scene::CBaseNode* hud(const char* name, const char* child) const;
    // A node by name among the level root's children (one level deep), and
    // anywhere below it (depth -1); null when missing.
    ketra::scene::CBaseNode* levelNode(const char* name, ketra::s32 depth = 1) const;
    // The list entries by index, cast to the class the level expects; a
    // short list or another class logs a warning and gives null.
    template <class T = GObjectNode> T* mapObject(ketra::u32 index) const
    {
        return entry<T>(scene ? &scene->getMapObjects() : nullptr, index, "map object");
    }
    template <class T = GResourceNode> T* pickup(ketra::u32 index) const
    {
        return entry<T>(scene ? &scene->getPickups() : nullptr, index, "pickup");
    }
    template <class T = GFieldNode> T* field(ketra::u32 index) const
    {
        return entry<T>(scene ? &scene->getFields() : nullptr, index, "field");
    }
    template <class T = GBuildingNode> T* building(ketra::u32 index) const
    {
        return entry<T>(scene ? &scene->getBuildings() : nullptr, index, "building");
    }
    // Building i while the list holds it; null, and nothing said, while a
    // place is out of the list (its building is under way).
    GBuildingNode* listedBuilding(ketra::u32 index) const
    {
        return scene && index < scene->getBuildings().size() ? building(index) : nullptr;
    }
    // An arrow target: the node's position plus an offset, at the arrow's
    // depth 5050 (a zero vector for a null node).
    static ketra::core::vector3df arrowTarget(const ketra::scene::CBaseNode* node, ketra::f32 dx = 0,
                                              ketra::f32 dy = 0);
    // While hints are on: shows "arrow_tutorial" at the target (depth 5050)
    // playing the state ("big_work" or "micro_work").
    void pointArrow(const ketra::core::vector3df& target, const char* state);
    // While hints are on: hides "arrow_tutorial".
    void hideArrow();
    // While hints are on: showHintText(key, speaker, flag).
    void hint(const char* key, const char* speaker = "teacher", ketra::s32 flag = 0);
    // While hints are on: hidePanels().
    void hideHints();
    // The dictionary text of a key ("%key%" when it is missing).
    static ketra::core::stringw text(const ketra::core::stringc& key);

    ketra::s32 levelNumber = 0;
    ketra::u32 stepTimer = 0;
    ketra::s32 TutorialStep = 0;
    GGamePlayScene* scene = nullptr;
    bool dialogActive = false;
    bool partDialogActive = false;
    ketra::u32 dialogLine = 0;
    ketra::u32 partLine = 1;
    ketra::u32 partIndex = 1;
    bool hintsEnabled = true;

private:
    template <class T, class L> T* entry(const L* list, ketra::u32 index, const char* what) const
    {
        if (!list || index >= list->size())
        {
            logMissingEntry(what, index, false);
            return nullptr;
        }
        T* typed = dynamic_cast<T*>((*list)[index]);
        if (!typed)
            logMissingEntry(what, index, true);
        return typed;
    }
    void logMissingEntry(const char* what, ketra::u32 index, bool wrongClass) const;
    // Shows the two panels with their portraits and line 1 in the left
    // bubble; the common part of both dialog kinds.
    void openDialogPanels(const ketra::core::stringc& left, const ketra::core::stringc& right,
                          const ketra::core::stringw& firstLine);
    // Puts line `line`'s text in the left (odd) or right (even) bubble.
    void showLine(ketra::u32 line, const ketra::core::stringw& lineText);
    void closeDialogPanels();
    ketra::core::stringc dialogKey(ketra::u32 line) const;
    ketra::core::stringc partKey(ketra::u32 line) const;
    void playDialogCue() const;
    void setHudVisible(const char* name, bool visible) const;
    // HUD nodes found missing, each reported once.
    mutable std::set<std::string> m_missingHud;
    // List entries found missing or of another class, each reported once.
    mutable std::set<std::string> m_missingEntries;
};

// A new script for the level index (0 to 49: levels 1 to 50) under the
// parent, one reference for the caller; null for any other index.
QXTutorial* createLevelScript(ketra::s32 levelIndex, ketra::scene::CBaseNode* parent,
                              ketra::scene::CSceneManager* sceneManager);
} // namespace game
