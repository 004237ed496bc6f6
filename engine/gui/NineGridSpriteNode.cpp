/*
 * Draws an atlas image as nine quads whose corner cells keep their pixel size while the other
 * cells stretch to fill the node's bounds. A new image, new deltas or a new absolute
 * transformation only set a dirty flag; render rebuilds the quads when it finds the flag set, then
 * hands them to the driver's quad batch. Tint is the exception and is written straight into the
 * vertices. A rebuild without a driver texture returns early and leaves the flag set, and render
 * relies on that to stop.
 */
#include "engine/gui/NineGridSpriteNode.h"

#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/gui/GuiSupport.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
namespace
{
// Tint alpha the node needs to be hit.
constexpr u32 kMinHitAlpha = 21;
// Has to match the initial values of both delta members: saveProperties leaves out a delta equal
// to this, and loadProperties then keeps what the member already holds.
const core::vector2df kDefaultDelta(10.0f, 10.0f);

bool differsFromDefault(const core::vector2df& delta)
{
    // One differing axis is enough, so (10, 12) is saved whole while (10, 10) is left out.
    return std::fabs(delta.x - kDefaultDelta.x) > 0.000001f || std::fabs(delta.y - kDefaultDelta.y) > 0.000001f;
}

void setAtlasProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CNineGridSpriteNode* node = detail::downCast<CNineGridSpriteNode>(object))
        node->setAtlasTexture(gui::atlasTextureOfValue(value));
}

PropertyDataPtr getAtlasProperty(IObjectWithProperties* object)
{
    CNineGridSpriteNode* node = detail::downCast<CNineGridSpriteNode>(object);
    // An object of another type reads as a null image, the same as a node without one.
    return gui::atlasTextureValue(node ? node->getAtlasTexture() : nullptr);
}
} // namespace

// Writes through this table use the setters and so mark the geometry dirty at once.
KETRA_PROPERTIES_BEGIN(CNineGridSpriteNode, CBaseNode)
KETRA_PROPERTY("AtlasTexture", &setAtlasProperty, &getAtlasProperty)
KETRA_PROPERTY("TopLeftDelta", (callSetter<ThisClass, &ThisClass::setTopLeftDelta>),
               (callGetter<ThisClass, &ThisClass::getTopLeftDelta>))
KETRA_PROPERTY("BottomRightDelta", (callSetter<ThisClass, &ThisClass::setBottomRightDelta>),
               (callGetter<ThisClass, &ThisClass::getBottomRightDelta>))
KETRA_PROPERTY("Reset", (callSetter<ThisClass, &ThisClass::setReset>), (callGetter<ThisClass, &ThisClass::getReset>))
KETRA_PROPERTIES_END()

CNineGridSpriteNode::CNineGridSpriteNode(const content::SContentRef& ref, CBaseNode* parent,
                                         CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    // Flat 2D state without depth or lighting. Clamping keeps filtered samples at the texture's
    // border from wrapping round to the opposite side.
    m_material.materialType = video::EMT_SPRITE_COLOR_MODULATE;
    m_material.layerCount = 1;
    m_material.layers[0].textureWrap = video::ETC_CLAMP;
    m_material.layers[0].bilinearFilter = 1;
    m_material.layers[0].trilinearFilter = 0;
    m_material.layers[0].anisotropicFilter = 0;
    m_material.gouraudShading = 0;
    m_material.lighting = 0;
    m_material.zWriteEnable = 0;
    m_material.zBuffer = 0;
    for (video::SQuad2D& quad : m_quads)
    {
        // The quads store the address of this node's own material, so they must not be copied to
        // another node as they are; copyFrom copies the inputs and leaves the quads to be rebuilt.
        quad.material = &m_material;
        for (video::SVertex& vertex : quad.vertices)
            vertex = video::SVertex(0.0f, 0.0f, 0.0f, video::SColor(0xFFFFFFFFu), 0.0f, 0.0f);
    }
}

CNineGridSpriteNode::~CNineGridSpriteNode() = default;

