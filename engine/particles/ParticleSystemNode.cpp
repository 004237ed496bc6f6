/*
 * Shows a particle effect as a scene node: an emitter appends particles to the node's array, and
 * the node ages them, writes one quad for each into its mesh and draws that mesh. The emitter and
 * the node are separate scheduler tasks that share the particle array, so the emitter has to be
 * detached before the array goes away. collectRenderList attaches both tasks when the node is
 * first visible and runs the pre-generation time. In global mode the particles live in the space
 * of a named ancestor or of the world, and emission position and draw transform must agree on that
 * space.
 */
#include "engine/particles/ParticleSystemNode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/MathUtil.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/TaskScheduler.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleMeshBuffer.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
namespace
{
// SColorf::toSColor: each channel value * 255 truncated toward zero (NaN
// gives 0, values out of range saturate), low 8 bits kept.
inline video::SColor colorBytes(const video::SColorf& color)
{
#if defined(__SSE2__)
    // The four channels at once, in the byte order of SColor.  Truncation
    // gives 0x80000000 for NaN and values out of range, whose low 8 bits
    // (0) are those of NaN and large negative values; from 2^31 up the
    // channel saturates to 0x7FFFFFFF, whose low 8 bits are 0xFF.
    const __m128 v = _mm_mul_ps(_mm_setr_ps(color.b, color.g, color.r, color.a), _mm_set1_ps(255.0f));
    // The comparison yields all ones for a channel that is too large, so the OR and the mask below
    // force its byte to 0xFF. Smaller overshoots wrap instead: 1.5 * 255 truncates to 382, whose
    // low byte is 126.
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483648.0f)));
    const __m128i bytes = _mm_and_si128(_mm_or_si128(_mm_cvttps_epi32(v), high), _mm_set1_epi32(0xFF));
    const __m128i zero = _mm_setzero_si128();
    // After the mask each lane holds 0 to 255, so neither saturating pack can change a value. Blue
    // ends in the lowest byte and alpha in the highest.
    return video::SColor(static_cast<u32>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, zero), zero))));
#else
    auto channel = [](f32 value) { return static_cast<u32>(core::truncToS32(value * 255.0f)) & 0xFFu; };
    return video::SColor(channel(color.a), channel(color.r), channel(color.g), channel(color.b));
#endif
}

// A value of another type counts as no texture, so setting one through the property clears the
// node's texture.
SAtlasTexture* atlasTextureOf(const PropertyDataPtr& value)
{
    const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(value);
    return typed ? typed->getAtlasTexture() : nullptr;
}

void setEmitterNameProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CParticleSystemNode* node = detail::downCast<CParticleSystemNode>(object))
        node->setEmitterName(propertyToStringW(value));
}

PropertyDataPtr getEmitterNameProperty(IObjectWithProperties* object)
{
    const CParticleSystemNode* node = detail::downCast<CParticleSystemNode>(object);
    return CPropertyDataStringW::create(node ? node->getEmitterName() : core::stringw());
}

void setTextureProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CParticleSystemNode* node = detail::downCast<CParticleSystemNode>(object))
        node->setTexture(atlasTextureOf(value));
}

PropertyDataPtr getTextureProperty(IObjectWithProperties* object)
{
    const CParticleSystemNode* node = detail::downCast<CParticleSystemNode>(object);
    return CPropertyDataAtlasTexture::create(node ? node->getTexture() : nullptr);
}
} // namespace

// The texture is published here as "AtlasTexture", while saveProperties and loadProperties use the
// key "ParticleTexture"; the two names have to be kept apart.
KETRA_PROPERTIES_BEGIN(CParticleSystemNode, CBaseNode)
KETRA_PROPERTY("EmitterName", &setEmitterNameProperty, &getEmitterNameProperty)
KETRA_PROPERTY("AtlasTexture", &setTextureProperty, &getTextureProperty)
KETRA_PROPERTY("AdditiveBlending", (callSetter<ThisClass, &ThisClass::setAdditiveBlending>),
               (callGetter<ThisClass, &ThisClass::getAdditiveBlending>))
