/*
 * Declares one renderer class per fixed-function material type, all working through a driver
 * pointer kept in a common base. The base supplies the texture binding and the test for a changed
 * type, and the derived classes add their own state in OnSetMaterial. Classes that switch on state
 * which would disturb other types also override OnUnsetMaterial. The renderers keep no record of
 * the last material: the caller passes it in, so the type test is only as good as that argument.
 */
#pragma once

#include "engine/video/MaterialRenderer.h"
#include "engine/video/RenderMaterial.h"

namespace ketra::video
{
// A forward declaration is enough, since only a pointer is stored here; the source file includes
// the full driver.
class CGLDriver;

// Base of the fixed-function renderers of the OpenGL driver.  Type-specific
// states are applied when the material type changes (or everything is
// reset); textures and the basic states on every call.
class CGLMaterialRenderer : public IMaterialRenderer
{
public:
    // The driver is used without a null check, so it must be valid and outlive the renderer.
    explicit CGLMaterialRenderer(CGLDriver* driver) : m_driver(driver) {}

protected:
    // reset forces a yes even for equal types, for when the OpenGL state can no longer be assumed
    // to match the last material.
    static bool typeChanged(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
    {
        return reset || material.materialType != last.materialType;
    }
    // Binds layer 0 on unit 0 and switches the other units off.
    void bindOneTexture(const CRenderMaterial& material);
    // Binds layer 1 on unit 1 and layer 0 on unit 0, the other units off.
    void bindTwoTextures(const CRenderMaterial& material);

    // Not owned; nothing in these classes deletes it.
    CGLDriver* m_driver;
};

// Needs no OnUnsetMaterial, since it only sets an environment mode and switches nothing on.
class CGLMaterialRendererSolid : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
};

// Touches unit 1 only with multitexturing; otherwise just the modulate on unit 0 is set.
class CGLMaterialRendererSolid2Layer : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
};

// The second layer is a correction around mid grey added to the first, and is left out without
// multitexturing.
class CGLMaterialRendererDetailMap : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
};

// Changes the driver's texture transform besides the OpenGL state, to turn the reflection the
// right way up.
class CGLMaterialRendererSphereMap : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
};

// Also the base of the transparent form, which adds blending to this texture setup.
class CGLMaterialRendererReflection2Layer : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
};

// Brightness decides how much a texel covers: black is invisible and white hides the background.
// Texture alpha plays no part in the blend.
class CGLMaterialRendererTransparentAddColor : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return true; }
};

// Blends by texture alpha and also drops fragments at or below a limit taken from the material
// parameter, so fully clear parts write no depth.
class CGLMaterialRendererTransparentAlphaChannel : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return true; }
};

// Cut-out form with an alpha limit fixed at 0.5. It doesn't blend, and unlike the blending form
// above it leaves isTransparent as inherited.
class CGLMaterialRendererTransparentAlphaChannelRef : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
};

// Opacity comes from the vertices alone, so a whole mesh can be faded without changing its
// texture.
class CGLMaterialRendererTransparentVertexAlpha : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return true; }
};

// Calls the reflection base for textures and combiners in both methods, so a change to the base
// also changes this material.
class CGLMaterialRendererTransparentReflection2Layer : public CGLMaterialRendererReflection2Layer
{
public:
    using CGLMaterialRendererReflection2Layer::CGLMaterialRendererReflection2Layer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return true; }
};

// One class for many blends: the material parameter carries the source factor, the destination
// factor and a colour scale.
class CGLMaterialRendererOneTextureBlend : public CGLMaterialRenderer
{
public:
    using CGLMaterialRenderer::CGLMaterialRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
};

// The 2D sprite materials: texture colour combined with the vertex colour
// (modulated, or added), alpha blending, no depth writes.  The two-texture
// form binds a second layer without changing its unit's combiner.
class CGLMaterialRendererSprite : public CGLMaterialRenderer
{
public:
    CGLMaterialRendererSprite(CGLDriver* driver, bool addColor, bool twoTextures)
        : CGLMaterialRenderer(driver), m_addColor(addColor), m_twoTextures(twoTextures)
    {
    }
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return true; }

private:
    // Adds the vertex colour to the texture colour instead of multiplying; alpha is multiplied in
    // both cases.
    bool m_addColor;
    // Chooses the binding only; the combiner is written to unit 0 either way.
    bool m_twoTextures;
};

} // namespace ketra::video
