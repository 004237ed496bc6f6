/*
 * Shows an atlas texture as a quad whose corners are kept already transformed. Setters and loading
 * change the image settings, and rebuildQuad turns texture rectangle, margins, pivot, flips and
 * stretch into a local rectangle and places it through the absolute transformation. Transform
 * refreshes rebuild the corners, while tint refreshes write just the vertex colours, so each must
 * leave the other's part alone. Drawing submits the finished quad, plus a second one when the
 * image's end is kept. Hit tests go the other way, from a screen point back to a stored pixel.
 */
#include "engine/scene/SpriteNode.h"

#include <algorithm>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
namespace
{
// Alpha a pixel (and the sprite's tint) must exceed to be hit.
constexpr u32 kHitAlpha = 20;

// The atlas texture a property value holds; a value of another class is
// read as a name and asked of the node's content manager (against its
// current base directory), so that texts naming an atlas texture still
// work.  Null when there is none.
core::ref_ptr<SAtlasTexture> atlasTextureOfValue(const CBaseNode* node, const PropertyDataPtr& value)
{
    // A value of the typed class settles the matter even when it holds no texture; the lookup by
    // name is for other classes.
    if (const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(value))
        return core::share(typed->getAtlasTexture());
    const core::stringw name = propertyToStringW(value);
    content::CContentManager* manager = node->getContentManager();
    if (name.empty() || !manager)
        return nullptr;
    return manager->loadContent<SAtlasTexture>(content::CT_ATLAS_TEXTURE, name, true);
}

// The sprite's atlas texture as a value: written to scene files as its
// content name relative to the file being written.
PropertyDataPtr atlasTextureValue(const CSpriteNode* sprite)
{
    if (SAtlasTexture* atlas = sprite->getAtlasTexture())
        return CPropertyDataAtlasTexture::create(atlas);
    // Without a texture the value still carries the node's content manager.
    return PropertyDataPtr(new CPropertyDataAtlasTexture(sprite->getContentManager()));
}

void setAtlasTextureProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    CSpriteNode* sprite = detail::downCast<CSpriteNode>(object);
    if (!sprite)
        return;
    // The local reference keeps a freshly loaded texture alive until the sprite has taken its own.
    // A value that leads to no texture clears the sprite's.
    const auto atlas = atlasTextureOfValue(sprite, value);
    sprite->setAtlasTexture(atlas.get());
}

PropertyDataPtr getAtlasTextureProperty(IObjectWithProperties* object)
{
    const CSpriteNode* sprite = detail::downCast<CSpriteNode>(object);
    // An object that is not a sprite gets an empty atlas texture value rather than a null one.
    return sprite ? atlasTextureValue(sprite) : PropertyDataPtr(new CPropertyDataAtlasTexture());
}
} // namespace

// Most entries go straight through the class's setters and getters. AtlasTexture has its own pair
// because its value may be a name that must first be loaded.
KETRA_PROPERTIES_BEGIN(CSpriteNode, CBaseNode)
KETRA_PROPERTY("ImageStretchX", (callSetter<ThisClass, &ThisClass::setImageStretchX>),
               (callGetter<ThisClass, &ThisClass::getImageStretchX>))
KETRA_PROPERTY("ImageStretchY", (callSetter<ThisClass, &ThisClass::setImageStretchY>),
               (callGetter<ThisClass, &ThisClass::getImageStretchY>))
KETRA_PROPERTY("ImagePivotPoint", (callSetter<ThisClass, &ThisClass::setImagePivotPoint>),
               (callGetter<ThisClass, &ThisClass::getImagePivotPoint>))
KETRA_PROPERTY("WrapType", (callSetter<ThisClass, &ThisClass::setWrapType>),
               (callGetter<ThisClass, &ThisClass::getWrapType>))
KETRA_PROPERTY("FlipX", (callSetter<ThisClass, &ThisClass::setFlipX>), (callGetter<ThisClass, &ThisClass::getFlipX>))
KETRA_PROPERTY("FlipY", (callSetter<ThisClass, &ThisClass::setFlipY>), (callGetter<ThisClass, &ThisClass::getFlipY>))
KETRA_PROPERTY("BlendType", (callSetter<ThisClass, &ThisClass::setBlendType>),
               (callGetter<ThisClass, &ThisClass::getBlendType>))
KETRA_PROPERTY("AdditiveBlending", (callSetter<ThisClass, &ThisClass::setAdditiveBlending>),
               (callGetter<ThisClass, &ThisClass::getAdditiveBlending>))