CBaseNode* CNineGridSpriteNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CNineGridSpriteNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    if (const CNineGridSpriteNode* other = nodeCast<const CNineGridSpriteNode>(source); other && other != this)
    {
        m_topLeftDelta = other->m_topLeftDelta;
        m_bottomRightDelta = other->m_bottomRightDelta;
        // Goes through the setter so that the reference, the batch key and the material's texture
        // change together.
        setAtlasTexture(other->m_atlasTexture.get());
        // Not redundant: the setter returns before marking the geometry when the source has no
        // image.
        m_geometryDirty = true;
    }
}

void CNineGridSpriteNode::setAtlasTexture(SAtlasTexture* atlas)
{
    m_atlasTexture.reset(atlas);
    // Set before the null check, so that the key is also renewed when the image is taken away.
    setBatchKey(imageTextureBatchKey(atlas));
    if (!atlas)
    {
        // The material must not keep pointing at a texture no longer held.
        m_material.setTexture(0, nullptr);
        return;
    }
    if (m_material.layerCount > 0)
        m_material.setTexture(0, atlas->getImageTexture());
    // The image's margins, rectangle and texture size feed the positions and uvs, so quads built
    // for the previous image no longer fit.
    m_geometryDirty = true;
}

void CNineGridSpriteNode::setTopLeftDelta(const core::vector2df& delta)
{
    m_topLeftDelta = delta;
    m_geometryDirty = true;
}

void CNineGridSpriteNode::setBottomRightDelta(const core::vector2df& delta)
{
    m_bottomRightDelta = delta;
    m_geometryDirty = true;
}

void CNineGridSpriteNode::updateOwnAbsoluteTransformation()
{
    CBaseNode::updateOwnAbsoluteTransformation();
    // The vertices are kept in absolute coordinates.
    m_geometryDirty = true;
}

void CNineGridSpriteNode::updateOwnAbsoluteTintColor()
{
    CBaseNode::updateOwnAbsoluteTintColor();
    // Colours do not depend on the grid, so they are patched in place without a rebuild; a later
    // rebuild writes the current tint again.
    const video::SColor tint = getAbsoluteTintColor();
    for (video::SQuad2D& quad : m_quads)
        for (video::SVertex& vertex : quad.vertices)
            vertex.color = tint;
}

// Finds four edges per axis in local pixels, with a matching uv for each, then transforms the
// corners of the cells between them. The dirty flag is cleared only at the very end.
void CNineGridSpriteNode::rebuildGeometry()
{
    video::ITexture* texture = driverTextureOf(m_atlasTexture.get());
    if (!texture)
        return;
    const f32 texW = static_cast<f32>(texture->getSize().width);
    const f32 texH = static_cast<f32>(texture->getSize().height);
    const core::vector3df& bounds = getBoundsRef();
    const f32 w = bounds.x;
    const f32 h = bounds.y;
    const core::vector2df& lead = m_atlasTexture->getLeadingMargin();
    const core::vector2df& trail = m_atlasTexture->getTrailingMargin();
    const core::rectf& rect = m_atlasTexture->getTextureRect();

    // Only the part inside the margins is drawn, so each border shrinks by the margin on its side.
    // With width 100, margins 2 and 3 and deltas of 10, the inner width is 95 and the borders are
    // 8 and 7.
    const f32 innerW = w - (lead.x + trail.x);
    const f32 innerH = h - (lead.y + trail.y);
    f32 bL = m_topLeftDelta.x - lead.x;
    f32 bT = m_topLeftDelta.y - lead.y;
    f32 bR = m_bottomRightDelta.x - trail.x;
    f32 bB = m_bottomRightDelta.y - trail.y;

    // A node smaller than its two borders cuts both in proportion.
    const f32 sx = m_topLeftDelta.x + m_bottomRightDelta.x;
    if (w < sx)
    {
        // For width 15 and deltas of 10 the shortage is 5 and each side gives up 2.5: borders of 8
        // and 7 become 5.5 and 4.5, and the middle column gets zero width.
        bL = bL - (m_topLeftDelta.x / sx) * (sx - w);
        bR = bR - (m_bottomRightDelta.x / sx) * (sx - w);
    }
    const f32 sy = m_topLeftDelta.y + m_bottomRightDelta.y;
    if (h < sy)
    {
        bT = bT - (m_topLeftDelta.y / sy) * (sy - h);
        bB = bB - (m_bottomRightDelta.y / sy) * (sy - h);
    }

    // The width 100 case gives edges 2, 10, 90 and 97.
    const f32 xs[4] = {lead.x, lead.x + bL, lead.x + innerW - bR, lead.x + innerW};
    const f32 ys[4] = {lead.y, lead.y + bT, lead.y + innerH - bB, lead.y + innerH};
    // The same border lengths, divided by the texture size, become uv offsets. A border that was
    // cut therefore shows less of the image instead of squeezing it.
    const f32 us[4] = {rect.upperLeft.x, rect.upperLeft.x + bL / texW, rect.lowerRight.x - bR / texW,
                       rect.lowerRight.x};
    const f32 vs[4] = {rect.upperLeft.y, rect.upperLeft.y + bT / texH, rect.lowerRight.y - bB / texH,
                       rect.lowerRight.y};

    const core::matrix4& m = getAbsoluteTransformation();
    const video::SColor tint = getAbsoluteTintColor();
    const auto place = [&](video::SVertex& vertex, u32 col, u32 row) {
        const f32 x = xs[col];
        const f32 y = ys[row];
        // Uses the two-dimensional part of the matrix, with the translation in entries 12 and 13.
        vertex.pos.x = x * m[0] + y * m[4] + m[12];
        vertex.pos.y = x * m[1] + y * m[5] + m[13];
        vertex.pos.z = 0.0f;
        vertex.color = tint;
        vertex.uv.x = us[col];
        vertex.uv.y = vs[row];
    };
    for (u32 row = 0; row < 3; ++row)
        for (u32 col = 0; col < 3; ++col)
        {
            // Neighbouring quads read the same edge entries, so they meet exactly. Index 4, the
            // centre, spans edges 1 to 2 on both axes.
            video::SQuad2D& quad = m_quads[row * 3 + col];
            place(quad.vertices[0], col, row);
            place(quad.vertices[1], col + 1, row);
            place(quad.vertices[2], col + 1, row + 1);
            place(quad.vertices[3], col, row + 1);
        }
    m_geometryDirty = false;
}

