#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Task.h"
#include "engine/scene/BaseNode.h"

namespace ketra
{
class CPropertyContainer;
}

namespace ketra::scene
{
class CTemplateCollectionNode;

// Keeps producing copies of templates of the scene manager's template
// collection at a random rate, each placed, turned and configured at random
// within the ranges of the scene file.  Runs as a task (30 ms) on the task
// scheduler of its scene.  The copies become its children; the oldest
// copies are released once more than kMaxSpawned exist, so a long-running
// spawner does not grow without bound (its other children stay).
class CSpawnerNode : public CBaseNode, public core::ITask
{
    KETRA_NODE_TYPE_IDENTITY(NT_SPAWNER_NODE, CBaseNode, "SpawnerNode")
    KETRA_DECLARE_PROPERTIES()

public:
    static constexpr u32 kMaxSpawned = 256;

    CSpawnerNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSpawnerNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void collectRenderList(RenderList& list) override;
    bool onSceneAttached(CEventNodeSceneAttached* event) override;
    bool onTemplatesChanged(CEventNodeTemplatesChanged* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // The task: spawns what the elapsed time and the drawn rate ask for.
    bool update(u32 elapsedMs) override;
    // Spawns count copies of randomly picked templates.
    void spawn(s32 count);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isGhost() const { return m_ghost; }
    void setGhost(bool ghost) { m_ghost = ghost; }
    void setObjTemplate(const core::stringc& text);
    core::stringc getObjTemplate() const;
    void resolveTemplates(CTemplateCollectionNode* collection);
    const core::array<core::ref_ptr<CBaseNode>>& getTemplates() const { return m_templates; }
    f32 getTimeAccount() const { return m_timeAccount; }

    const core::vector2df& getStartDelayRange() const { return m_startDelay; }
    void setStartDelayRange(const core::vector2df& range) { m_startDelay = range; }
    const core::vector2df& getPerSecondRange() const { return m_perSecond; }
    void setPerSecondRange(const core::vector2df& range) { m_perSecond = range; }
    const core::vector2df& getLifeTimeRange() const { return m_lifeTime; }
    void setLifeTimeRange(const core::vector2df& range) { m_lifeTime = range; }
    const core::vector2df& getXDeltaRange() const { return m_xDelta; }
    void setXDeltaRange(const core::vector2df& range) { m_xDelta = range; }
    const core::vector2df& getYDeltaRange() const { return m_yDelta; }
    void setYDeltaRange(const core::vector2df& range) { m_yDelta = range; }
    const core::vector2df& getRotationDeltaRange() const { return m_rotationDelta; }
    void setRotationDeltaRange(const core::vector2df& range) { m_rotationDelta = range; }
    CPropertyContainer* getObjectProperties() const { return m_objectProperties.get(); }
    // Shared: one reference held.
    void setObjectProperties(CPropertyContainer* properties);

private:
    void clearTemplates();
    // Forgets copies that left this node, then releases the oldest copies
    // beyond kMaxSpawned.
    void trimSpawned();
    // Moves the task to the scheduler of the node's scene.
    void attachTask();
    static f32 draw(const core::vector2df& range);

    core::array<core::NameId> m_templateNames;
    core::array<core::ref_ptr<CBaseNode>> m_templates;
    // The copies made, oldest first.
    core::array<core::ref_ptr<CBaseNode>> m_spawned;
    f32 m_timeAccount = 0.0f;
    bool m_enabled = true;
    bool m_ghost = true;
    core::vector2df m_startDelay{0.0f, 0.0f};
    core::vector2df m_perSecond{1.0f, 1.0f};
    core::vector2df m_lifeTime{1000.0f, 1000.0f};
    core::vector2df m_xDelta{0.0f, 0.0f};
    core::vector2df m_yDelta{0.0f, 0.0f};
    core::vector2df m_rotationDelta{0.0f, 0.0f};
    core::ref_ptr<CPropertyContainer> m_objectProperties;
};
} // namespace ketra::scene