KETRA_PROPERTY("AtlasTexture", &setAtlasTextureProperty, &getAtlasTextureProperty)
KETRA_PROPERTIES_END()

CSpriteNode::CSpriteNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    // There is no atlas texture yet, so rebuildQuad returns early and the sprite is not listed for
    // drawing until setAtlasTexture clears this flag.
    setImageless(true);
    m_material.materialType = video::EMT_SPRITE_COLOR_MODULATE;
    m_material.layerCount = 1;
    // saveProperties leaves out a clamp wrap as the default, so changing it here means changing it
    // there too.
    m_material.layers[0].textureWrap = video::ETC_CLAMP;
    m_material.layers[0].bilinearFilter = 1;
    m_material.layers[0].trilinearFilter = 0;
    m_material.layers[0].anisotropicFilter = 0;
    m_material.gouraudShading = 0;
    m_material.lighting = 0;
    m_material.zWriteEnable = 0;
    m_material.zBuffer = 0;
    m_material.additiveBlending = 0;
    // Rebuilding writes positions and texture coordinates but no colours, so the white set here
    // stays until the first tint refresh.
    for (video::SVertex& vertex : m_quad)
        vertex = video::SVertex(0.0f, 0.0f, 1.0f, video::SColor(0xFFFFFFFFu), 0.0f, 0.0f);
}

CSpriteNode::~CSpriteNode() = default;

CBaseNode* CSpriteNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

// ---- settings ----------------------------------------------------------

void CSpriteNode::setAtlasTexture(SAtlasTexture* atlas)
{
    // The quad of a sprite owing its refresh is rebuilt from the refreshed
    // transform.
    settleTransform();
    m_atlasTexture.reset(atlas);
    // Updated ahead of the null return, so that clearing the texture also stops the sprite from
    // being listed. The quad then simply keeps its last corners.
    setBatchKey(imageTextureBatchKey(atlas));
    // An atlas texture's image texture is set when it is made and stays.
    setImageless(!atlas || !atlas->getImageTexture());
    if (!atlas)
        return;
    if (m_material.layerCount > 0)
        m_material.setTexture(0, atlas->getImageTexture());
    rebuildQuad();
}

void CSpriteNode::setImageStretchX(s32 value)
{
    settleTransform();
    // The X mode lives in bits 12 to 15 and the Y mode in bits 8 to 11. Setting X to 3 on 0x2200
    // clears it to 0x0200 and gives 0x3200. The value is cut to four bits, so 17 is stored as 1
    // and -1 as 15.
    m_stretch = (m_stretch & ~0xF000u) | ((static_cast<u32>(value) & 15u) << 12);
    rebuildQuad();
}

void CSpriteNode::setImageStretchY(s32 value)
{
    settleTransform();
    // Leaves the X bits alone: setting Y to 1 on 0x2200 gives 0x2100.
    m_stretch = (m_stretch & ~0x0F00u) | ((static_cast<u32>(value) & 15u) << 8);
    rebuildQuad();
}

void CSpriteNode::setImagePivotPoint(const core::vector2df& pivot)
{
    settleTransform();
    m_imagePivot = pivot;
    // Moving the pivot moves the quad: refreshed with the transform.
    setPivotPoint(getPivotPoint());
}

void CSpriteNode::setWrapType(s32 wrap)
{
    settleTransform();
    // The cast turns negative numbers into very large ones, so one comparison refuses both ends of
    // the range.
    if (static_cast<u32>(wrap) <= video::ETC_MIRROR)
        m_material.layers[0].textureWrap = static_cast<u8>(wrap);
}

void CSpriteNode::setBlendType(s32 type)
{
    // Stored already normalised, so the getter and saveProperties see just 0 or 1 and agree with
    // the material type.
    m_blendType = type == 1 ? 1 : 0;
    m_material.materialType = m_blendType == 1 ? video::EMT_SPRITE_COLOR_ADD : video::EMT_SPRITE_COLOR_MODULATE;
}

// ---- quad ---------------------------------------------------------------