KETRA_PROPERTY("Enabled", (callSetter<ThisClass, &ThisClass::setEnabled>),
               (callGetter<ThisClass, &ThisClass::isEnabled>))
KETRA_PROPERTY("EmitterEnabled", (callSetter<ThisClass, &ThisClass::setEmitterEnabled>),
               (callGetter<ThisClass, &ThisClass::isEmitterEnabled>))
KETRA_PROPERTY("PregenTime", (callSetter<ThisClass, &ThisClass::setPregenTime>),
               (callGetter<ThisClass, &ThisClass::getPregenTime>))
KETRA_PROPERTY("Global", (callSetter<ThisClass, &ThisClass::setGlobal>), (callGetter<ThisClass, &ThisClass::isGlobal>))
KETRA_PROPERTY("GlobalParentName", (callNameSetter<ThisClass, &ThisClass::setGlobalParentName>),
               (callNameGetter<ThisClass, &ThisClass::getGlobalParentName>))
KETRA_PROPERTIES_END()

CParticleSystemNode::CParticleSystemNode(const content::SContentRef& ref, CBaseNode* parent,
                                         CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    // Depth test and depth writes are off, so overlapping quads of the effect blend in the order
    // of the particle array and do not hide each other.
    m_material.materialType = video::EMT_SPRITE_COLOR_MODULATE;
    m_material.layerCount = 1;
    m_material.layers[0].trilinearFilter = 1;
    m_material.gouraudShading = 0;
    m_material.lighting = 0;
    m_material.zBuffer = 0;
    m_material.zWriteEnable = 0;
    m_material.additiveBlending = 0;
    // Emitters append up to this capacity and never grow the array.
    m_particles.reallocate(kParticleCapacity);
    m_mesh = core::adopt(new CParticleMeshBuffer());
}

CParticleSystemNode::~CParticleSystemNode()
{
    // Goes first because the emitter holds a pointer to m_particles and may outlive this node
    // through a reference held elsewhere.
    setEmitter(nullptr);
    m_texture = nullptr;
    m_mesh = nullptr;
}

CBaseNode* CParticleSystemNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

core::ITaskScheduler* CParticleSystemNode::sceneScheduler() const
{
    return getSceneScheduler();
}

// ---- emitter ---------------------------------------------------------------------

void CParticleSystemNode::setEmitter(CBaseEmitter* emitter)
{
    // Setting the same emitter again changes nothing; in particular, its colours are not read
    // anew.
    if (emitter == m_emitter)
        return;
    // The new reference is taken before the old emitter is let go, so the new one cannot die in
    // between.
    auto held = core::share(emitter);
    if (m_emitter)
    {
        // It must not go on writing into this node's particles.
        m_emitter->removeFromScheduler();
        m_emitter->setParticles(nullptr);
        m_emitter = nullptr;
    }
    // With null the method ends just after this. m_colors and the live particles stay, so update
    // can go on playing them out with their old gradient.
    m_emitter = std::move(held);
    if (!emitter)
        return;
    // From here on the emitter writes into this node's array. It is not scheduled here;
    // collectRenderList or setEmitterEnabled does that.
    emitter->setParticles(&m_particles);
    refreshEmissionPosition();
    m_colors = emitter->getColorsRange();
}

void CParticleSystemNode::setEmitterName(const core::stringw& name)
{
    // The old emitter goes before the lookup, so an empty name, a missing manager or a failed load
    // leaves the node without one.
    setEmitter(nullptr);
    content::CContentManager* manager = getContentManager();
    if (!manager || name.empty())
        return;
    core::ref_ptr<content::IContentObject> object;
    // A cached emitter serves as a template and is cloned: an emitter is tied to one particle
    // array, so nodes that use the same name each need their own.
    if (content::IContentObject* cached =
            manager->findCached(content::CT_PARTICLE_EMITTER, content::SContentRef(manager, name)))
        object = core::adopt(cached->cloneContent());
    else
        object = manager->loadContent(content::CT_PARTICLE_EMITTER, name, true);
    // The node holds its own reference.
    setEmitter(dynamic_cast<CBaseEmitter*>(object.get()));
}

