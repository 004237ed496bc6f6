/*
 * Turns material types into fixed-function OpenGL state: texture combiners, blending, alpha test
 * and generated texture coordinates. An OnSetMaterial here binds its textures through the driver,
 * has the services apply the basic states and then writes the state special to its type, usually
 * only when the type has changed. What the classes share is the OpenGL state itself, which stays
 * until something overwrites it. Combiner and coordinate generation settings go to the selected
 * texture unit, so methods that select unit 1 return to unit 0 before they end.
 */
#include "engine/video/opengl/GLMaterialRenderers.h"

#include "engine/video/opengl/GLCommon.h"
#include "engine/video/opengl/GLDriver.h"

namespace ketra::video
{
namespace
{
// Sets up a two-argument combiner on the selected texture unit. Operands and the RGB scale are not
// touched, so they keep whatever was set before; that is why the one-texture blend has to put its
// scale back itself.
void combine(GLenum rgbOp, GLenum rgbSource0, GLenum rgbSource1, GLenum alphaOp, GLenum alphaSource0,
             GLenum alphaSource1)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, static_cast<GLint>(rgbOp));
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, static_cast<GLint>(rgbSource0));
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, static_cast<GLint>(rgbSource1));
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, static_cast<GLint>(alphaOp));
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, static_cast<GLint>(alphaSource0));
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, static_cast<GLint>(alphaSource1));
}

// Translates the factor codes packed into a material parameter. Code 0 and codes above 10 fall
// through to GL_ZERO, so an unknown code removes that side of the blend.
GLenum blendFactor(u32 code)
{
    switch (code)
    {
    case 1:
        return GL_ONE;
    case 2:
        return GL_DST_COLOR;
    case 3:
        return GL_ONE_MINUS_DST_COLOR;
    case 4:
        return GL_SRC_COLOR;
    case 5:
        return GL_ONE_MINUS_SRC_COLOR;
    case 6:
        return GL_SRC_ALPHA;
    case 7:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 8:
        return GL_DST_ALPHA;
    case 9:
        return GL_ONE_MINUS_DST_ALPHA;
    case 10:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ZERO;
    }
}

// Codes 6 to 10 are the factors in blendFactor that read source or destination alpha. The range
// must follow if that switch is renumbered.
bool usesAlpha(u32 code)
{
    return code >= 6 && code <= 10;
}

// Works on the selected texture unit only, so on and off must be called with the same unit
// selected. Switching off leaves the generation mode as it is, which has no effect while
// generation is disabled.
void sphereMapGeneration(bool on)
{
    if (on)
    {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    else
    {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}
} // namespace

void CGLMaterialRenderer::bindOneTexture(const CRenderMaterial& material)
{
    m_driver->disableTextures(1);
    m_driver->setLayerTexture(0, material, 0);
}

// Unit 0 is bound last. The callers go on to write unit 0 state, such as the detail map's first
// combiner, without selecting a unit first.
void CGLMaterialRenderer::bindTwoTextures(const CRenderMaterial& material)
{
    m_driver->disableTextures(2);
    m_driver->setLayerTexture(1, material, 1);
    m_driver->setLayerTexture(0, material, 0);
}

void CGLMaterialRendererSolid::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                             bool reset, IMaterialRendererServices* services)
{
    bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);
    // Texture colour times vertex colour, so lighting shows on the surface.
    if (typeChanged(material, last, reset))
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void CGLMaterialRendererSolid2Layer::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                                   bool reset, IMaterialRendererServices* services)
{
    bindTwoTextures(material);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        if (m_driver->getExtensions().multiTexture)
        {
            m_driver->selectTextureUnit(1);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            // Without going back to unit 0, the modulate below would overwrite the mode just given
            // to unit 1.
            m_driver->selectTextureUnit(0);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

void CGLMaterialRendererDetailMap::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                                 bool reset, IMaterialRendererServices* services)
{
    bindTwoTextures(material);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        // Only the operator is chosen for unit 0; its sources and operands are the ones already in
        // place.
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
        if (m_driver->getExtensions().multiTexture)
        {
            m_driver->selectTextureUnit(1);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            // Signed add computes previous + texture - 0.5, so the detail texture can both lighten
            // and darken. A detail value of 0.5 leaves the colour as it was, 0.7 adds 0.2 and 0.4
            // takes 0.1 away.
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD_SIGNED_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
            m_driver->selectTextureUnit(0);
        }
    }
}

