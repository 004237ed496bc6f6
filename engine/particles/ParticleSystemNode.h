#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/Task.h"
#include "engine/particles/Particle.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/RenderMaterial.h"

namespace ketra::video
{
class ITexture;
}

namespace ketra::scene
{
class CBaseEmitter;
class CNodeFactory;
class CParticleMeshBuffer;
struct SAtlasTexture;

// Shows a particle effect.  The node owns the particle array (500 places
// reserved once), takes its own clone of the emitter named by EmitterName
// (from the content cache, else from the emitter file of that name), and
// runs two tasks in its scene's scheduler: the emitter's step, which adds
// particles, and its own, which ages, moves and colours them and writes
// their quads.  All particles are drawn in one call as a triangle list
// with one material.
//
// Particles live in the node's own space and move with it; with Global
// they stay where they were emitted, in the space of the ancestor named
// GlobalParentName (the screen when there is none).  Main thread only.
class CParticleSystemNode : public CBaseNode, public core::ITask
{
    KETRA_NODE_TYPE_IDENTITY(NT_PARTICLE_SYSTEM_NODE, CBaseNode, "ParticleSystemNode")
    KETRA_DECLARE_PROPERTIES()

public:
    static constexpr u32 kParticleCapacity = 500;
    // Simulated per step of the pre-generation.
    static constexpr s32 kPregenStep = 200;
    // Longest time a pre-generation simulates, whatever was asked.
    static constexpr s32 kPregenLimit = 60000;

    CParticleSystemNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CParticleSystemNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void collectRenderList(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;
    // Particles never take input.
    bool hitTest(const core::vector2df&) override { return false; }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // The particle step; false (the scheduler lets the task go) without
    // particles or without a texture.
    bool update(u32 elapsedMs) override;

    // ---- emitter --------------------------------------------------------

    // Drops the emitter, then takes a clone of the one cached under the name
    // or the one read from the emitter file of that name (relative to the
    // content manager's current base directory).
    void setEmitterName(const core::stringw& name);
    // Empty without an emitter; the emitter's Name when it came from a
    // collection; otherwise its file name relative to the base directory.
    core::stringw getEmitterName() const;
    CBaseEmitter* getEmitter() const { return m_emitter.get(); }
    // Takes a reference to the emitter (null: none) and links it to this
    // node's particles; the old one leaves its scheduler and is released.
    void setEmitter(CBaseEmitter* emitter);

    // Where new particles start, in the space the particles live in.
    core::vector3df getEmitterPosition();

    // ---- look -----------------------------------------------------------

    SAtlasTexture* getTexture() const { return m_texture.get(); }
    // Holds a reference; layer 0 takes the frame's texture and every quad
    // its texture coordinates.
    void setTexture(SAtlasTexture* texture);
    void updateTextureCoords();
    bool getAdditiveBlending() const { return m_material.additiveBlending != 0; }
    void setAdditiveBlending(bool additive) { m_material.additiveBlending = additive ? 1 : 0; }
    const video::CRenderMaterial& getMaterial() const { return m_material; }

    // ---- switches -------------------------------------------------------

    bool isEnabled() const { return m_enabled; }
    // On: the particle step joins the scene's scheduler; off: it leaves it.
    void setEnabled(bool enabled);
    bool isEmitterEnabled() const { return m_emitterEnabled; }
    // The same for the emitter's step.
    void setEmitterEnabled(bool enabled);
    s32 getPregenTime() const { return m_pregenTime; }
    // Arms one pre-generation of that many milliseconds, run when the node
    // is next collected for drawing.
    void setPregenTime(s32 milliseconds);
    s32 getPregenTimeLeft() const { return m_pregenLeft; }
    // Time the next pre-generation really simulates (before rounding up to
    // whole steps): the time asked, at most twice the longest particle life
    // plus one step, and never more than kPregenLimit.
    s32 pregenTimeToSimulate() const;
    bool isGlobal() const { return m_global; }
    void setGlobal(bool global) { m_global = global; }
    core::NameId getGlobalParentName() const { return m_globalParentName; }
    void setGlobalParentName(core::NameId name);

    // ---- contents -------------------------------------------------------

    const ParticleArray& getParticles() const { return m_particles; }
    ParticleArray& getParticles() { return m_particles; }
    const core::array<video::SColor>& getColors() const { return m_colors; }
    const CParticleMeshBuffer* getMesh() const { return m_mesh.get(); }

private:
    core::ITaskScheduler* sceneScheduler() const;
    // The ancestor named GlobalParentName, remembered while it stays one.
    CBaseNode* findGlobalParent();
    video::ITexture* frameTexture() const;
    // The emitter's emission position from getEmitterPosition.
    void refreshEmissionPosition();
    void updateMeshCapacity();
    void writeQuads();

    core::ref_ptr<SAtlasTexture> m_texture;
    video::CRenderMaterial m_material;
    core::ref_ptr<CBaseEmitter> m_emitter;
    CBaseNode* m_globalParent = nullptr; // not held
    core::array<video::SColor> m_colors;
    bool m_enabled = true;
    bool m_emitterEnabled = true;
    s32 m_pregenTime = 0;
    s32 m_pregenLeft = 0;
    bool m_global = false;
    core::NameId m_globalParentName;
    ParticleArray m_particles;
    core::ref_ptr<CParticleMeshBuffer> m_mesh;
};

// Registers "ParticleSystemNode" with the factory (the first registration
// stays).
void registerParticleSystemNodeType(CNodeFactory* factory);
} // namespace ketra::scene