void CSpriteNode::rebuildQuad()
{
    // Without an image texture there is no driver texture either: the
    // atlas texture, a line past the walk fields, is not read.
    if (isImageless())
        return;
    // Pixel sizes come from the driver texture; without it the previous quad is left as it is.
    video::ITexture* texture = driverTextureOf(m_atlasTexture.get());
    if (!texture)
        return;
    const f32 tw = static_cast<f32>(texture->getSize().width);
    const f32 th = static_cast<f32>(texture->getSize().height);
    const core::rectf& rect = m_atlasTexture->getTextureRect();
    f32 uL = rect.upperLeft.x;
    f32 vT = rect.upperLeft.y;
    f32 uR = rect.lowerRight.x;
    f32 vB = rect.lowerRight.y;
    const f32 left = m_atlasTexture->getLeadingMargin().x;
    const f32 top = m_atlasTexture->getLeadingMargin().y;
    const f32 right = m_atlasTexture->getTrailingMargin().x;
    const f32 bottom = m_atlasTexture->getTrailingMargin().y;
    // The rectangle is in fractions of the texture: 0.25 to 0.5 of a 256 pixel wide texture is 64
    // pixels.
    const f32 width = (uR - uL) * tw;
    const f32 height = (vB - vT) * th;
    const core::vector3df& bounds = getBoundsRef();

    // The pivot is measured in the whole frame, so the margin before the image is taken off, and a
    // flip puts the trailing margin first. With pivot 10 and margins 4 and 2, ax is 6 and the
    // image starts at -6; flipped, ax is 8 and it starts at -8.
    const f32 ax = m_imagePivot.x - (m_flipX ? right : left);
    const f32 ay = m_imagePivot.y - (m_flipY ? bottom : top);
    f32 x0 = -ax;
    f32 x1 = width - ax;
    f32 y0 = -ay;
    f32 y1 = height - ay;

    // The end piece of a sprite clipped with its end kept: its left and
    // right edges and texture coordinates.
    bool keepsEnd = false;
    f32 endX0 = 0.0f, endX1 = 0.0f, endU0 = 0.0f, endU1 = 0.0f;

    // One axis of the stretch: natural, stretched to the bounds (tiled when
    // the texture repeats and the image is the whole texture), bounds that
    // follow the image, or clipped to the bounds (keeping the image's end).
    const auto stretchAxis = [&](s32 mode, f32& c0, f32& c1, f32& t0, f32& t1, f32 size, f32 leading,
                                 f32 trailing, f32 boundsSize, bool horizontal) {
        // Keeping the end works along x alone; on the y axis the mode becomes a plain clip, so the
        // second call below cannot disturb the end piece.
        if (mode == STRETCH_CLIP_KEEP_END && !horizontal)
            mode = STRETCH_CLIP_TO_BOUNDS;
        switch (mode)
        {
        case STRETCH_TO_BOUNDS:
            // Just the far edge moves. With pivot 0, margins 4 and 6 and bounds of 100, an
            // unflipped image runs from 4 to 94.
            c1 = boundsSize - trailing;
            // Tiling needs the whole texture, because repeat addressing wraps at the texture's
            // edges and not at those of an atlas rectangle. A 64 pixel image in bounds of 160 gets
            // t1 = 2.5 and shows two and a half times.
            if (getWrapType() == video::ETC_REPEAT && t0 == 0.0f && t1 == 1.0f && size > 0.0f)
                t1 = boundsSize / size;
            break;
        // The edges stay natural and the bounds take the full frame: margins of 4 and 6 around 50
        // pixels give 60. Both axes start in this mode.
        case STRETCH_BOUNDS_FOLLOW_IMAGE: {
            // Not a transform change: written without marking it dirty.
            core::vector3df& own = const_cast<core::vector3df&>(getBoundsRef());
            (horizontal ? own.x : own.y) = size + leading + trailing;
            break;
        }
        case STRETCH_CLIP_TO_BOUNDS:
        case STRETCH_CLIP_KEEP_END: {
            // The cuts below divide by the size.
            if (size <= 0.0f)
                break;
            // Taken before t0 moves, so that both cuts use the scale of the uncut image.
            const f32 span = t1 - t0;
            if (c0 < 0.0f)
            {
                // Drops the same share of the texture as of the image: with 50 pixels starting at
                // -10 and coordinates 0 to 1, t0 becomes 0.2.
                t0 = t0 - (c0 / size) * span;
                c0 = 0.0f;
            }
            if (c1 > boundsSize)
            {
                f32 cut = boundsSize;
                if (mode == STRETCH_CLIP_KEEP_END)
                {
                    // The image's last pixels, as wide as half its height
                    // (half of what is shown when that is less), end the
                    // bounds.
                    const f32 end = std::max(0.0f, std::min(height * 0.5f, (boundsSize - c0) * 0.5f));
                    // For an image 200 wide and 20 high in bounds of 100, starting at 0, the end
                    // is 10 wide: the main quad stops at 90 and the end piece fills 90 to 100. In
                    // bounds of 12 the end shrinks to 6.
                    cut = boundsSize - end;
                    keepsEnd = true;
                    endX0 = cut;
                    endX1 = boundsSize;
                    // Must be read before t1 is cut below. In the same example the end piece shows
                    // 0.95 to 1, while the main quad's t1 drops to 0.45.
                    endU0 = t1 - (end / size) * span;
                    endU1 = t1;
                }
                t1 = t1 + ((cut - c1) / size) * span;
                c1 = cut;
            }
            break;
        }
        // STRETCH_NONE and the unused values 5 to 15 keep the edges computed above.
        default:
            break;
        }
    };
    stretchAxis(getImageStretchX(), x0, x1, uL, uR, width, left, right, bounds.x, true);
    stretchAxis(getImageStretchY(), y0, y1, vT, vB, height, top, bottom, bounds.y, false);

    // Elements 0, 1, 4, 5, 12 and 13 of the absolute transformation.
    const f32* m = getAbsolute2D();
    // Applies the 2D part of the transformation: m[0] to m[3] turn and scale, m[4] and m[5] move.
    // The vertex colour is deliberately untouched, since it belongs to the tint refresh.
    const auto place = [&](video::SVertex& vertex, f32 x, f32 y, f32 u, f32 v) {
        vertex.pos.x = m[0] * x + m[2] * y + m[4];
        vertex.pos.y = m[1] * x + m[3] * y + m[5];
        vertex.pos.z = 1.0f;
        vertex.uv.x = u;
        vertex.uv.y = v;
    };
    // A flip swaps texture coordinates and not corners, so the vertices keep the order that
    // getQuad promises.
    const f32 vTop = m_flipY ? vB : vT;
    const f32 vBottom = m_flipY ? vT : vB;
    // A quad from x0 to x1 showing the image from u0 to u1 (mirrored when
    // flipped).
    const auto placeQuad = [&](video::SVertex* quad, f32 left, f32 right, f32 u0, f32 u1) {
        const f32 uLeft = m_flipX ? u1 : u0;
        const f32 uRight = m_flipX ? u0 : u1;
        place(quad[0], left, y0, uLeft, vTop);
        place(quad[1], right, y0, uRight, vTop);
        place(quad[2], right, y1, uRight, vBottom);
        place(quad[3], left, y1, uLeft, vBottom);
    };
    placeQuad(m_quad, x0, x1, uL, uR);
    // An end piece left from an earlier rebuild has to go, or render would still draw it.
    if (!keepsEnd)
    {
        m_endQuad.reset();
        return;
    }
    // Allocated when first needed. Copying the main quad brings its current tint along, which
    // placeQuad would not set.
    if (!m_endQuad)
    {
        m_endQuad = std::make_unique<std::array<video::SVertex, 4>>();
        for (u32 i = 0; i < 4; ++i)
            (*m_endQuad)[i] = m_quad[i];
    }
    placeQuad(m_endQuad->data(), endX0, endX1, endU0, endU1);
}

