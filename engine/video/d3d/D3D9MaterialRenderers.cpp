/*
 * Drives the Direct3D fixed-function pipeline for the built-in material types: texture stage
 * operations, blending, alpha test and generated texture coordinates. Each OnSetMaterial writes
 * its own stage and blend states when its guard finds a change, then calls setBasicRenderStates on
 * the services for the remaining states. The renderers share the states left on the device, so an
 * OnUnsetMaterial has to undo what the next renderer would not overwrite, and must run before that
 * renderer is set. The install function at the end makes the renderers and registers them with the
 * driver by material type.
 */
#include "engine/video/d3d/D3D9MaterialRenderers.h"

#include "engine/core/Logger.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/d3d/D3D9Driver.h"

namespace ketra::video
{
using namespace d3d;

// Fixed-function materials have no shader constants to set, so the arguments are ignored and the
// caller gets false after a log line.
bool CD3D9FixedFunctionRenderer::setVariable(bool, const c8*, const f32*, s32)
{
    logLine("Invalid material to set variable in.", LOG_INFO);
    return false;
}

// Sets only the colour half of a stage, to texture times vertex colour: a texel of 0.5 under a
// diffuse value of 0.5 gives 0.25. The alpha operation stays as it was, so callers set it
// themselves.
void CD3D9FixedFunctionRenderer::modulate(u32 stage)
{
    setTSS(stage, TSS_COLOROP, TOP_MODULATE);
    setTSS(stage, TSS_COLORARG1, TA_TEXTURE);
    setTSS(stage, TSS_COLORARG2, TA_DIFFUSE);
}

// Disabling the colour operation ends the texture cascade at this stage, so the stages after it
// need no writes. The stage's alpha operation keeps its earlier value unless alphaToo is set.
void CD3D9FixedFunctionRenderer::stageOff(u32 stage, bool alphaToo)
{
    setTSS(stage, TSS_COLOROP, TOP_DISABLE);
    if (alphaToo)
        setTSS(stage, TSS_ALPHAOP, TOP_DISABLE);
}

// The factors are written only when blending goes on. Switching off leaves the old pair on the
// device, so whoever switches blending on again must name both factors.
void CD3D9FixedFunctionRenderer::blend(bool on, u32 source, u32 destination)
{
    setRS(RS_ALPHABLENDENABLE, on);
    if (on)
    {
        setRS(RS_SRCBLEND, source);
        setRS(RS_DESTBLEND, destination);
    }
}

namespace
{
// Tells whether the stage setup must be written again. Comparing types is enough where the setup
// is the same for all materials of a type; a renderer whose setup also reads another material
// field has to add its own test for that field.
bool typeChanged(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll)
{
    return resetAll || material.materialType != last.materialType;
}

// Opaque material: the first texture times the vertex colour, without blending.
class CSolid : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            modulate(0);
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
        }
        // These writes stand outside the guard, so stage 1 and blending are off after each call,
        // even if something switched them on between two solid materials.
        stageOff(1);
        setRS(RS_ALPHABLENDENABLE, 0);
        services->setBasicRenderStates(material, last, resetAll);
    }
};

// Two textures laid over each other, with the interpolated vertex alpha as the weight between
// them, so the mix can vary across a surface.
class CSolid2Layer : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            setTSS(0, TSS_COLOROP, TOP_SELECTARG1);
            setTSS(0, TSS_COLORARG1, TA_TEXTURE);
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            // Both layers read the first coordinate set, so the vertices need only one.
            setTSS(1, TSS_TEXCOORDINDEX, 0);
            setTSS(1, TSS_COLOROP, TOP_BLENDDIFFUSEALPHA);
            setRS(RS_ALPHABLENDENABLE, 0);
        }
        services->setBasicRenderStates(material, last, resetAll);
    }
};

