#pragma once

#include "game/shell/BaseScene.h"

namespace ketra::scene
{
class CSpriteNode;
}

namespace game
{
// The story told before the first map of levels: the cartoon pictures of
// the controller's cartoon list, one after the other for their time (a
// left click skips a skippable one), with a fixed script that shows and
// animates parts of the scene, sets the caption and changes the music at
// every picture change.  After the last picture the map opens.
class GCartoonScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::CartoonScene, GBaseScene, "GCartoonScene")

public:
    // Steps after this one script nothing more.
    static constexpr ketra::s32 LAST_SCRIPT_STEP = 6;

    GCartoonScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene/Logo1" and "Scene/Logo2"; the game keeps running while
    // its window is inactive.
    void onLoaded() override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    // Counts the picture's time down; opens the map after the last one.
    bool update(ketra::u32 elapsedMs) override;
    // Every left button press that reaches the scene is taken here.
    bool routeEventDown(ketra::s32 mode, ketra::CEvent* event) override;
    // Every key is taken: the cartoon is not left with Escape.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    // Ends a skippable picture; always true.
    virtual bool skip();
    // One picture change with its script step; false when the list was empty.
    bool selectNextLogo();

    ketra::s32 getScriptStep() const { return m_scriptStep; }
    ketra::s32 getRemaining() const { return m_remaining; }
    bool isSkippable() const { return m_skippable; }
    bool isFinished() const { return m_finished; }

private:
    void runScriptStep(ketra::s32 step);
    void setCaption(const char* key);
    void show(std::initializer_list<const char*> names, bool visible);
    void play(std::initializer_list<const char*> names, const char* state);
    void playOnList();
    // Stops and hides the "!" over grandpa's head.
    void hideSurprise();
    ketra::scene::CBaseNode* part(const char* name) const;

    bool m_skippable = false;
    ketra::s32 m_remaining = 0;
    ketra::scene::CSpriteNode* m_previous = nullptr;
    ketra::scene::CSpriteNode* m_current = nullptr;
    bool m_finished = false;
    ketra::s32 m_scriptStep = 0;
};
} // namespace game