void CSpriteNode::updateOwnAbsoluteTransformation()
{
    // The base class goes first because rebuildQuad reads the absolute transformation it
    // refreshes.
    CBaseNode::updateOwnAbsoluteTransformation();
    rebuildQuad();
}

void CSpriteNode::updateOwnAbsoluteTintColor()
{
    // The base class must refresh the absolute tint before it is copied to the vertices. Both
    // quads need it, or the end piece would show another colour than the rest of the image.
    CBaseNode::updateOwnAbsoluteTintColor();
    const video::SColor tint = getAbsoluteTintColor();
    for (video::SVertex& vertex : m_quad)
        vertex.color = tint;
    if (m_endQuad)
        for (video::SVertex& vertex : *m_endQuad)
            vertex.color = tint;
}

// ---- drawing and hits ------------------------------------------------------

void CSpriteNode::collectRenderList(RenderList& list)
{
    // Sprites of one texture draw one after another at equal depth: the
    // batch key, set with the atlas texture, is its image texture's.
    collectSelfAndChildren(list,
                           [this] { return !isImageless() && driverTextureOf(m_atlasTexture.get()) != nullptr; });
}

void CSpriteNode::render(video::IVideoDriver* driver, void*)
{
    if (!driver)
        return;
    // Through the batch: sprites of one texture in a row go out in one draw,
    // and the quad keeps its place among everything else batched.
    if (video::CQuadBatch2D* batch = driver->getQuadBatch())
    {
        // Both quads use the same material and meet at the cut, so together they look like one
        // shortened image.
        batch->addQuad(&m_material, m_quad);
        if (m_endQuad)
            batch->addQuad(&m_material, m_endQuad->data());
        return;
    }
    // Without a batch the four corners are drawn as a fan of two triangles, which relies on their
    // running around the quad in order.
    driver->setMaterial(m_material);
    driver->drawVertexPrimitiveList(m_quad, 4, nullptr, 2, video::EVT_STANDARD, video::EIT_16BIT,
                                    video::EPT_TRIANGLE_FAN);
    if (m_endQuad)
        driver->drawVertexPrimitiveList(m_endQuad->data(), 4, nullptr, 2, video::EVT_STANDARD, video::EIT_16BIT,
                                        video::EPT_TRIANGLE_FAN);
}

