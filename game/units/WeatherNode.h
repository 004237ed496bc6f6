#pragma once

#include "engine/core/Task.h"
#include "engine/scene/ControlNode.h"
#include "engine/core/Reflection.h"
#include "game/shell/GameNodeClasses.h"

namespace game
{
// A cloud carrying one weather spell.  Made by the play scene under the
// level root; its sprite (what the player hovers and drags) is a child of
// the level root as well.
class GWeatherNode : public ketra::core::ITask, public ketra::scene::CControlNode
{
    KETRA_TYPE_IDENTITY(TypeIds::WeatherNode, CControlNode, "GWeatherNode", "GWeatherNode")
public:
    GWeatherNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                 ketra::scene::CSceneManager* sceneManager, ketra::s32 weatherKind, bool mostDerived = true);
    ~GWeatherNode() override;

    bool update(ketra::u32) override { return true; }
    ketra::s32 getWeatherKind() const { return m_weatherKind; }
    ketra::scene::CControlNode* getSprite() const { return m_sprite; }
    bool isFlying() const { return m_flying; }
    void setFlying(bool flying);
    void setHeld(bool held) { m_held = held; }
    // The drift step: false while held; true (and the timer restarted) once
    // the cloud has drifted for 2000 ms.
    bool flyStep(ketra::u32 elapsedMs)
    {
        if (m_held)
            return false;
        m_flyTimer += elapsedMs;
        if (m_flyTimer < 2000)
            return false;
        m_flyTimer = 0;
        return true;
    }

private:
    ketra::scene::CControlNode* m_sprite = nullptr;
    ketra::s32 m_weatherKind = 0;
    bool m_flying = false;
    bool m_held = false;
    ketra::u32 m_flyTimer = 0;
};
} // namespace game