// A base texture lit by the vertex colour, with a second texture that brightens or darkens it.
class CDetailMap : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            modulate(0);
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            // A signed add gives texture + current - 0.5, so a mid-grey detail texel changes
            // nothing. With a current value of 0.6, a texel of 0.7 gives 0.8 and one of 0.3 gives
            // 0.4.
            setTSS(1, TSS_COLOROP, TOP_ADDSIGNED);
            setTSS(1, TSS_COLORARG1, TA_TEXTURE);
            setTSS(1, TSS_COLORARG2, TA_CURRENT);
            setTSS(1, TSS_ALPHAOP, TOP_DISABLE);
            // The detail texture has its own coordinate set, so it can repeat at another rate than
            // the base texture.
            setTSS(1, TSS_TEXCOORDINDEX, 1);
            setRS(RS_ALPHABLENDENABLE, 0);
        }
        services->setBasicRenderStates(material, last, resetAll);
    }
};

// Environment mapping that looks the texture up by the direction of the surface normal; the
// vertices' own texture coordinates are not used.
class CSphereMap : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            modulate(0);
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            stageOff(1);
            setRS(RS_ALPHABLENDENABLE, 0);
            // The generated coordinates are the camera-space normal, which passes through this
            // matrix before the lookup. The matrix takes effect only with the transform flag
            // below, whose count of 2 passes two coordinates on.
            m_device->setTransform(TS_TEXTURE0, &CD3D9Driver::sphereMapMatrix());
            setTSS(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
            setTSS(0, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACENORMAL);
        }
        services->setBasicRenderStates(material, last, resetAll);
    }
    // Renderers such as CSolid write neither the transform flags nor the coordinate index of stage
    // 0. Without this reset, their textures would still be looked up by the normal.
    void OnUnsetMaterial() override
    {
        setTSS(0, TSS_TEXTURETRANSFORMFLAGS, 0);
        setTSS(0, TSS_TEXCOORDINDEX, 0);
        m_device->setTransform(TS_TEXTURE0, &CD3D9Driver::identityMatrix());
    }
};

// A base texture multiplied by a reflection texture in stage 1. One class serves the opaque and
// the transparent material type; the flag given at construction decides on blending and on the
// answer of isTransparent.
class CReflection2Layer : public CD3D9FixedFunctionRenderer
{
public:
    CReflection2Layer(IDevice* device, CD3D9Driver* driver, bool transparent)
        : CD3D9FixedFunctionRenderer(device, driver), m_transparent(transparent)
    {
    }
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            modulate(0);
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            setTSS(1, TSS_COLOROP, TOP_MODULATE);
            setTSS(1, TSS_COLORARG1, TA_TEXTURE);
            setTSS(1, TSS_COLORARG2, TA_CURRENT);
            m_device->setTransform(TS_TEXTURE1, &CD3D9Driver::sphereMapMatrix());
            setTSS(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
            // The reflection is looked up by the camera-space reflection vector, so it moves over
            // the surface as the view changes, while stage 0 keeps the vertices' coordinates.
            setTSS(1, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
            setRS(RS_ALPHABLENDENABLE, 0);
            if (m_transparent)
                blend(true, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        }
        services->setBasicRenderStates(material, last, resetAll);
    }
    // Stage 1 goes back to coordinate set 1, its Direct3D default, and not to 0 as stage 0 does in
    // CSphereMap.
    void OnUnsetMaterial() override
    {
        setTSS(1, TSS_TEXTURETRANSFORMFLAGS, 0);
        setTSS(1, TSS_TEXCOORDINDEX, 1);
        m_device->setTransform(TS_TEXTURE1, &CD3D9Driver::identityMatrix());
    }
    bool isTransparent() const override { return m_transparent; }

private:
    bool m_transparent;
};

// Additive transparency for glows and similar effects, where black texels leave the target
// unchanged.
class CTransparentAdd : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            modulate(0);
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            stageOff(1);
            // The result is source + target * (1 - source), which approaches white without passing
            // it: 0.5 over 0.5 gives 0.75, where a plain sum would already reach 1.
            blend(true, BLEND_ONE, BLEND_INVSRCCOLOR);
        }
        // Depth writes are turned off in the driver's own current material, outside the guard, so
        // this holds for each material set. It must come before setBasicRenderStates, which is
        // given that same material. Otherwise a see-through surface would fill the depth buffer
        // and hide what is drawn behind it later.
        m_driver->getCurrentMaterial().zWriteEnable = 0;
        services->setBasicRenderStates(m_driver->getCurrentMaterial(), last, resetAll);
    }
    bool isTransparent() const override { return true; }
};