bool CSpriteNode::hitTest(const core::vector2df& point)
{
    // Tests the node's own tint, not the absolute one: an alpha of 20 is missed and 21 goes on to
    // the texture.
    if (!canBeHit() || !isVisible() || getTintColor().getAlpha() <= kHitAlpha)
        return false;
    video::ITexture* texture = driverTextureOf(m_atlasTexture.get());
    if (!texture)
        return false;
    const f32 tw = static_cast<f32>(texture->getSize().width);
    const f32 th = static_cast<f32>(texture->getSize().height);
    const core::rectf& rect = m_atlasTexture->getTextureRect();
    const f32 width = (rect.lowerRight.x - rect.upperLeft.x) * tw;
    const f32 height = (rect.lowerRight.y - rect.upperLeft.y) * th;
    const f32 left = m_atlasTexture->getLeadingMargin().x;
    const f32 top = m_atlasTexture->getLeadingMargin().y;
    // The full frame with margins, which the pivot, the flips and the stretch below refer to: 4 +
    // 50 + 6 gives 60.
    const f32 frameWidth = left + width + m_atlasTexture->getTrailingMargin().x;
    const f32 frameHeight = top + height + m_atlasTexture->getTrailingMargin().y;

    core::vector2df local(point);
    core::matrix4 inverse(core::matrix4::INIT_NOTHING);
    // The matrix starts uninitialised, so it is applied only when the inversion succeeds;
    // otherwise the point is used unchanged.
    if (getAbsoluteTransformation().getInverse(inverse))
        inverse.transformVector(local);
    f32 x = local.x;
    f32 y = local.y;
    const core::vector3df& bounds = getBoundsRef();
    // Undoes the stretch: with a frame of 60 shown in bounds of 120, x = 90 becomes 45. Bounds of
    // zero would divide by zero and are skipped.
    if (getImageStretchX() == STRETCH_TO_BOUNDS && bounds.x != 0.0f)
        x = frameWidth / bounds.x * x;
    if (getImageStretchY() == STRETCH_TO_BOUNDS && bounds.y != 0.0f)
        y = frameHeight / bounds.y * y;
    // Into the frame (the image pivot sits at the node's origin), mirrored
    // inside the frame when flipped, then into the stored pixels.
    x += m_imagePivot.x;
    y += m_imagePivot.y;
    // In a frame of 60, a point at 10 reads the image at 50. This has to precede taking off the
    // margin, as the mirror spans the whole frame.
    if (m_flipX)
        x = frameWidth - x;
    if (m_flipY)
        y = frameHeight - y;
    x -= left;
    y -= top;
    // The far edges are excluded, so neighbouring pixels never overlap. Written as a negated range
    // so that a NaN coordinate misses too.
    if (!(x >= 0.0f && x < width && y >= 0.0f && y < height))
        return false;

    const video::CImageBuffer* image = texture->getImage();
    // With no image to look into, lying inside the rectangle is enough.
    if (!image)
        return true;
    // Moves from the atlas rectangle into the whole texture: x = 5.5 in a rectangle starting at
    // 0.25 of 256 pixels gives 69.5, which is pixel 69.
    const f32 px = x + rect.upperLeft.x * tw;
    const f32 py = y + rect.upperLeft.y * th;
    // Converting a negative float to an unsigned integer is undefined, so it is ruled out first.
    if (!(px >= 0.0f && py >= 0.0f))
        return false;
    return image->getPixel(static_cast<u32>(px), static_cast<u32>(py)).getAlpha() > kHitAlpha;
}

