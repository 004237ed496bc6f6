#pragma once

#include "engine/scene/BaseNode.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/RenderMaterial.h"

namespace ketra::scene
{
struct SAtlasTexture;

// Draws one atlas image stretched to the node's bounds as a three-by-three
// grid: corners keep their size, edges stretch along one axis, the centre
// along both.  The deltas are the border sizes in pixels of the untrimmed
// image.  The nine quads are kept in screen space and rebuilt lazily at the
// next render after a change.
class CNineGridSpriteNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_NINE_GRID_SPRITE_NODE, CBaseNode, "NineGridSpriteNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CNineGridSpriteNode)
    KETRA_DECLARE_PROPERTIES()

public:
    CNineGridSpriteNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CNineGridSpriteNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void collectRenderList(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;
    bool hitTest(const core::vector2df& point) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    SAtlasTexture* getAtlasTexture() const { return m_atlasTexture.get(); }
    // Holds a reference; null stops the node being drawn.
    void setAtlasTexture(SAtlasTexture* atlas);

    const core::vector2df& getTopLeftDelta() const { return m_topLeftDelta; }
    void setTopLeftDelta(const core::vector2df& delta);
    const core::vector2df& getBottomRightDelta() const { return m_bottomRightDelta; }
    void setBottomRightDelta(const core::vector2df& delta);
    // "Reset": reads false, writes are ignored.
    bool getReset() const { return false; }
    void setReset(bool) {}

    const video::CRenderMaterial& getMaterial() const { return m_material; }
    // The nine quads in row-major order (as last built).
    const video::SQuad2D* getQuads() const { return m_quads; }
    bool isGeometryDirty() const { return m_geometryDirty; }
    // Recomputes the quads now (nothing without an image texture).
    void rebuildGeometry();


protected:
    void updateOwnAbsoluteTransformation() override;
    void updateOwnAbsoluteTintColor() override;

private:
    core::ref_ptr<SAtlasTexture> m_atlasTexture;
    video::CRenderMaterial m_material;
    video::SQuad2D m_quads[9];
    core::vector2df m_topLeftDelta{10.0f, 10.0f};
    core::vector2df m_bottomRightDelta{10.0f, 10.0f};
    bool m_geometryDirty = true;
};
} // namespace ketra::scene
