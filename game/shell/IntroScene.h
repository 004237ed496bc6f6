#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "game/shell/BaseScene.h"
#include "game/shell/FileCheck.h"

namespace ketra::content
{
class IContentObject;
}

namespace game
{
// The loading screen between the shell's screens: loads shared content in
// small timed steps (one step after each 200 ms) while a bar shows the
// progress, and its last step moves on.  The mode chooses the steps:
// 0 start of the program (the menu steps after the first time), 1 main
// menu, 2 map of levels, 3 cartoon, 4 the current level.
class GIntroScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::IntroScene, GBaseScene, "GIntroScene")

public:
    enum EMode
    {
        MODE_START = 0,
        MODE_MENU = 1,
        MODE_MAP = 2,
        MODE_CARTOON = 3,
        MODE_LEVEL = 4
    };

    // A step runs on the intro; a step of the program's start content
    // (`shared`) needs no intro and is given none when a tool runs it.
    struct SStep
    {
        void (*run)(GIntroScene* intro);
        ketra::f32 weight;
        const char* name;
        bool shared;
    };

    GIntroScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                ketra::scene::CSceneManager* sceneManager);
    // Drops the kept atlas collections.
    ~GIntroScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene/ProgressEmpty" and "Scene/Progress".
    void onLoaded() override;

    void setMode(ketra::s32 mode, const ketra::core::stringw& text);
    // A bare loading screen (one made without its scene file, which shows
    // nothing) runs all its steps in its first update: the player passes
    // it at once.
    void setShownBare(bool bare) { m_bare = bare; }
    bool isShownBare() const { return m_bare; }
    ketra::s32 getMode() const { return m_mode; }

    // Stops sound groups 1, 0 and 2 when this scene is being opened.
    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    // Chooses the steps when this scene is entered.
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool update(ketra::u32 elapsedMs) override;

    // The step table of a mode (a mode outside 0 to 4 gets the menu table);
    // `first` picks the start table for mode 0.
    static const SStep* getStepTable(ketra::s32 mode, bool first, ketra::u32& count);
    // Whether the next mode-0 intro of the process is its first.
    static bool isFirstStart();
    static void setFirstStart(bool first);
    // The program's start content at once: the first steps of the start
    // table (the sound pack's cues, the fonts the controller keeps), which
    // the intro's first showing takes one at a time.  For a tool that opens
    // a level without the menus.
    static void loadStartContent();

    ketra::u32 getStepIndex() const { return m_stepIndex; }
    ketra::u32 getStepCount() const { return m_stepCount; }
    const SStep* getSteps() const { return m_steps; }
    ketra::f32 getDisplayedProgress() const { return m_displayedProgress; }
    ketra::f32 getTargetProgress() const { return m_targetProgress; }
    ketra::f32 getTotalWeight() const { return m_totalWeight; }
    ketra::u32 getKeptAtlasCollectionCount() const { return m_keptCollections.size(); }

    // The steps.
    static void loadSoundPack();
    static void loadFonts();
    void loadMainMenuAtlases();
    void loadCartoonAtlases();
    void loadPeoplesAtlases();
    void loadBuildingsAtlases();
    void loadInterfaceAtlases();
    void loadWeatherAtlases();
    void loadObjectsAtlases();
    void loadMenuTemplates();
    void loadGameTemplates();
    void goToMainMenu();
    void goToMap();
    void goToCartoon();
    void goToGame();

    // The loading screen is no place for a notice: the screen it opens
    // tells them.
    bool tellsNotices() const override { return false; }

private:
    ketra::content::IContentObject* keepCollection(const char16_t* name);
    void keepCollectionInController(const char16_t* name);
    void loadTemplates(const char16_t* name);
    // Notes the first file the menus need that cannot be used, and why.
    void noteMenuProblem(const SFileProblem& problem);
    // A menu screen from its file when it can be shown whole: every file it
    // needs there and whole (see GFileCheck), its scene of a known class,
    // every template it names in the menus' templates.  Otherwise null, with
    // `problem` set to the first file that cannot be used (one the steps
    // before found, or one of the screen's own) and logged.
    ketra::core::ref_ptr<ketra::scene::CSceneNode> loadWholeScreen(const char16_t* file, ketra::TypeId type,
                                                                   SFileProblem& problem);
    // The level cannot be opened: the map instead.
    void leaveForTheMap();
    void updateBar();

    ketra::scene::CBaseNode* m_emptyBar = nullptr;
    ketra::scene::CBaseNode* m_fillBar = nullptr;
    ketra::f32 m_displayedProgress = 0.0f;
    ketra::f32 m_targetProgress = 0.0f;
    ketra::f32 m_totalWeight = 0.0f;
    const SStep* m_steps = nullptr;
    ketra::u32 m_stepCount = 0;
    ketra::u32 m_stepIndex = 0;
    ketra::u32 m_elapsed = 0;
    ketra::s32 m_mode = MODE_START;
    bool m_bare = false;
    ketra::core::stringw m_text;
    ketra::core::array<ketra::core::ref_ptr<ketra::content::IContentObject>> m_keptCollections;
    // The first file the menus need that the steps found unusable.
    SFileProblem m_menuProblem;
};
} // namespace game