// Gives the name that saveProperties stores and setEmitterName takes back. An emitter without a
// content name is known by its own Name; a content name is made relative to the base directory if
// the emitter has a manager, and otherwise returned unchanged.
core::stringw CParticleSystemNode::getEmitterName() const
{
    if (!m_emitter)
        return core::stringw();
    const core::stringw& contentName = m_emitter->getContentName();
    if (contentName.empty())
        return core::stringw(m_emitter->getName());
    if (content::CContentManager* manager = m_emitter->getContentManager())
        return manager->makeRelativeToBaseDirectory(contentName);
    return contentName;
}

// Climbs from the direct parent to the root and returns the nearest ancestor with the wanted name,
// or the one remembered from an earlier call. Null means that the particles live in world space.
CBaseNode* CParticleSystemNode::findGlobalParent()
{
    if (m_globalParentName.isEmpty())
        return nullptr;
    // The remembered node is used only while it is still an ancestor, so a
    // parent that left the tree (or died) is never reached through it.
    CBaseNode* named = nullptr;
    for (CBaseNode* node = getParent(); node; node = node->getParent())
    {
        // The old pointer is just compared, not followed, so it may dangle. A remembered ancestor
        // wins even over a nearer one of the same name passed on the way up.
        if (node == m_globalParent)
            return node;
        if (!named && node->getName() == m_globalParentName)
            named = node;
    }
    // Also stores null when no ancestor matches, which drops a remembered node that is no longer
    // above this one.
    m_globalParent = named;
    return named;
}

// Gives the node's place in the space its particles live in. In local mode that is the origin,
// because render applies the node's own transform to the whole mesh.
core::vector3df CParticleSystemNode::getEmitterPosition()
{
    if (!m_global)
        return core::vector3df(0.0f, 0.0f, 0.0f);
    if (CBaseNode* parent = findGlobalParent())
    {
        core::matrix4 inverse(core::matrix4::INIT_NOTHING);
        if (!parent->getAbsoluteTransformation().getInverse(inverse))
            inverse = core::matrix4(core::matrix4::INIT_NOTHING);
        core::matrix4 local(core::matrix4::INIT_NOTHING);
        // Takes the node's absolute transform back into the parent's space: with an unrotated,
        // unscaled parent at (100, 0) and the node at (130, 20), the particles start at (30, 20).
        local.setProduct(inverse, getAbsoluteTransformation());
        return local.getTranslation();
    }
    return getAbsoluteTransformation().getTranslation();
}

// ---- look ------------------------------------------------------------------------

video::ITexture* CParticleSystemNode::frameTexture() const
{
    // Null if the atlas entry, its image or the driver texture is absent. collectRenderList then
    // does not queue the node, and writeQuads gives its quads no size.
    SImageTexture* image = m_texture ? m_texture->getImageTexture() : nullptr;
    return image ? image->getTexture() : nullptr;
}

void CParticleSystemNode::setTexture(SAtlasTexture* texture)
{
    m_texture.reset(texture);
    // The texture goes into the material, its rectangle into the vertices. With null the old
    // coordinates stay in the mesh, where they do no harm: without a frame texture nothing is
    // queued, and the next texture rewrites them.
    m_material.setTexture(0, texture ? texture->getImageTexture() : nullptr);
    if (texture)
        updateTextureCoords();
}

void CParticleSystemNode::updateTextureCoords()
{
    if (!m_texture)
        return;
    const core::rectf& rect = m_texture->getTextureRect();
    core::array<video::SVertex>& vertices = m_mesh->vertices;
    // Walks whole quads, including spare ones beyond the current particle count, since those are
    // used again when the count rises. The corners run upper left, upper right, lower right, lower
    // left, the order in which writeQuads places them.
    for (u32 i = 0; i + 3 < vertices.size(); i += 4)
    {
        vertices[i].uv = core::vector2df(rect.upperLeft.x, rect.upperLeft.y);
        vertices[i + 1].uv = core::vector2df(rect.lowerRight.x, rect.upperLeft.y);
        vertices[i + 2].uv = core::vector2df(rect.lowerRight.x, rect.lowerRight.y);
        vertices[i + 3].uv = core::vector2df(rect.upperLeft.x, rect.lowerRight.y);
    }
}

