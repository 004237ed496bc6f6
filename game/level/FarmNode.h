#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A farm (template "farm") or a mill (any other template name; the build
// menu gives "mill").  A farm brings a new worker to the castle each time
// it is finished or upgraded; while the level has a built mill, harvested
// food is carried there and each load adds the mill's delivery amount.
// Both show their level as a digit and have an upgrade button; the mill
// also has a delete button and a yield tooltip.
class GFarmNode : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::FarmNode, GBuildingNode, "GFarmNode", "GFarmNode")
public:
    GFarmNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
              ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    bool upgrade() override;
    void setLevel(ketra::s32 level) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode*, const ketra::core::vector3df&) override { return false; }
    void setSelected(bool selected) override;
    void setFocused(bool focused) override;

    // Starts the new-worker timer: a worker walks to the castle once
    // delayMs - 1 ms have passed.  Each call promises one more worker;
    // further promised workers follow one delay apart.
    void scheduleWorker(ketra::u32 delayMs);
    void scheduleWorkerSoon() { scheduleWorker(400); }

    bool isMill() const { return m_isMill != 0; }
    // Workers promised and not yet sent to the castle.
    ketra::u32 getPendingWorkers() const { return m_pendingWorkers; }

private:
    ketra::u32 m_workerTimer = 0;
    ketra::u32 m_workerDelay = 3000;
    ketra::s32 m_isMill = 0;
    ketra::u32 m_pendingWorkers = 0;
};
} // namespace game