// "trans_alphach" (blended, reference from the parameter) and
// "trans_alphach_ref" (not blended, reference 127).
class CAlphaChannel : public CD3D9FixedFunctionRenderer
{
public:
    CAlphaChannel(IDevice* device, CD3D9Driver* driver, bool blended)
        : CD3D9FixedFunctionRenderer(device, driver), m_blended(blended)
    {
    }
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        // Only the blended variant derives its alpha reference from the parameter, so only there
        // does a new parameter on the same type call for new states.
        if (typeChanged(material, last, resetAll) ||
            (m_blended && material.materialTypeParam != last.materialTypeParam))
        {
            setTSS(0, TSS_COLOROP, TOP_MODULATE);
            setTSS(0, TSS_COLORARG1, TA_TEXTURE);
            // In the first stage the current colour is the vertex colour, so this amounts to
            // texture times diffuse.
            setTSS(0, TSS_COLORARG2, TA_CURRENT);
            setTSS(0, TSS_ALPHAOP, TOP_SELECTARG1);
            setTSS(0, TSS_ALPHAARG1, TA_TEXTURE);
            stageOff(1, true);
            u32 reference = 127;
            if (m_blended)
            {
                blend(true, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
                // The parameter is a fraction of full alpha, cut down to a whole number: 0.25
                // gives 63.75 and so 63. A result of 0 selects the default of 127, which covers an
                // unset parameter of 0 but also tiny ones such as 0.003 (0.765, cut to 0).
                const s32 whole = static_cast<s32>(material.materialTypeParam * 255.0f);
                reference = whole != 0 ? static_cast<u32>(whole) : 127;
            }
            else
                setRS(RS_ALPHABLENDENABLE, 0);
            setRS(RS_ALPHAREF, reference);
            // Pixels whose alpha equals the reference pass too; with 127, an alpha of 127 is drawn
            // and 126 is dropped.
            setRS(RS_ALPHAFUNC, CMP_GREATEREQUAL);
            setRS(RS_ALPHATESTENABLE, 1);
        }
        m_driver->getCurrentMaterial().zWriteEnable = 0;
        services->setBasicRenderStates(m_driver->getCurrentMaterial(), last, resetAll);
    }
    // Renderers such as CSolid never touch the alpha test, so left on it would go on dropping
    // their pixels.
    void OnUnsetMaterial() override { setRS(RS_ALPHATESTENABLE, 0); }
    bool isTransparent() const override { return m_blended; }

private:
    bool m_blended;
};

// Transparency taken from the vertices alone: the texture supplies colour, and its alpha channel
// has no say.
class CVertexAlpha : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        if (typeChanged(material, last, resetAll))
        {
            modulate(0);
            setTSS(0, TSS_ALPHAOP, TOP_SELECTARG1);
            setTSS(0, TSS_ALPHAARG1, TA_DIFFUSE);
            // Version 8 leaves the second stage's alpha operation alone.
            stageOff(1, m_driver->getVersion() != 8);
            blend(true, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        }
        // Set in the driver's material for the same reason as in CTransparentAdd.
        m_driver->getCurrentMaterial().zWriteEnable = 0;
        services->setBasicRenderStates(m_driver->getCurrentMaterial(), last, resetAll);
    }
    bool isTransparent() const override { return true; }
};

