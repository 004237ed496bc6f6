#pragma once

#include "engine/core/EventSystem.h"
#include "engine/core/Task.h"
#include "engine/gui/GuiEvents.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameNodeClasses.h"

namespace game
{
// The base of every scene of the game.  While the scene is the one shown
// its task runs on the task scheduler of its scene manager (it counts the
// time the scene has had the focus); node events become one overridable
// operation each; buttons sound when clicked and hovered; Escape or Enter
// go back when the scene asks for it; the scene gets one of four
// aspect-ratio states.
class GBaseScene : public ketra::scene::CSceneNode, public ketra::core::ITask
{
    KETRA_TYPE_IDENTITY(TypeIds::BaseScene, CSceneNode, "GBaseSceneNode", "GBaseSceneNode")
    KETRA_DECLARE_EVENT_MAP()

public:
    GBaseScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
               ketra::scene::CSceneManager* sceneManager);
    // Takes the scene task off any scheduler it is still on.
    ~GBaseScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    // The scene task: adds the milliseconds to the time in scene while the
    // scene has the focus.  Always true.
    bool update(ketra::u32 elapsedMs) override;

    // The scene's own control handling is off: these take the event and do
    // nothing.
    bool onPressed(ketra::CEventNodePressed* event) override;
    bool onButton(ketra::CEventNodeButton* event) override;
    bool onMouseMove(ketra::CEventInputMouseMove* event) override;
    bool onMouseLeftDown(ketra::CEventInputMouseLeftDown* event) override;
    bool onMouseLeftUp(ketra::CEventInputMouseLeftUp* event) override;
    // The control's handling, then Escape or Enter go back when the back
    // flag is set.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    // ---- the scene's notifications (a scene overrides what it needs) ----
    virtual bool OnEventSceneNotifyApplicationClose(ketra::CEventSystemFlowDestroy* event);
    virtual bool OnEventSceneNotifyWindowActivate(ketra::CEventSystemFlowWindowActivate* event);
    virtual bool OnEventSceneNotifyMessageBoxResult(ketra::CEventNodeScene48* event);
    // Stops the scene task when this scene is the one being left.
    virtual bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event);
    // Restarts the time in scene and starts the scene task when this scene
    // is the one entered.  When a scene above closes back to it, does what
    // a closed notice left to do (answering true: the scene was left for
    // it), or shows the next waiting notice (GGameController::tell) when
    // the scene tells notices.
    virtual bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event);
    virtual bool OnEventSceneNotifyTabA(ketra::CEventNodeTabA* event);
    virtual bool OnEventSceneNotifyTabB(ketra::CEventNodeTabB* event);
    // Plays "ButtonClick" for a button.
    virtual bool OnEventSceneNotifyClick(ketra::CEventNodeClickedNotify* event);
    virtual bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event);
    // Plays "Hit" for a button.
    virtual bool OnEventSceneNotifyHover(ketra::CEventNodeHoveredNotify* event);
    virtual bool OnEventSceneNotifyUnhover(ketra::CEventNodeUnhoveredNotify* event);
    virtual bool OnEventSceneNotifyFocused(ketra::CEventNodeFocusedNotify* event);
    virtual bool OnEventSceneNotifyUnfocused(ketra::CEventNodeUnfocusedNotify* event);
    virtual bool OnEventSceneNotifyValueChanged(ketra::CEventNodeValueChanged* event);
    // Plays "ButtonClick".
    virtual bool OnEventSceneNotifyListItemPressed(ketra::CEventNodeListItemPressed* event);
    virtual bool OnEventSceneNotifyListItemHovered(ketra::CEventNodeListItemHovered* event);
    // Logged and taken.
    virtual bool OnEventSceneMouseDoubleClick(ketra::CEventInputMouseLeftDoubleClick* event);
    virtual bool OnEventSceneMouseRightUp(ketra::CEventInputMouseRightUp* event);
    // Applies the aspect state to the scene.
    virtual bool OnEventSceneVideoDriverCreated(ketra::CEventSystemVideoDriverCreated* event);
    // Focuses each control of the list that the point hits (itself or one
    // of its visible, hittable descendants) and unfocuses the others.
    virtual void focusNodesAtPoint(const ketra::core::array<ketra::scene::CControlNode*>& controls,
                                   const ketra::core::vector2df& point);

    // Opens "scenes/IntroScene.kscn" in a mode as the only scene of this
    // scene's manager; false (and this scene stays) when it cannot.
    bool openIntroScene(ketra::s32 mode, const ketra::core::stringw& text = ketra::core::stringw());

    // "Ratio_4/3", "Ratio_3/2", "Ratio_16/10" or "Ratio_16/9" for the
    // screen (the desktop in full screen).
    ketra::core::NameId getAspectState() const;
    static ketra::core::NameId aspectStateFor(ketra::u32 width, ketra::u32 height);

    static ketra::core::NameId navBackToTransition();
    static ketra::core::NameId navBackFromTransition();

    // Whether waiting notices are shown over this scene: the menus do; a
    // level being played and the loading screens do not.
    virtual bool tellsNotices() const { return true; }

    ketra::s32 getTimeInScene() const { return m_timeInScene; }
    bool isBackOnEscape() const { return m_backOnEscape; }
    void setBackOnEscape(bool back) { m_backOnEscape = back; }

protected:
    ketra::s32 m_timeInScene = 0;
    bool m_backOnEscape = false;
};
} // namespace game
