#pragma once

#include "game/level/BuildingNode.h"

namespace ketra::scene
{
class CButtonNode;
}

namespace game
{
// The level's main altar: broken from its set-up until a worker repairs it
// for 3 wood; once repaired it shows the buttons of the spells the level
// offers (speed on every level, grow from level 31, attack from level 41).
// A cast spell acts on the whole level and cools down before it can be cast
// again: speed lets workers work three times as fast for 20000 ms (40000 ms
// cool-down), grow regrows every resource field (30000 ms), attack strikes
// every living enemy (30000 ms).
class GMainAltarNode : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::MainAltarNode, GBuildingNode, "GMainAltarNode", "GMainAltarNode")
public:
    GMainAltarNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                   ketra::scene::CSceneManager* sceneManager);
    ~GMainAltarNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    void setSelected(bool) override {}
    void setFocused(bool on) override;
    void onWorkStarted() override;

    bool isBroken() const { return m_broken; }
    void setBroken(bool broken);
    // Whether a press may order the repair now; "n1" plays "open" when the
    // wood does not cover it.
    bool canOrderRepair();

    void castSpeed();
    void castGrow();
    void castAttack();
    void updateSpeedCooldown(ketra::u32 elapsedMs);
    void updateGrowCooldown(ketra::u32 elapsedMs);
    void updateAttackCooldown(ketra::u32 elapsedMs);

    void setGrowAvailable(bool available) { m_growAvailable = available; }
    bool isSpeedAvailable() const { return m_speedAvailable; }
    bool isGrowAvailable() const { return m_growAvailable; }
    bool isAttackAvailable() const { return m_attackAvailable; }
    bool isSpeedActive() const { return m_speedActive; }
    bool isGrowActive() const { return m_growActive; }
    bool isAttackActive() const { return m_attackActive; }
    ketra::s32 getSpeedRemaining() const { return m_speedRemaining; }
    ketra::s32 getGrowRemaining() const { return m_growRemaining; }
    ketra::s32 getAttackRemaining() const { return m_attackRemaining; }
    ketra::scene::CButtonNode* getSpeedButton() const { return m_speedButton.get(); }
    ketra::scene::CButtonNode* getGrowButton() const { return m_growButton.get(); }
    ketra::scene::CButtonNode* getAttackButton() const { return m_attackButton.get(); }

private:
    // Starts a spell's cool-down on its button.
    void startCooldown(ketra::scene::CButtonNode* button, bool& active, ketra::s32& remaining, ketra::s32 total);
    // One cool-down step; true when it ended.
    bool stepCooldown(ketra::scene::CButtonNode* button, bool& active, ketra::s32& remaining, ketra::u32 elapsedMs);
    // Ends the cool-down when no time is left; true when it ended.
    bool endCooldown(ketra::scene::CButtonNode* button, bool& active, ketra::s32 remaining);
    void releaseButtons();

    ketra::s32 m_speedRemaining = 40000;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_speedButton;
    bool m_speedActive = false;
    ketra::s32 m_growRemaining = 30000;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_growButton;
    bool m_growActive = false;
    ketra::s32 m_attackRemaining = 30000;
    ketra::core::ref_ptr<ketra::scene::CButtonNode> m_attackButton;
    bool m_attackActive = false;
    bool m_broken = true;
    bool m_speedAvailable = true;
    bool m_growAvailable = false;
    bool m_attackAvailable = false;
};
} // namespace game