// Translates the engine's blend factor numbers, which index the table directly: 1 is BLEND_ONE, 6
// is BLEND_SRCALPHA. The order of the entries is therefore fixed by those numbers. Numbers of 11
// and up give 0 and do not read past the table.
u32 blendFactorOf(u32 factor)
{
    static const u32 table[11] = {BLEND_ZERO,      BLEND_ONE,         BLEND_DESTCOLOR, BLEND_INVDESTCOLOR,
                                  BLEND_SRCCOLOR,  BLEND_INVSRCCOLOR, BLEND_SRCALPHA,  BLEND_INVSRCALPHA,
                                  BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_SRCALPHASAT};
    return factor < 11 ? table[factor] : 0;
}

// One texture with freely chosen blending: both factors and the colour multiplier travel packed in
// the material's type parameter.
class COneTextureBlend : public CD3D9FixedFunctionRenderer
{
public:
    using CD3D9FixedFunctionRenderer::CD3D9FixedFunctionRenderer;
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        // The whole setup is decoded from the parameter, so two materials of this type can need
        // different states.
        if (typeChanged(material, last, resetAll) || material.materialTypeParam != last.materialTypeParam)
        {
            // The float holds a whole number with the destination in the low byte, the source in
            // the next and the multiplier above. For example 67079 is 0x010607: multiplier 1,
            // source 6, destination 7, which is ordinary alpha blending. Three bytes fit a float
            // exactly, since it represents whole numbers up to 2^24 without loss.
            const u32 packed = static_cast<u32>(static_cast<s32>(material.materialTypeParam));
            const u32 destination = packed & 0xFF;
            const u32 source = (packed >> 8) & 0xFF;
            const u32 modulation = (packed >> 16) & 0xFF;
            // This pair means no blending at all, and so never reaches the factor table.
            if (source == 4 && destination == 0)
                setRS(RS_ALPHABLENDENABLE, 0);
            else
                blend(true, blendFactorOf(source), blendFactorOf(destination));
            // Only 2 and 4 scale the product; other values, 0 included, give the plain one.
            setTSS(0, TSS_COLOROP,
                   modulation == 2 ? TOP_MODULATE2X : (modulation == 4 ? TOP_MODULATE4X : TOP_MODULATE));
            setTSS(0, TSS_COLORARG1, TA_TEXTURE);
            setTSS(0, TSS_COLORARG2, TA_DIFFUSE);
            // Numbers 6 to 10 are the table's alpha-based factors. If either side uses one, the
            // texture's alpha is routed through the stage; otherwise the alpha operation is not
            // needed.
            const bool alphaFactor = (source >= 6 && source <= 10) || (destination >= 6 && destination <= 10);
            if (alphaFactor)
            {
                setTSS(0, TSS_ALPHAOP, TOP_SELECTARG1);
                setTSS(0, TSS_ALPHAARG1, TA_TEXTURE);
            }
            else
                setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            stageOff(1);
        }
        services->setBasicRenderStates(material, last, resetAll);
    }
};