// ---- switches ----------------------------------------------------------------------

void CParticleSystemNode::setEnabled(bool enabled)
{
    // The flag is kept apart from the scheduler: if the scene has no scheduler yet,
    // collectRenderList tries again later. Disabling stops the scheduled steps, but particles
    // already in the mesh are still drawn where they stand.
    m_enabled = enabled;
    if (enabled)
        setScheduler(sceneScheduler());
    else if (core::ITaskScheduler* scheduler = getScheduler())
        scheduler->removeTask(this);
}

void CParticleSystemNode::setEmitterEnabled(bool enabled)
{
    // Stored even without an emitter, because collectRenderList reads it once one is set.
    // Switching off stops new particles; those alive go on, since the node's own update moves
    // them.
    m_emitterEnabled = enabled;
    if (!m_emitter)
        return;
    // Comes before the scheduling, so that the emitter's first step uses the node's present place.
    refreshEmissionPosition();
    if (enabled)
        m_emitter->setTaskScheduler(sceneScheduler());
    else
        m_emitter->removeFromScheduler();
}

void CParticleSystemNode::setPregenTime(s32 milliseconds)
{
    // m_pregenTime is the setting that is saved and copied, m_pregenLeft the part still to be
    // simulated. Setting the time again therefore makes the next visible pass simulate it once
    // more.
    m_pregenTime = milliseconds;
    m_pregenLeft = milliseconds;
}

s32 CParticleSystemNode::pregenTimeToSimulate() const
{
    if (m_pregenLeft <= 0)
        return 0;
    // Once the longest life has passed twice, every particle of the first
    // steps is gone and the effect looks as it will from then on; simulating
    // more only costs time (a huge value froze the program for minutes).
    f32 longest = 0.0f;
    // Without an emitter the longest life stays 0, and the bound below shrinks to a single step.
    if (m_emitter)
    {
        const core::vector2df& life = m_emitter->getLifeTimeRange();
        longest = life.x > life.y ? life.x : life.y;
    }
    f32 limit = static_cast<f32>(kPregenLimit);
    // A life range of (500, 2000) bounds the run at 4000 ms plus one step, provided that this is
    // below kPregenLimit. A negative or NaN life fails the test and leaves kPregenLimit in force,
    // which also keeps the conversion to s32 in range.
    if (longest >= 0.0f && longest * 2.0f + static_cast<f32>(kPregenStep) < limit)
        limit = longest * 2.0f + static_cast<f32>(kPregenStep);
    const s32 bound = static_cast<s32>(limit);
    return m_pregenLeft < bound ? m_pregenLeft : bound;
}

void CParticleSystemNode::setGlobalParentName(core::NameId name)
{
    m_globalParentName = name;
    // The remembered node has to go with the old name, because findGlobalParent accepts it without
    // comparing names.
    m_globalParent = nullptr;
}

// ---- particle step -------------------------------------------------------------------

void CParticleSystemNode::refreshEmissionPosition()
{
    if (!m_emitter)
        return;
    const core::vector3df position = getEmitterPosition();
    // Particles are flat, so the z of the position is dropped.
    m_emitter->setEmissionPosition(core::vector2df(position.x, position.y));
}

bool CParticleSystemNode::update(u32 elapsedMs)
{
    // Written even when there is nothing to step, so that the first
    // particles of an effect do not start at a stale place.
    refreshEmissionPosition();
    // Without a texture the particles do not age either; they wait until one is set. False tells
    // that nothing was stepped.
    if (m_particles.empty() || !m_texture)
        return false;
    // The order matters: stepping may remove particles, the mesh is then sized for those left, and
    // the quads are written last into arrays that are large enough.
    stepParticles(m_particles, elapsedMs, m_colors);
    updateMeshCapacity();
    writeQuads();
    return true;
}