// ---- copies and scene files --------------------------------------------

void CSpriteNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    // A source of another class, or the sprite itself, gets no more than the base class's copy and
    // the rebuild at the end.
    if (const CSpriteNode* sprite = nodeCast<const CSpriteNode>(source); sprite && sprite != this)
    {
        m_stretch = sprite->m_stretch;
        m_material.layers[0].textureWrap = sprite->m_material.layers[0].textureWrap;
        m_flipX = sprite->m_flipX;
        m_flipY = sprite->m_flipY;
        m_imagePivot = sprite->m_imagePivot;
        setBlendType(sprite->m_blendType);
        m_material.additiveBlending = sprite->m_material.additiveBlending;
        // Comes after stretch, wrap, flips and pivot because it rebuilds the quad from them. The
        // end piece is not copied; the rebuild makes it when needed.
        setAtlasTexture(sprite->m_atlasTexture.get());
    }
    rebuildQuad();
}

void CSpriteNode::saveProperties(CPropertyContainer* container) const
{
    CBaseNode::saveProperties(container);
    if (!container)
        return;
    // Values equal to a new sprite's defaults are left out, here and below. A default changed in
    // the class must change here too, or saved scenes would load differently.
    if (getImageStretchX() != STRETCH_BOUNDS_FOLLOW_IMAGE)
        container->setInt("ImageStretchX", getImageStretchX());
    if (getImageStretchY() != STRETCH_BOUNDS_FOLLOW_IMAGE)
        container->setInt("ImageStretchY", getImageStretchY());
    if (m_imagePivot.x != 0.0f || m_imagePivot.y != 0.0f)
        container->setVector2d("ImagePivotPoint", m_imagePivot);
    if (getWrapType() != video::ETC_CLAMP)
        container->setInt("WrapType", getWrapType());
    if (m_flipX)
        container->setBool("FlipX", true);
    if (m_flipY)
        container->setBool("FlipY", true);
    if (m_blendType != 0)
        container->setInt("BlendType", m_blendType);
    if (getAdditiveBlending())
        container->setBool("AdditiveBlending", true);
    if (m_atlasTexture)
        container->set("AtlasTexture", atlasTextureValue(this));
}

void CSpriteNode::loadProperties(const CPropertyContainer* container)
{
    CBaseNode::loadProperties(container);
    if (!container)
        return;
    // A key that is absent leaves the current value in place, so loading adds to the sprite's
    // state and does not reset it.
    if (container->contains("ImageStretchX"))
        setImageStretchX(container->getInt("ImageStretchX"));
    if (container->contains("ImageStretchY"))
        setImageStretchY(container->getInt("ImageStretchY"));
    if (container->contains("ImagePivotPoint"))
        m_imagePivot = container->getVector2d("ImagePivotPoint");
    if (container->contains("WrapType"))
    {
        // A number goes through setWrapType, which ignores values out of range. A value of another
        // class means repeat, whatever it holds.
        const PropertyDataPtr value = container->get("WrapType");
        if (const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(value))
            setWrapType(number->value);
        else
            m_material.layers[0].textureWrap = video::ETC_REPEAT;
    }
    if (container->contains("FlipX"))
        m_flipX = container->getBool("FlipX");
    if (container->contains("FlipY"))
        m_flipY = container->getBool("FlipY");
    if (container->contains("BlendType"))
        setBlendType(container->getInt("BlendType"));
    if (container->contains("AdditiveBlending"))
        setAdditiveBlending(container->getBool("AdditiveBlending"));
    // Loaded last so that the rebuild in setAtlasTexture sees the pivot, flips and wrap read
    // above.
    if (container->contains("AtlasTexture"))
    {
        const auto atlas = atlasTextureOfValue(this, container->get("AtlasTexture"));
        setAtlasTexture(atlas.get());
    }
}

void registerSpriteNodeType(CNodeFactory* factory)
{
    if (!factory)
        return;
    // The factory's nodes start without a parent or scene manager; placing them in a scene is left
    // to whoever asked for them.
    factory->registerNodeType(u"SpriteNode", [](const content::SContentRef& ref) -> CBaseNode* {
        return new CSpriteNode(ref, nullptr, nullptr);
    });
}
} // namespace ketra::scene