void CNineGridSpriteNode::collectRenderList(RenderList& list)
{
    // The condition looks through the atlas to the driver texture, so an atlas whose image has
    // none counts the same as no atlas.
    collectSelfAndChildren(list, [this] { return driverTextureOf(m_atlasTexture.get()) != nullptr; });
}

void CNineGridSpriteNode::render(video::IVideoDriver* driver, void*)
{
    if (!driver)
        return;
    if (m_geometryDirty)
        rebuildGeometry();
    // Still dirty: nothing to draw from (no image texture).
    if (m_geometryDirty)
        return;
    video::CQuadBatch2D* batch = driver->getQuadBatch();
    if (!batch)
        return;
    for (const video::SQuad2D& quad : m_quads)
        batch->addQuad(quad);
}

bool CNineGridSpriteNode::hitTest(const core::vector2df& point)
{
    // The alpha check reads the node's own tint, not the absolute one used for drawing. An alpha
    // of 20 misses and 21 can hit.
    if (!isVisible() || !canBeHit() || getTintColor().getAlpha() < kMinHitAlpha)
        return false;
    return isPointInside(point);
}

void CNineGridSpriteNode::saveProperties(CPropertyContainer* container) const
{
    CBaseNode::saveProperties(container);
    if (!container)
        return;
    if (m_atlasTexture)
        container->set("AtlasTexture", gui::atlasTextureValue(m_atlasTexture.get()));
    if (differsFromDefault(m_topLeftDelta))
        container->setVector2d("TopLeftDelta", m_topLeftDelta);
    if (differsFromDefault(m_bottomRightDelta))
        container->setVector2d("BottomRightDelta", m_bottomRightDelta);
}

// Absent keys leave the current values alone. The deltas are stored directly, and the one dirty
// mark at the end covers them.
void CNineGridSpriteNode::loadProperties(const CPropertyContainer* container)
{
    CBaseNode::loadProperties(container);
    if (container)
    {
        if (container->contains("TopLeftDelta"))
            m_topLeftDelta = container->getVector2d("TopLeftDelta");
        if (container->contains("BottomRightDelta"))
            m_bottomRightDelta = container->getVector2d("BottomRightDelta");
        if (container->contains("AtlasTexture"))
            setAtlasTexture(gui::atlasTextureOfValue(container->get("AtlasTexture")));
    }
    m_geometryDirty = true;
}
} // namespace ketra::scene