// Fits the mesh to the particle count. The arrays grow but do not shrink; primitiveCount alone
// limits what is drawn. Ten particles need 40 vertices, 60 indices and 20 triangles; if three
// remain, the arrays keep their size and primitiveCount drops to 6.
void CParticleSystemNode::updateMeshCapacity()
{
    const u32 count = m_particles.size();
    m_mesh->primitiveCount = 2 * count;
    core::array<video::SVertex>& vertices = m_mesh->vertices;
    core::array<u16>& indices = m_mesh->indices;
    if (vertices.size() < 4 * count)
    {
        const u32 first = vertices.size();
        vertices.set_used(4 * count);
        // writeQuads sets just x, y and colour, so the other vertex members keep what they are
        // given here. Texture coordinates follow below, or come from setTexture.
        for (u32 i = first; i < vertices.size(); ++i)
            vertices[i] = video::SVertex(0.0f, 0.0f, 0.0f, video::SColor(0xFFFFFFFFu), 0.0f, 0.0f);
        if (m_texture)
        {
            const core::rectf& rect = m_texture->getTextureRect();
            for (u32 i = first; i + 3 < vertices.size(); i += 4)
            {
                vertices[i].uv = core::vector2df(rect.upperLeft.x, rect.upperLeft.y);
                vertices[i + 1].uv = core::vector2df(rect.lowerRight.x, rect.upperLeft.y);
                vertices[i + 2].uv = core::vector2df(rect.lowerRight.x, rect.lowerRight.y);
                vertices[i + 3].uv = core::vector2df(rect.upperLeft.x, rect.lowerRight.y);
            }
        }
    }
    if (indices.size() < 6 * count)
    {
        // Index values depend on the quad number alone, so the quads already present stay valid
        // and just the new ones are filled in.
        u32 quad = indices.size() / 6;
        indices.set_used(6 * count);
        for (; quad < count; ++quad)
        {
            // The particle count stays within the reserved capacity, so the
            // vertex numbers fit 16 bits.
            const u16 b = static_cast<u16>(quad * 4);
            u16* index = &indices[quad * 6];
            // Two triangles share the diagonal from corner 0 to corner 2: quad 2 starts at vertex
            // 8 and gets 8, 9, 10 and 8, 10, 11.
            index[0] = b;
            index[1] = static_cast<u16>(b + 1);
            index[2] = static_cast<u16>(b + 2);
            index[3] = b;
            index[4] = static_cast<u16>(b + 2);
            index[5] = static_cast<u16>(b + 3);
        }
    }
}

void CParticleSystemNode::writeQuads()
{
    // The sizes stay 0 without a driver texture, which collapses each quad to a point.
    f32 frameWidth = 0.0f;
    f32 frameHeight = 0.0f;
    if (video::ITexture* texture = frameTexture())
    {
        // Atlas rectangles are fractions of the texture as the driver made it.
        const core::rectf& rect = m_texture->getTextureRect();
        // A rectangle from 0.25 to 0.5 on a texture 256 pixels wide makes a frame of 64 pixels.
        frameWidth = (rect.lowerRight.x - rect.upperLeft.x) * static_cast<f32>(texture->getSize().width);
        frameHeight = (rect.lowerRight.y - rect.upperLeft.y) * static_cast<f32>(texture->getSize().height);
    }
    const video::SColor tint = getAbsoluteTintColor();
    // A white tint leaves every channel as it is (x * 255 / 255 truncates
    // back to x for every byte), so the common case skips the modulation.
    const bool tinted = tint.color != 0xFFFFFFFFu;
    video::SVertex* vertices = m_mesh->vertices.pointer();
    const SParticle* particles = m_particles.const_pointer();
    const u32 count = m_particles.size();
    for (u32 i = 0; i < count; ++i)
    {
        const SParticle& p = particles[i];
        // Corners are measured from the particle's centre, hence the half: a 64 pixel frame at
        // scale 2 reaches 64 pixels to each side.
        const f32 half = p.scale * 0.5f;
        const f32 hw = frameWidth * half;
        const f32 hh = frameHeight * half;
        // Both corners turn by the same whole degrees: one look-up of the
        // sine and cosine, then the products of vector2d::rotateBy.
        const u32 degrees = core::wrapDegrees(core::truncToS32(p.angle));
        const f32 s = core::sinTable[degrees];
        // The cosine is the sine 90 degrees further on, wrapped to stay inside the table: for 300
        // degrees it reads entry 30, which is 0.5.
        const f32 c = core::sinTable[degrees < 270u ? degrees + 90u : degrees - 270u];
        // Turns the corners (-hw, -hh) and (hw, -hh); the other two are their mirror images
        // through the centre and need no products. With hw 32, hh 16 and 90 degrees, a is (16,
        // -32) and b is (16, 32), so the remaining corners are (-16, 32) and (-16, -32).
        const f32 ax = -hw * c - -hh * s;
        const f32 ay = -hw * s + -hh * c;
        const f32 bx = hw * c - -hh * s;
        const f32 by = hw * s + -hh * c;
        video::SColor color = colorBytes(p.color);
        if (tinted)
            color = color.modulate(tint);
        video::SVertex* quad = vertices + 4 * i;
        quad[0].pos.x = p.position.x + ax;
        quad[0].pos.y = p.position.y + ay;
        quad[1].pos.x = p.position.x + bx;
        quad[1].pos.y = p.position.y + by;
        quad[2].pos.x = p.position.x - ax;
        quad[2].pos.y = p.position.y - ay;
        quad[3].pos.x = p.position.x - bx;
        quad[3].pos.y = p.position.y - by;
        for (u32 k = 0; k < 4; ++k)
            quad[k].color = color;
    }
}

