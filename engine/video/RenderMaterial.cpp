/*
 * Copies and changes the material values that decide how geometry is drawn, and names the built-in
 * types. Assigning a material assigns its layers in turn, and each layer owns its matrix, so
 * copies never share one. Comparison in the header goes by matrix address, which makes it matter
 * here when a matrix is created, reused or dropped. Loops bounded by the layer count clamp it
 * first, while the stored count is left as the caller set it.
 */
#include "engine/video/RenderMaterial.h"

namespace ketra::video
{
namespace
{
// Indexed by EMaterialType, so the order must follow the enum; a missing last entry would still
// compile and yield null.
const c8* const BUILT_IN_MATERIAL_NAMES[EMT_COUNT_BUILT_IN] = {
    "solid",
    "solid_2layer",
    "lightmap",
    "lightmap_add",
    "lightmap_m2",
    "lightmap_m4",
    "lightmap_light",
    "lightmap_light_m2",
    "lightmap_light_m4",
    "detail_map",
    "sphere_map",
    "reflection_2layer",
    "trans_add",
    "trans_alphach",
    "trans_alphach_ref",
    "trans_vertex_alpha",
    "trans_reflection_2layer",
    "normalmap_solid",
    "normalmap_trans_add",
    "normalmap_trans_vertexalpha",
    "parallaxmap_solid",
    "parallaxmap_trans_add",
    "parallaxmap_trans_vertexalpha",
    "onetexture_blend",
    "sprite_color_modulate",
    "sprite_color_add",
    "sprite_2t_alpha_modulate_color_modulate",
    "sprite_2t_alpha_modulate_color_add",
    "sprite_2t_alpha_modulate_color2",
};

// A layer count set out of range by a caller must not reach past the four
// layers.
u32 usedLayers(u32 layerCount)
{
    return layerCount < CRenderMaterial::MAX_TEXTURE_LAYERS ? layerCount : CRenderMaterial::MAX_TEXTURE_LAYERS;
}
} // namespace

const c8* getBuiltInMaterialTypeName(s32 type)
{
    if (type < 0 || type >= EMT_COUNT_BUILT_IN)
        return nullptr;
    return BUILT_IN_MATERIAL_NAMES[type];
}

CTextureLayer& CTextureLayer::operator=(const CTextureLayer& other)
{
    if (this == &other)
        return *this;

    texture = other.texture;
    // An existing matrix is overwritten in place, which saves an allocation and keeps its address.
    // A copy that holds a matrix therefore compares unequal to its source, even with the same
    // values.
    if (!other.textureMatrix)
        textureMatrix.reset();
    else if (textureMatrix)
        *textureMatrix = *other.textureMatrix;
    else
        textureMatrix = std::make_unique<core::matrix4>(*other.textureMatrix);
    textureWrap = other.textureWrap;
    bilinearFilter = other.bilinearFilter;
    trilinearFilter = other.trilinearFilter;
    anisotropicFilter = other.anisotropicFilter;
    lodBias = other.lodBias;
    return *this;
}

core::matrix4& CTextureLayer::getTextureMatrix()
{
    // Even a mere read through this overload allocates, and the layer then no longer equals one
    // whose matrix is null. The reference dies when a layer without a matrix is assigned to this
    // one.
    if (!textureMatrix)
        textureMatrix = std::make_unique<core::matrix4>();
    return *textureMatrix;
}

const core::matrix4& CTextureLayer::getTextureMatrix() const
{
    return textureMatrix ? *textureMatrix : core::getIdentityMatrix();
}

void CTextureLayer::setTextureMatrix(const core::matrix4& matrix)
{
    if (textureMatrix)
        *textureMatrix = matrix;
    else
        textureMatrix = std::make_unique<core::matrix4>(matrix);
}

CRenderMaterial& CRenderMaterial::operator=(const CRenderMaterial& other)
{
    if (this == &other)
        return *this;

    materialType = other.materialType;
    ambientColor = other.ambientColor;
    diffuseColor = other.diffuseColor;
    emissiveColor = other.emissiveColor;
    specularColor = other.specularColor;
    shininess = other.shininess;
    materialTypeParam = other.materialTypeParam;
    materialTypeParam2 = other.materialTypeParam2;
    thickness = other.thickness;

    // Layers past the source's count keep what the target had: copying a one-layer material leaves
    // layers 1 to 3 alone, and raising layerCount later brings them back into use.
    const u32 count = usedLayers(other.layerCount);
    for (u32 i = 0; i < count; ++i)
        layers[i] = other.layers[i];
    layerCount = other.layerCount;

    colorMask = other.colorMask;
    colorMaterial = other.colorMaterial;
    wireframe = other.wireframe;
    pointCloud = other.pointCloud;
    gouraudShading = other.gouraudShading;
    lighting = other.lighting;
    zWriteEnable = other.zWriteEnable;
    backfaceCulling = other.backfaceCulling;
    frontfaceCulling = other.frontfaceCulling;
    fogEnable = other.fogEnable;
    normalizeNormals = other.normalizeNormals;
    additiveBlending = other.additiveBlending;
    zBuffer = other.zBuffer;
    antiAliasing = other.antiAliasing;
    return *this;
}

void CRenderMaterial::setFlag(u32 flag, u8 value)
{
    const u32 count = usedLayers(layerCount);
    // The whole value is matched, not its bits, so a combination such as 0x3 changes nothing.
    switch (flag)
    {
    case EMF_WIREFRAME:
        wireframe = value;
        break;
    case EMF_POINTCLOUD:
        pointCloud = value;
        break;
    case EMF_GOURAUD_SHADING:
        gouraudShading = value;
        break;
    case EMF_LIGHTING:
        lighting = value;
        break;
    // Stored as an EComparisonFunc, not as a plain switch: 1 tests less-or-equal, 2 tests equal.
    case EMF_ZBUFFER:
        zBuffer = value;
        break;
    case EMF_ZWRITE_ENABLE:
        zWriteEnable = value;
        break;
    case EMF_BACK_FACE_CULLING:
        backfaceCulling = value;
        break;
    case EMF_FRONT_FACE_CULLING:
        frontfaceCulling = value;
        break;
    case EMF_BILINEAR_FILTER:
        for (u32 i = 0; i < count; ++i)
            layers[i].bilinearFilter = value;
        break;
    case EMF_TRILINEAR_FILTER:
        for (u32 i = 0; i < count; ++i)
            layers[i].trilinearFilter = value;
        break;
    case EMF_ANISOTROPIC_FILTER:
        // All four layers, whatever the layer count.
        for (CTextureLayer& layer : layers)
            layer.anisotropicFilter = value ? 255 : 0;
        break;
    case EMF_FOG_ENABLE:
        fogEnable = value;
        break;
    case EMF_NORMALIZE_NORMALS:
        normalizeNormals = value;
        break;
    // The value is an ETextureClamp mode, given to the counted layers only.
    case EMF_TEXTURE_WRAP:
        for (u32 i = 0; i < count; ++i)
            layers[i].textureWrap = value;
        break;
    // Any nonzero value replaces all bits: the default 5 (simple and line smoothing) becomes 1.
    case EMF_ANTI_ALIASING:
        antiAliasing = value ? EAAM_SIMPLE : EAAM_OFF;
        break;
    // All planes or none: passing ECP_RED also enables every plane, so a partial mask has to be
    // written to the field itself.
    case EMF_COLOR_MASK:
        colorMask = value ? ECP_ALL : ECP_NONE;
        break;
    case EMF_COLOR_MATERIAL:
        colorMaterial = value ? ECM_DIFFUSE : ECM_NONE;
        break;
    default:
        break;
    }
}
} // namespace ketra::video