void CGLMaterialRendererSphereMap::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                                 bool reset, IMaterialRendererServices* services)
{
    bindOneTexture(material);
    // Flip the texture's vertical direction for the reflection.
    core::matrix4 flipped = m_driver->getTransform(ETS_TEXTURE_0);
    // Element 5 is the second term on the diagonal, the vertical scale, so 1 becomes -1. The other
    // elements stay as they were.
    flipped[5] = -flipped[5];
    m_driver->setTransform(ETS_TEXTURE_0, flipped);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Replaces the mesh's own texture coordinates with ones computed from the view direction
        // and the normal, so the vertices need usable normals.
        sphereMapGeneration(true);
    }
}

void CGLMaterialRendererSphereMap::OnUnsetMaterial()
{
    sphereMapGeneration(false);
}

void CGLMaterialRendererReflection2Layer::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                                        bool reset, IMaterialRendererServices* services)
{
    bindTwoTextures(material);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        if (m_driver->getExtensions().multiTexture)
        {
            // Unit 0 gives the first layer times the vertex colour, and unit 1 multiplies that
            // result by the second layer. The order matters, because GL_PREVIOUS_ARB on unit 1
            // reads what unit 0 produced.
            combine(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB, GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB);
            m_driver->selectTextureUnit(1);
            combine(GL_MODULATE, GL_PREVIOUS_ARB, GL_TEXTURE, GL_MODULATE, GL_PREVIOUS_ARB, GL_TEXTURE);
        }
        // With multitexturing, unit 1 is still selected here, so the second layer gets the
        // reflection coordinates while the first keeps those of the mesh.
        sphereMapGeneration(true);
        m_driver->selectTextureUnit(0);
    }
}

void CGLMaterialRendererReflection2Layer::OnUnsetMaterial()
{
    if (m_driver->getExtensions().multiTexture)
    {
        m_driver->selectTextureUnit(1);
        sphereMapGeneration(false);
    }
    m_driver->selectTextureUnit(0);
}

void CGLMaterialRendererTransparentAddColor::OnSetMaterial(const CRenderMaterial& material,
                                                           const CRenderMaterial& last, bool reset,
                                                           IMaterialRendererServices* services)
{
    bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        // Gives source + destination * (1 - source), an addition that can't exceed 1. A source of
        // 0.25 over 0.5 gives 0.25 + 0.5 * 0.75 = 0.625, and black leaves the background
        // unchanged.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
    }
}

void CGLMaterialRendererTransparentAddColor::OnUnsetMaterial()
{
    glDisable(GL_BLEND);
}

void CGLMaterialRendererTransparentAlphaChannel::OnSetMaterial(const CRenderMaterial& material,
                                                               const CRenderMaterial& last, bool reset,
                                                               IMaterialRendererServices* services)
{
    bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);
    // The parameter is the alpha test limit, so a new value must be applied even when the type
    // stays the same.
    if (typeChanged(material, last, reset) || material.materialTypeParam != last.materialTypeParam)
    {
        // Colour is texture times the incoming colour, but alpha comes from the texture alone, so
        // vertex alpha doesn't fade this material.
        combine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB, GL_REPLACE, GL_TEXTURE, GL_TEXTURE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        // A parameter of 0 means the default limit of 0.5, not a limit of zero. With 0.1, a texel
        // of alpha 0.3 is drawn and blended; with 0 it is dropped.
        glAlphaFunc(GL_GREATER, material.materialTypeParam != 0.0f ? material.materialTypeParam : 0.5f);
    }
}

void CGLMaterialRendererTransparentAlphaChannel::OnUnsetMaterial()
{
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}

void CGLMaterialRendererTransparentAlphaChannelRef::OnSetMaterial(const CRenderMaterial& material,
                                                                  const CRenderMaterial& last, bool reset,
                                                                  IMaterialRendererServices* services)
{
    bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        glEnable(GL_ALPHA_TEST);
        // Each fragment is either kept whole or dropped. Nothing is blended, so the result doesn't
        // depend on drawing order as blending does.
        glAlphaFunc(GL_GREATER, 0.5f);
        // Replace ignores the vertex colour, so lighting doesn't show on this material.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
}

void CGLMaterialRendererTransparentAlphaChannelRef::OnUnsetMaterial()
{
    glDisable(GL_ALPHA_TEST);
}