// ---- drawing ---------------------------------------------------------------------------

void CParticleSystemNode::collectRenderList(RenderList& list)
{
    // A hidden node starts no tasks here and does not use up its pre-generation time; both wait
    // for the first visible pass.
    if (!isVisible())
        return;
    CBaseNode::collectRenderList(list);
    // The transform is current now: the emitter starts its particles at
    // the node's place from its first step on.
    refreshEmissionPosition();
    core::ITaskScheduler* scheduler = sceneScheduler();
    // Attaching is done here because a node may be enabled, or given its emitter, before it
    // belongs to a scene with a scheduler.
    if (m_enabled && !getScheduler())
        setScheduler(scheduler);
    if (m_emitterEnabled && m_emitter)
    {
        if (!m_emitter->getScheduler())
            m_emitter->setTaskScheduler(scheduler);
        if (m_pregenTime > 0 && m_pregenLeft > 0)
        {
            // The effect is first shown with its pre-generation time (in
            // whole steps) already simulated.
            s32 left = pregenTimeToSimulate();
            do
            {
                // The emitter goes first, so that the particles of a step are already there when
                // the node steps its array. The loop rounds up to whole steps: if a step were 100
                // ms, 250 ms would take three.
                m_emitter->update(kPregenStep);
                update(kPregenStep);
                left -= kPregenStep;
            } while (left > 0);
            // Cleared completely even if the bound cut the time short, so the simulation is not
            // repeated in the next pass.
            m_pregenLeft = 0;
        }
    }
    if (frameTexture() && !m_particles.empty())
    {
        // Element 14 of the matrix is the node's z. It travels with the list entry, while render
        // takes it out of the local world matrix.
        list.emplace_back(this, 0u, getAbsoluteTransformation()[14]);
    }
}

void CParticleSystemNode::render(video::IVideoDriver* driver, void*)
{
    if (!driver)
        return;
    // Sprites batched before this node are drawn first.
    if (video::CQuadBatch2D* batch = driver->getQuadBatch())
        batch->flush();
    core::matrix4 world;
    // Global particles are already in the space of the ancestor or the world, so applying the
    // node's own transform would move them twice. Moving the node therefore shifts where new
    // particles start, not those in flight. The ancestor comes from the same search that
    // getEmitterPosition uses.
    if (m_global)
    {
        CBaseNode* parent = findGlobalParent();
        world = parent ? parent->getAbsoluteTransformation() : core::getIdentityMatrix();
    }
    else
    {
        world = getAbsoluteTransformation();
        world[14] = 0.0f;
    }
    driver->setTransform(video::ETS_WORLD, world);
    driver->setMaterial(m_material);
    driver->drawMeshBuffer(m_mesh.get());
    // Puts the identity back, so that this node's matrix does not carry over to what is drawn
    // next.
    driver->setTransform(video::ETS_WORLD, core::getIdentityMatrix());
}

