#pragma once

#include "game/shell/BaseScene.h"

namespace game
{
// The active player's achievements, shown over the map or the game menu.
// Page 1 holds the six counting achievements: each counter's text, title
// and three medals (bronze, silver, gold) lit up to the tier the counter
// has reached; hovering a medal shows what it takes.  Page 2 shows the
// artefacts delivered.  The buttons "1" to "4" switch pages; "BackButton"
// and Escape return to the opener.  The scene only reads the profile.
class GAchivmentsScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::AchivmentsScene, GBaseScene, "GAchivmentsScene")

public:
    // One counting achievement: its profile counter and the nodes and texts
    // that show it.  Thresholds and medals are in tier order (bronze first).
    struct SCounter
    {
        const char* counterKey;
        const char* countNode;
        const char* countKey;
        const char* titleNode;
        const char* titleBase;
        const char* medals[3];
        ketra::u32 thresholds[3];
        const char* targetKey;
    };
    static constexpr ketra::u32 COUNTER_COUNT = 6;
    static const SCounter kCounters[COUNTER_COUNT];

    // One artefact: its profile flag and its node on page 2.
    struct SArtefact
    {
        const char* flagKey;
        const char* node;
    };
    static constexpr ketra::u32 ARTEFACT_COUNT = 5;
    static const SArtefact kArtefacts[ARTEFACT_COUNT];

    static constexpr ketra::f32 SHOWN_PAGE_DEPTH = 100.0f;
    static constexpr ketra::f32 HIDDEN_PAGE_DEPTH = 20.0f;
    static const ketra::video::SColor EARNED_TINT;
    static const ketra::video::SColor UNEARNED_TINT;

    GAchivmentsScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                     ketra::scene::CSceneManager* sceneManager);
    ~GAchivmentsScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds the scene root, page 1 and the bubble, and fills page 1.
    void onLoaded() override;
    bool update(ketra::u32 elapsedMs) override;
    // Escape goes back; Enter does nothing.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    // "BackButton" goes back; "1".."4" switch pages and let the press go on.
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    // A medal shows its target in the bubble.
    bool OnEventSceneNotifyHover(ketra::CEventNodeHoveredNotify* event) override;
    bool OnEventSceneNotifyUnhover(ketra::CEventNodeUnhoveredNotify* event) override;

    ketra::scene::CBaseNode* getCurrentPage() const { return m_currentPage; }
    ketra::scene::CBaseNode* getBubble() const { return m_bubble; }

    // The tier a counter reaches: 0 (none) to 3 (gold); the counter is
    // taken as an unsigned number.
    static ketra::u32 tierFor(const SCounter& counter, ketra::u32 value);

private:
    void showCounters();
    void showPage(ketra::s32 number);
    void goBack();

    ketra::scene::CSceneNode* m_sceneRoot = nullptr;
    ketra::scene::CBaseNode* m_currentPage = nullptr;
    ketra::scene::CBaseNode* m_bubble = nullptr;
};
} // namespace game