void CGLMaterialRendererTransparentVertexAlpha::OnSetMaterial(const CRenderMaterial& material,
                                                              const CRenderMaterial& last, bool reset,
                                                              IMaterialRendererServices* services)
{
    bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);
    if (typeChanged(material, last, reset))
    {
        // The opposite alpha choice to the alpha channel material: colour is still vertex colour
        // times texture, but alpha is the vertex alpha alone and the texture's is ignored.
        combine(GL_MODULATE, GL_PRIMARY_COLOR_ARB, GL_TEXTURE, GL_REPLACE, GL_PRIMARY_COLOR_ARB,
                GL_PRIMARY_COLOR_ARB);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    }
    // Stands outside the type check, so depth writes are off after every call, whatever the basic
    // states left. Surfaces behind can then still be drawn later.
    glDepthMask(GL_FALSE);
}

void CGLMaterialRendererTransparentVertexAlpha::OnUnsetMaterial()
{
    // Puts both sources back to texture and previous, since a combiner that sets only its
    // operator, as the detail map does on unit 0, works with the sources it finds.
    combine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB, GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
    glDisable(GL_BLEND);
}

void CGLMaterialRendererTransparentReflection2Layer::OnSetMaterial(const CRenderMaterial& material,
                                                                   const CRenderMaterial& last, bool reset,
                                                                   IMaterialRendererServices* services)
{
    const bool changed = typeChanged(material, last, reset);
    CGLMaterialRendererReflection2Layer::OnSetMaterial(material, last, reset, services);
    if (changed)
    {
        // Blending belongs to the whole context and not to a texture unit, so it can be set after
        // the base class has finished with its units.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        glEnable(GL_BLEND);
    }
}

void CGLMaterialRendererTransparentReflection2Layer::OnUnsetMaterial()
{
    CGLMaterialRendererReflection2Layer::OnUnsetMaterial();
    glDisable(GL_BLEND);
}

// Has no type check: the blend is packed into the material parameter, so it is decoded and applied
// anew on every call.
void CGLMaterialRendererOneTextureBlend::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                                       bool reset, IMaterialRendererServices* services)
{
    bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);

    const f32 parameter = material.materialTypeParam;
    // Converting a float outside the u32 range is undefined, so negative, too large and NaN values
    // become 0, which gives scale 1 and both factors GL_ZERO.
    const u32 packed = parameter > 0.0f && parameter < 4294967296.0f ? static_cast<u32>(parameter) : 0u;
    // The number holds scale, source and destination in one byte each. 67079 is 0x010607: scale 1,
    // source code 6 (GL_SRC_ALPHA) and destination code 7 (GL_ONE_MINUS_SRC_ALPHA). All three
    // bytes fit in the 24 bits a float holds exactly.
    const u32 scale = (packed >> 16) & 0xFF;
    const u32 source = (packed >> 8) & 0xFF;
    const u32 destination = packed & 0xFF;

    combine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB, GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
    // A scale of 0 counts as 1. OpenGL accepts only 1, 2 and 4 here.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, static_cast<GLfloat>(scale ? scale : 1));
    glBlendFunc(blendFactor(source), blendFactor(destination));
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);
    // When a factor reads alpha, the texture's alpha is used alone instead of being multiplied by
    // the incoming alpha.
    if (usesAlpha(source) || usesAlpha(destination))
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    }
}

void CGLMaterialRendererOneTextureBlend::OnUnsetMaterial()
{
    // combine never writes the scale, so a value of 2 left here would brighten the next material
    // that uses a combiner.
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

void CGLMaterialRendererSprite::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                              bool reset, IMaterialRendererServices* services)
{
    if (m_twoTextures)
    {
        m_driver->disableTextures(2);
        m_driver->setLayerTexture(0, material, 0);
        m_driver->setLayerTexture(1, material, 1);
        // Unit 1 was bound last, so unit 0 is selected again before the combiner below is written.
        m_driver->selectTextureUnit(0);
    }
    else
        bindOneTexture(material);
    services->setBasicRenderStates(material, last, reset);
    // Additive blending is a material setting of its own, so it is compared besides the type; two
    // sprites of one type may differ in it.
    if (typeChanged(material, last, reset) || material.additiveBlending != last.additiveBlending)
    {
        // The additive form keeps the whole background and adds source * alpha; the other form
        // fades the background by 1 - alpha.
        glBlendFunc(GL_SRC_ALPHA, material.additiveBlending ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        combine(m_addColor ? GL_ADD : GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB, GL_MODULATE, GL_TEXTURE,
                GL_PRIMARY_COLOR_ARB);
    }
    // Repeated on every call, like the vertex alpha material's, because the basic states are
    // applied each time.
    glDepthMask(GL_FALSE);
}

void CGLMaterialRendererSprite::OnUnsetMaterial()
{
    glDisable(GL_BLEND);
}
} // namespace ketra::video