// ---- copies and scene files ----------------------------------------------------------------

void CParticleSystemNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    // Copies the settings, not the live particles: m_particles is left out.
    CBaseNode::copyFrom(source, sceneManager);
    const CParticleSystemNode* other = nodeCast<const CParticleSystemNode>(source);
    if (!other || other == this)
        return;
    setEmitter(nullptr);
    if (other->m_emitter)
    {
        // The emitter is cloned because it can feed just one node's array. The local reference
        // ends with this block; setEmitter has taken the node's own.
        auto copy = core::adopt<content::IContentObject>(other->m_emitter->cloneContent());
        setEmitter(dynamic_cast<CBaseEmitter*>(copy.get()));
    }
    m_material = other->m_material;
    // Follows the material copy because it also writes the frame's coordinates into this node's
    // own mesh.
    setTexture(other->m_texture.get());
    m_material.additiveBlending = other->m_material.additiveBlending;
    setEnabled(other->m_enabled);
    setEmitterEnabled(other->m_emitterEnabled);
    // Takes the full setting, not what the source has left, so the copy simulates its
    // pre-generation time even if the source has finished.
    setPregenTime(other->m_pregenTime);
    m_global = other->m_global;
    setGlobalParentName(other->m_globalParentName);
    // Comes after setEmitter, which filled m_colors from the cloned emitter; the source node's
    // gradient has the last word.
    m_colors = other->m_colors;
}

// Writes a key just where the state departs from the plain case, such as Enabled when it is false.
// Since loadProperties leaves a setting alone when its key is missing, a file restores the full
// state on a node that still has those plain values.
void CParticleSystemNode::saveProperties(CPropertyContainer* container) const
{
    CBaseNode::saveProperties(container);
    if (!container)
        return;
    if (m_emitter)
        container->setStringW("EmitterName", getEmitterName());
    if (m_texture)
        container->set("ParticleTexture", CPropertyDataAtlasTexture::create(m_texture.get()));
    if (getAdditiveBlending())
        container->setBool("AdditiveBlending", true);
    if (!m_enabled)
        container->setBool("Enabled", false);
    if (!m_emitterEnabled)
        container->setBool("EmitterEnabled", false);
    if (m_pregenTime != 0)
        container->setInt("PregenTime", m_pregenTime);
    if (m_global)
        container->setBool("Global", true);
    if (!m_globalParentName.isEmpty())
        container->setString("GlobalParentName", m_globalParentName.getText());
}

void CParticleSystemNode::loadProperties(const CPropertyContainer* container)
{
    CBaseNode::loadProperties(container);
    if (!container)
        return;
    // The texture is set before the emitter is loaded at the end; absent keys leave the node as it
    // is.
    if (container->contains("ParticleTexture"))
        setTexture(atlasTextureOf(container->get("ParticleTexture")));
    if (container->contains("AdditiveBlending"))
        setAdditiveBlending(container->getBool("AdditiveBlending"));
    if (container->contains("Enabled"))
        setEnabled(container->getBool("Enabled"));
    // On a node that has no emitter yet this just stores the flag; collectRenderList acts on it
    // after the emitter has been set.
    if (container->contains("EmitterEnabled"))
        setEmitterEnabled(container->getBool("EmitterEnabled"));
    if (container->contains("PregenTime"))
        setPregenTime(container->getInt("PregenTime"));
    if (container->contains("Global"))
        m_global = container->getBool("Global");
    if (container->contains("GlobalParentName"))
        setGlobalParentName(CPropertyContainer::nameIdValueOf(container->get("GlobalParentName")));
    // Last, so that the flags read above are in place when it arrives.
    if (container->contains("EmitterName"))
        setEmitterName(propertyToStringW(container->get("EmitterName")));
}

void registerParticleSystemNodeType(CNodeFactory* factory)
{
    if (!factory)
        return;
    // The node is created with neither parent nor scene manager, so it has no place in a scene
    // until it is attached to one.
    factory->registerNodeType(u"ParticleSystemNode", [](const content::SContentRef& ref) -> CBaseNode* {
        return new CParticleSystemNode(ref, nullptr, nullptr);
    });
}
} // namespace ketra::scene
