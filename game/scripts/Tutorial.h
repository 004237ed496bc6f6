#pragma once

#include "engine/core/Array.h"

#include "engine/core/Task.h"
#include "engine/scene/BaseNode.h"

namespace game
{
class GGamePlayScene;

// The base of the level scripts: one per level, made on the level's first
// press under the level root with the second (never drawn) scene manager.
// This base answers the play scene's calls; each level's class runs its own
// dialogs, hints and enemy waves.
class QXTutorial : public ketra::core::ITask, public ketra::scene::CBaseNode
{
public:
    QXTutorial(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
               ketra::scene::CSceneManager* sceneManager, bool mostDerived = true)
        : CBaseNode(ref, parent, sceneManager)
    {
        (void)mostDerived;
    }

    virtual void init(GGamePlayScene* scene) { m_gameScene = scene; }
    bool update(ketra::u32) override { return true; }
    virtual bool isDialogActive() const { return false; }
    virtual void onPanelClick(bool fromList) { (void)fromList; }
    virtual void setHintsEnabled(bool on) { m_hintsEnabled = on; }
    // Something happened on the level that the script may wait for (62: a
    // weather altar finished charging).
    using ketra::scene::CBaseNode::onEvent;
    virtual void onEvent(ketra::s32 code) { m_lastEvents.push_back(code); }
    const ketra::core::array<ketra::s32>& getEventsSeen() const { return m_lastEvents; }
    bool areHintsEnabled() const { return m_hintsEnabled; }
    GGamePlayScene* getGameScene() const { return m_gameScene; }
    // The level this script belongs to, 1 to 50.
    virtual ketra::s32 getScriptLevel() const = 0;

protected:
    GGamePlayScene* m_gameScene = nullptr;
    bool m_hintsEnabled = true;
    ketra::core::array<ketra::s32> m_lastEvents;
};

#define GAME_LEVEL_SCRIPT(N)                                                                                           \
    class QXTutorial_level##N : public QXTutorial                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        using QXTutorial::QXTutorial;                                                                                  \
        ketra::s32 getScriptLevel() const override { return N; }                                                       \
    };
GAME_LEVEL_SCRIPT(1)
GAME_LEVEL_SCRIPT(2)
GAME_LEVEL_SCRIPT(3)
GAME_LEVEL_SCRIPT(4)
GAME_LEVEL_SCRIPT(5)
GAME_LEVEL_SCRIPT(6)
GAME_LEVEL_SCRIPT(7)
GAME_LEVEL_SCRIPT(8)
GAME_LEVEL_SCRIPT(9)
GAME_LEVEL_SCRIPT(10)
GAME_LEVEL_SCRIPT(11)
GAME_LEVEL_SCRIPT(12)
GAME_LEVEL_SCRIPT(13)
GAME_LEVEL_SCRIPT(14)
GAME_LEVEL_SCRIPT(15)
GAME_LEVEL_SCRIPT(16)
GAME_LEVEL_SCRIPT(17)
GAME_LEVEL_SCRIPT(18)
GAME_LEVEL_SCRIPT(19)
GAME_LEVEL_SCRIPT(20)
GAME_LEVEL_SCRIPT(21)
GAME_LEVEL_SCRIPT(22)
GAME_LEVEL_SCRIPT(23)
GAME_LEVEL_SCRIPT(24)
GAME_LEVEL_SCRIPT(25)
GAME_LEVEL_SCRIPT(26)
GAME_LEVEL_SCRIPT(27)
GAME_LEVEL_SCRIPT(28)
GAME_LEVEL_SCRIPT(29)
GAME_LEVEL_SCRIPT(30)
GAME_LEVEL_SCRIPT(31)
GAME_LEVEL_SCRIPT(32)
GAME_LEVEL_SCRIPT(33)
GAME_LEVEL_SCRIPT(34)
GAME_LEVEL_SCRIPT(35)
GAME_LEVEL_SCRIPT(36)
GAME_LEVEL_SCRIPT(37)
GAME_LEVEL_SCRIPT(38)
GAME_LEVEL_SCRIPT(39)
GAME_LEVEL_SCRIPT(40)
GAME_LEVEL_SCRIPT(41)
GAME_LEVEL_SCRIPT(42)
GAME_LEVEL_SCRIPT(43)
GAME_LEVEL_SCRIPT(44)
GAME_LEVEL_SCRIPT(45)
GAME_LEVEL_SCRIPT(46)
GAME_LEVEL_SCRIPT(47)
GAME_LEVEL_SCRIPT(48)
GAME_LEVEL_SCRIPT(49)
GAME_LEVEL_SCRIPT(50)
#undef GAME_LEVEL_SCRIPT

// A new script of the level with that number (1-50) attached to the parent,
// one reference for the caller; null for any other number.
QXTutorial* createLevelScript(ketra::s32 levelNumber, ketra::scene::CBaseNode* parent,
                              ketra::scene::CSceneManager* sceneManager);
} // namespace game
