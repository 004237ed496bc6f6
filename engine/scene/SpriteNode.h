#pragma once

#include <array>
#include <memory>

#include "engine/scene/BaseNode.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoTypes.h"

namespace ketra::scene
{
class CNodeFactory;
struct SAtlasTexture;

// Draws one atlas texture as a textured quad.  The image pivot point (a
// point of the whole frame, margins included) sits at the node's origin;
// the bounds follow the image, or the image is stretched, clipped or tiled
// to the bounds; it can be flipped and blended normally or additively.
// Hit tests are pixel-accurate where the texture keeps its image.
//
// The quad is kept in screen space and rebuilt only when the transform,
// the atlas texture or a stretch mode changes.
class CSpriteNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_SPRITE_NODE, CBaseNode, "SpriteNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CSpriteNode)
    KETRA_DECLARE_PROPERTIES()

public:
    // Stretch modes (ImageStretchX / ImageStretchY); other values keep the
    // natural size.
    enum EStretch : s32
    {
        STRETCH_NONE = 0,
        STRETCH_TO_BOUNDS = 1,
        STRETCH_BOUNDS_FOLLOW_IMAGE = 2,
        STRETCH_CLIP_TO_BOUNDS = 3,
        // Clipped as 3, but the image's own end (half its height wide: the
        // round cap of a bar) is drawn at the end of the bounds, so that a
        // bar shortened through its bounds keeps its rounded end.
        STRETCH_CLIP_KEEP_END = 4,
    };

    CSpriteNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSpriteNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void collectRenderList(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;
    bool hitTest(const core::vector2df& point) override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    SAtlasTexture* getAtlasTexture() const { return m_atlasTexture.get(); }
    // Holds a reference; rebuilds the quad.
    void setAtlasTexture(SAtlasTexture* atlas);

    s32 getImageStretchX() const { return static_cast<s32>((m_stretch >> 12) & 15u); }
    s32 getImageStretchY() const { return static_cast<s32>((m_stretch >> 8) & 15u); }
    void setImageStretchX(s32 value);
    void setImageStretchY(s32 value);
    const core::vector2df& getImagePivotPoint() const { return m_imagePivot; }
    void setImagePivotPoint(const core::vector2df& pivot);
    // Texture addressing of the image, 0 (repeat) to 4; others are ignored.
    s32 getWrapType() const { return m_material.layers[0].textureWrap; }
    void setWrapType(s32 wrap);
    // Take effect at the next quad rebuild.
    bool getFlipX() const { return m_flipX; }
    void setFlipX(bool flip)
    {
        settleTransform();
        m_flipX = flip;
    }
    bool getFlipY() const { return m_flipY; }
    void setFlipY(bool flip)
    {
        settleTransform();
        m_flipY = flip;
    }
    // 0: colour modulate, 1: colour add; other values become 0.
    s32 getBlendType() const { return m_blendType; }
    void setBlendType(s32 type);
    bool getAdditiveBlending() const { return m_material.additiveBlending != 0; }
    void setAdditiveBlending(bool additive) { m_material.additiveBlending = additive ? 1 : 0; }

    const video::CRenderMaterial& getMaterial() const { return m_material; }
    // Its texture wrap shapes the quad of a stretched sprite.
    video::CRenderMaterial& getMaterial()
    {
        settleTransform();
        return m_material;
    }
    // Corners in screen space: top-left, top-right, bottom-right, bottom-left.
    const video::SVertex* getQuad() const
    {
        settleTransform();
        return m_quad;
    }

    // The second quad of a sprite clipped with its end kept (mode 4 on the
    // x axis, narrower than its image); null otherwise.
    const video::SVertex* getEndQuad() const
    {
        settleTransform();
        return m_endQuad ? m_endQuad->data() : nullptr;
    }

    // Recomputes the quad from the atlas texture, stretch, pivot, flips and
    // the absolute transformation.
    void rebuildQuad();


protected:
    void updateOwnAbsoluteTransformation() override;
    void updateOwnAbsoluteTintColor() override;

private:
    // What listing and moving a sprite read and write, ahead of the material
    // that only drawing reads.
    core::ref_ptr<SAtlasTexture> m_atlasTexture;
    video::SVertex m_quad[4];
    std::unique_ptr<std::array<video::SVertex, 4>> m_endQuad;
    core::vector2df m_imagePivot{0.0f, 0.0f};
    u32 m_stretch = 0x2200u;
    bool m_flipX = false;
    bool m_flipY = false;
    s32 m_blendType = 0;
    video::CRenderMaterial m_material;
};

// Registers "SpriteNode" with the factory (the first registration stays).
void registerSpriteNodeType(CNodeFactory* factory);
} // namespace ketra::scene
