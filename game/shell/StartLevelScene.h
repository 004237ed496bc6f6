#pragma once

#include "engine/core/Array.h"
#include "game/shell/BaseScene.h"

namespace ketra::scene
{
class CControlNode;
}

namespace game
{
// A briefing shown before a level: the number of the level about to be
// played (the rest of its texts come from its scene file) under a Continue
// button that returns to the scene it was opened from.
class GStartLevelScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::StartLevelScene, GBaseScene, "GStartLevelScene")

public:
    GStartLevelScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                     ketra::scene::CSceneManager* sceneManager);
    // Detaches the children of "Scene".
    ~GStartLevelScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene" and "ContinueButton" and writes the level number into
    // "levelNumber".
    void onLoaded() override;
    // Keeps the Continue button's focus with the pointer.
    bool update(ketra::u32 elapsedMs) override;
    // Escape and Enter are always taken.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;

    ketra::s32 getLevelNumber() const { return m_levelNumber; }

private:
    ketra::core::array<ketra::scene::CControlNode*> m_hoverList;
    ketra::scene::CBaseNode* m_sceneRoot = nullptr;
    ketra::s32 m_levelNumber = 0;
};
} // namespace game
