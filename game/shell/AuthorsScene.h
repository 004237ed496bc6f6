#pragma once

#include "engine/core/Array.h"
#include "game/shell/BaseScene.h"

namespace game
{
// The credits.  The texts are the scene file's; the class leads back with
// its "OkButton", Escape or Enter, and shows the button's focus look while
// the pointer is over it.
class GAuthorsScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::AuthorsScene, GBaseScene, "GAuthorsScene")

public:
    GAuthorsScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene/OkButton" and puts it on the hover list.
    void onLoaded() override;
    // Focuses the OK button while the pointer is over it.
    bool update(ketra::u32 elapsedMs) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    ketra::scene::CControlNode* getOkButton() const { return m_okButton; }
    ketra::u32 getHoverListSize() const { return m_hoverList.size(); }

private:
    void goBack();

    ketra::scene::CControlNode* m_okButton = nullptr;
    ketra::core::array<ketra::scene::CControlNode*> m_hoverList;
};
} // namespace game
