#pragma once

#include "game/shell/BaseScene.h"
#include "game/shell/Campaign.h"

namespace ketra::scene
{
class CSpriteNode;
}

namespace game
{
// The map of the fifty levels.  Each time it is entered it reads the active
// player's "Level1".."Level50" values and shows every level button as
// locked (hidden), open (flag) or won (gold, silver or bronze medal).  A
// first press selects a level, a second press (or "PlayButton") starts it
// through the intro scene.
class GMapScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::MapScene, GBaseScene, "GMapScene")

public:
    // The stored value of a level.
    enum ELevelValue
    {
        LEVEL_LOCKED = 0,
        LEVEL_GOLD = 1,
        LEVEL_SILVER = 2,
        LEVEL_BRONZE = 3,
        LEVEL_OPEN = 4
    };

    GMapScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
              ketra::scene::CSceneManager* sceneManager);
    ~GMapScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene", "bubble" and "arrow"; the selection goes back to level 1.
    void onLoaded() override;
    // Does nothing: the time on the map is not counted.
    bool update(ketra::u32 elapsedMs) override;
    // Every key is taken and nothing happens.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    bool OnEventSceneNotifyHover(ketra::CEventNodeHoveredNotify* event) override;
    bool OnEventSceneNotifyUnhover(ketra::CEventNodeUnhoveredNotify* event) override;

    ketra::s32 getSelectedLevel() const { return m_selectedLevel; }
    ketra::scene::CBaseNode* getArrow() const { return m_arrow; }
    ketra::scene::CSpriteNode* getBubble() const { return m_bubble; }
    ketra::scene::CSceneNode* getSceneRoot() const { return m_sceneRoot; }

    // The template a level button gets for a stored value, or null when the
    // value leaves the button as the scene file made it.
    static const char* templateForValue(ketra::s32 value);

private:
    // Reads the level values and dresses the buttons.
    void showLevels();
    // The level button N (1..50) under the scene root, or null.
    ketra::scene::CBaseNode* levelButton(ketra::s32 number) const;
    void moveArrowTo(ketra::s32 number);
    // 1..50 for a level button's name, else 0.
    static ketra::s32 levelNumberOf(const ketra::scene::CBaseNode* node);

    ketra::scene::CSpriteNode* m_bubble = nullptr;
    ketra::scene::CBaseNode* m_arrow = nullptr;
    ketra::scene::CSceneNode* m_sceneRoot = nullptr;
    ketra::s32 m_selectedLevel = 0;
};
} // namespace game
