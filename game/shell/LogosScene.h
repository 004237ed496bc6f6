#pragma once

#include "game/shell/BaseScene.h"

namespace ketra::scene
{
class CSpriteNode;
}

namespace game
{
// The first scene: shows the splash pictures of the controller's logos
// configuration one after the other, each for its time; a left click cuts
// a skippable picture short.  The sprite "Logo2" shows the current picture
// and "Logo1" takes over the previous one (states "Swap", and "Swap0" for
// the first picture).  One second after the last picture the intro opens.
class GLogosScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::LogosScene, GBaseScene, "GLogosScene")

public:
    GLogosScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene/Logo1" and "Scene/Logo2"; the game keeps running while
    // its window is inactive from now on.
    void onLoaded() override;

    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool update(ketra::u32 elapsedMs) override;
    // Every left button press that reaches the scene is taken here.
    bool routeEventDown(ketra::s32 mode, ketra::CEvent* event) override;

    // Ends a skippable picture and logs which one it was; always true.
    virtual bool skip();
    // Shows the next picture; false when the list was empty.
    bool selectNextLogo();

    bool isSkippable() const { return m_skippable; }
    ketra::s32 getRemaining() const { return m_remaining; }
    bool isFinished() const { return m_finished; }
    ketra::scene::CSpriteNode* getPreviousSprite() const { return m_previous; }
    ketra::scene::CSpriteNode* getCurrentSprite() const { return m_current; }

    // The pre-load stages run so far (one per picture change, at most 3).
    static ketra::u32 getPreloadStagesRun();
    static void resetPreloadStages();

private:
    // Hooks that run one per picture change, in order, until all have run.
    // They do nothing yet.
    struct SPreloadStage
    {
        void (GLogosScene::*run)();
        bool done;
    };
    static SPreloadStage s_preloadStages[3];
    static constexpr ketra::u32 kFirstPictureWaitMs = 100;

    void runNextPreloadStage();
    void preloadStage1() {}
    void preloadStage2() {}
    void preloadStage3() {}

    bool m_skippable = false;
    // The picture shown, for the log.
    ketra::core::stringw m_image;
    ketra::s32 m_remaining = 0;
    ketra::scene::CSpriteNode* m_previous = nullptr;
    ketra::scene::CSpriteNode* m_current = nullptr;
    bool m_finished = false;
    // The first picture waits for the scene's first frame to be presented
    // (for at most kFirstPictureWaitMs of updates).
    bool m_firstPictureWaits = false;
    ketra::u32 m_firstPictureWaitedMs = 0;
    // The intro is asked for once: when it does not open, the main menu
    // follows in its place.
    bool m_introAsked = false;
};
} // namespace game