// The sprite renderers: "sprite_color_modulate", "sprite_color_add" and
// the two-texture "sprite_2t_alpha_modulate_color_modulate".
class CSprite : public CD3D9FixedFunctionRenderer
{
public:
    enum EKind
    {
        MODULATE,
        ADD,
        TWO_TEXTURES
    };
    CSprite(IDevice* device, CD3D9Driver* driver, EKind kind) : CD3D9FixedFunctionRenderer(device, driver), m_kind(kind)
    {
    }
    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll,
                       IMaterialRendererServices* services) override
    {
        // The additive flag selects the destination factor below, so a change of it needs new
        // states even within one type.
        if (typeChanged(material, last, resetAll) || material.additiveBlending != last.additiveBlending)
        {
            // Additive sprites add their alpha-weighted colour to the target, others fade the
            // target out by the same alpha. With alpha 0.25, the target keeps its full value or
            // 0.75 of it.
            blend(true, BLEND_SRCALPHA, material.additiveBlending ? BLEND_ONE : BLEND_INVSRCALPHA);
            if (m_kind == TWO_TEXTURES)
                setTSS(0, TSS_TEXCOORDINDEX, 0);
            modulate(0);
            // Must follow modulate, which sets the same operation as well as the two arguments
            // that the addition reuses.
            if (m_kind == ADD)
                setTSS(0, TSS_COLOROP, TOP_ADD);
            // Vertex alpha fades the whole sprite: a texel alpha of 0.5 with a vertex alpha of 0.5
            // gives 0.25.
            setTSS(0, TSS_ALPHAOP, TOP_MODULATE);
            setTSS(0, TSS_ALPHAARG1, TA_TEXTURE);
            setTSS(0, TSS_ALPHAARG2, TA_DIFFUSE);
            if (m_kind == TWO_TEXTURES)
            {
                // The second texture uses its own coordinate set and multiplies the first stage's
                // colour and alpha, so it can serve as a mask. The cascade then ends one stage
                // later than for the other kinds.
                setTSS(1, TSS_TEXCOORDINDEX, 1);
                setTSS(1, TSS_COLOROP, TOP_MODULATE);
                setTSS(1, TSS_COLORARG1, TA_TEXTURE);
                setTSS(1, TSS_COLORARG2, TA_CURRENT);
                setTSS(1, TSS_ALPHAOP, TOP_MODULATE);
                setTSS(1, TSS_ALPHAARG1, TA_TEXTURE);
                setTSS(1, TSS_ALPHAARG2, TA_CURRENT);
                stageOff(2, true);
            }
            else
                stageOff(1, true);
        }
        services->setBasicRenderStates(material, last, resetAll);
    }
    void OnUnsetMaterial() override { setRS(RS_ALPHATESTENABLE, 0); }
    bool isTransparent() const override { return true; }

private:
    EKind m_kind;
};
} // namespace

// Some material types share a class and differ only in the constructor argument: CReflection2Layer
// and CAlphaChannel are registered twice, CSprite three times. Each type still gets an object of
// its own, and the new objects are handed straight to the driver, with no pointer kept here.
void installD3D9MaterialRenderers(CD3D9Driver* driver, IDevice* device)
{
    driver->setMaterialRendererAndDrop(EMT_SOLID, new CSolid(device, driver));
    driver->setMaterialRendererAndDrop(EMT_SOLID_2_LAYER, new CSolid2Layer(device, driver));
    driver->setMaterialRendererAndDrop(EMT_DETAIL_MAP, new CDetailMap(device, driver));
    driver->setMaterialRendererAndDrop(EMT_SPHERE_MAP, new CSphereMap(device, driver));
    driver->setMaterialRendererAndDrop(EMT_REFLECTION_2_LAYER, new CReflection2Layer(device, driver, false));
    driver->setMaterialRendererAndDrop(EMT_TRANSPARENT_ADD_COLOR, new CTransparentAdd(device, driver));
    driver->setMaterialRendererAndDrop(EMT_TRANSPARENT_ALPHA_CHANNEL, new CAlphaChannel(device, driver, true));
    driver->setMaterialRendererAndDrop(EMT_TRANSPARENT_ALPHA_CHANNEL_REF, new CAlphaChannel(device, driver, false));
    driver->setMaterialRendererAndDrop(EMT_TRANSPARENT_VERTEX_ALPHA, new CVertexAlpha(device, driver));
    driver->setMaterialRendererAndDrop(EMT_TRANSPARENT_REFLECTION_2_LAYER, new CReflection2Layer(device, driver, true));
    driver->setMaterialRendererAndDrop(EMT_ONETEXTURE_BLEND, new COneTextureBlend(device, driver));
    driver->setMaterialRendererAndDrop(EMT_SPRITE_COLOR_MODULATE, new CSprite(device, driver, CSprite::MODULATE));
    driver->setMaterialRendererAndDrop(EMT_SPRITE_COLOR_ADD, new CSprite(device, driver, CSprite::ADD));
    driver->setMaterialRendererAndDrop(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
                                       new CSprite(device, driver, CSprite::TWO_TEXTURES));
}
} // namespace ketra::video
