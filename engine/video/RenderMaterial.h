#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Types.h"

namespace ketra::scene
{
struct SImageTexture;
}

namespace ketra::video
{
// Built-in material types; the index into a driver's material-renderer
// table.  Types from EMT_COUNT_BUILT_IN up are shader materials added at
// run time.
enum EMaterialType : s32
{
    EMT_SOLID = 0,
    EMT_SOLID_2_LAYER,
    EMT_LIGHTMAP,
    EMT_LIGHTMAP_ADD,
    EMT_LIGHTMAP_M2,
    EMT_LIGHTMAP_M4,
    EMT_LIGHTMAP_LIGHTING,
    EMT_LIGHTMAP_LIGHTING_M2,
    EMT_LIGHTMAP_LIGHTING_M4,
    EMT_DETAIL_MAP,
    EMT_SPHERE_MAP,
    EMT_REFLECTION_2_LAYER,
    EMT_TRANSPARENT_ADD_COLOR,
    EMT_TRANSPARENT_ALPHA_CHANNEL,
    EMT_TRANSPARENT_ALPHA_CHANNEL_REF,
    EMT_TRANSPARENT_VERTEX_ALPHA,
    EMT_TRANSPARENT_REFLECTION_2_LAYER,
    EMT_NORMAL_MAP_SOLID,
    EMT_NORMAL_MAP_TRANSPARENT_ADD_COLOR,
    EMT_NORMAL_MAP_TRANSPARENT_VERTEX_ALPHA,
    EMT_PARALLAX_MAP_SOLID,
    EMT_PARALLAX_MAP_TRANSPARENT_ADD_COLOR,
    EMT_PARALLAX_MAP_TRANSPARENT_VERTEX_ALPHA,
    EMT_ONETEXTURE_BLEND,
    EMT_SPRITE_COLOR_MODULATE,
    EMT_SPRITE_COLOR_ADD,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR2,
    EMT_COUNT_BUILT_IN
};

// The renderer name of a built-in material type, or null for any other.
const c8* getBuiltInMaterialTypeName(s32 type);

// Switches that setFlag changes (one bit each).
enum EMaterialFlag : u32
{
    EMF_WIREFRAME = 0x1,
    EMF_POINTCLOUD = 0x2,
    EMF_GOURAUD_SHADING = 0x4,
    EMF_LIGHTING = 0x8,
    EMF_ZBUFFER = 0x10,
    EMF_ZWRITE_ENABLE = 0x20,
    EMF_BACK_FACE_CULLING = 0x40,
    EMF_FRONT_FACE_CULLING = 0x80,
    EMF_BILINEAR_FILTER = 0x100,
    EMF_TRILINEAR_FILTER = 0x200,
    EMF_ANISOTROPIC_FILTER = 0x400,
    EMF_FOG_ENABLE = 0x800,
    EMF_NORMALIZE_NORMALS = 0x1000,
    EMF_TEXTURE_WRAP = 0x2000,
    EMF_ANTI_ALIASING = 0x4000,
    EMF_COLOR_MASK = 0x8000,
    EMF_COLOR_MATERIAL = 0x10000,
};

// Texture addressing of a layer.
enum ETextureClamp : u8
{
    ETC_REPEAT = 0,
    ETC_CLAMP = 1,
    ETC_CLAMP_TO_EDGE = 2,
    ETC_CLAMP_TO_BORDER = 3,
    ETC_MIRROR = 4,
};

// Depth test of a material (0 switches the test off).
enum EComparisonFunc : u8
{
    ECFN_NEVER = 0,
    ECFN_LESSEQUAL = 1,
    ECFN_EQUAL = 2,
    ECFN_LESS = 3,
    ECFN_NOTEQUAL = 4,
    ECFN_GREATEREQUAL = 5,
    ECFN_GREATER = 6,
    ECFN_ALWAYS = 7,
};

// Which lighting colour follows the vertex colour.
enum EColorMaterial : u8
{
    ECM_NONE = 0,
    ECM_DIFFUSE = 1,
    ECM_AMBIENT = 2,
    ECM_EMISSIVE = 3,
    ECM_SPECULAR = 4,
    ECM_DIFFUSE_AND_AMBIENT = 5,
};

// Bits of the colour mask.
enum EColorPlane : u8
{
    ECP_NONE = 0,
    ECP_ALPHA = 1,
    ECP_RED = 2,
    ECP_GREEN = 4,
    ECP_BLUE = 8,
    ECP_ALL = 15,
};

// Bits of the anti-aliasing switch.
enum EAntiAliasingMode : u8
{
    EAAM_OFF = 0,
    EAAM_SIMPLE = 1,
    EAAM_QUALITY = 3,
    EAAM_LINE_SMOOTH = 4,
    EAAM_POINT_SMOOTH = 8,
    EAAM_ALPHA_TO_COVERAGE = 16,
};

// One texture stage of a material: the bound image texture (not owned) and
// how it is sampled.
class CTextureLayer
{
public:
    // Written out rather than defaulted: with the matrix's holder a
    // defaulted one lets the compiler clear a whole fresh material with a
    // string store before setting its fields, twice the time of a material
    // built for each quad.
    CTextureLayer() noexcept {}
    CTextureLayer(const CTextureLayer& other) { *this = other; }

    // Copies the texture pointer, the sampling bytes and a deep copy of the
    // texture matrix.
    CTextureLayer& operator=(const CTextureLayer& other);

    // The texture matrix, created as identity when the layer has none.
    core::matrix4& getTextureMatrix();
    // The texture matrix, or the identity when the layer has none.
    const core::matrix4& getTextureMatrix() const;
    void setTextureMatrix(const core::matrix4& matrix);

    bool operator!=(const CTextureLayer& other) const
    {
        // The texture and the matrix by identity, both at once, then the
        // five sampling bytes as a block.
        return ((texture != other.texture) | (textureMatrix != other.textureMatrix)) ||
               std::memcmp(&textureWrap, &other.textureWrap, kSamplingBytes) != 0;
    }
    bool operator==(const CTextureLayer& other) const { return !(*this != other); }

    scene::SImageTexture* texture = nullptr;
    // Null stands for the identity.
    std::unique_ptr<core::matrix4> textureMatrix;
    u8 textureWrap = ETC_REPEAT;
    u8 bilinearFilter = 1;
    u8 trilinearFilter = 0;
    // Largest anisotropy (0 = off).
    u8 anisotropicFilter = 0;
    s8 lodBias = 0;

private:
    static constexpr size_t kSamplingBytes = 5;
    friend struct SRenderMaterialLayout;
};

// Everything that says how a piece of geometry is drawn.  Materials are
// compared field by field, so callers may build fresh ones every frame and
// still let the quad batch and the drivers skip redundant state changes.
class CRenderMaterial
{
public:
    static constexpr u32 MAX_TEXTURE_LAYERS = 4;

    CRenderMaterial() = default;
    CRenderMaterial(const CRenderMaterial& other) { *this = other; }
    ~CRenderMaterial() = default;

    // Copies the leading values, the first layerCount layers of the source,
    // the layer count and the switches.
    CRenderMaterial& operator=(const CRenderMaterial& other);

    // True when any field that affects drawing differs.  Texture matrices
    // are compared by identity, not by value.
    [[gnu::always_inline]] bool operator!=(const CRenderMaterial& other) const
    {
        // The type and colours, and the switches, compare as blocks of
        // bytes; the floats as numbers.
        if (std::memcmp(&materialType, &other.materialType, kTypeAndColorBytes) != 0 || shininess != other.shininess ||
            materialTypeParam != other.materialTypeParam || materialTypeParam2 != other.materialTypeParam2 ||
            thickness != other.thickness || layerCount != other.layerCount ||
            std::memcmp(&colorMask, &other.colorMask, kSwitchBytes) != 0)
            return true;
        const u32 count = layerCount < MAX_TEXTURE_LAYERS ? layerCount : MAX_TEXTURE_LAYERS;
        for (u32 i = 0; i < count; ++i)
            if (layers[i] != other.layers[i])
                return true;
        return false;
    }
    bool operator==(const CRenderMaterial& other) const { return !(*this != other); }

    // Sets one switch (EMaterialFlag); an unknown flag changes nothing.
    void setFlag(u32 flag, u8 value);

    // Texture matrix of a layer (identity when it has none or there is no
    // such layer).
    const core::matrix4& getTextureMatrix(u32 layer) const
    {
        return layer < MAX_TEXTURE_LAYERS ? layers[layer].getTextureMatrix() : core::getIdentityMatrix();
    }
    void setTextureMatrix(u32 layer, const core::matrix4& matrix)
    {
        if (layer < MAX_TEXTURE_LAYERS)
            layers[layer].setTextureMatrix(matrix);
    }
    scene::SImageTexture* getTexture(u32 layer) const { return layer < MAX_TEXTURE_LAYERS ? layers[layer].texture : nullptr; }
    void setTexture(u32 layer, scene::SImageTexture* texture)
    {
        if (layer < MAX_TEXTURE_LAYERS)
            layers[layer].texture = texture;
    }

    s32 materialType = EMT_SOLID;
    SColor ambientColor = SColor(0xFFFFFFFF);
    SColor diffuseColor = SColor(0xFFFFFFFF);
    SColor emissiveColor = SColor(0);
    SColor specularColor = SColor(0xFFFFFFFF);
    f32 shininess = 0.0f;
    // Type-specific: the alpha reference of "trans_alphach", the packed blend
    // factors of "onetexture_blend".
    f32 materialTypeParam = 0.0f;
    f32 materialTypeParam2 = 0.0f;
    // Point size and line width.
    f32 thickness = 1.0f;
    CTextureLayer layers[MAX_TEXTURE_LAYERS];
    // How many layers are compared, copied and used.
    u32 layerCount = MAX_TEXTURE_LAYERS;
    u8 colorMask = ECP_ALL;
    u8 colorMaterial = ECM_DIFFUSE;
    u8 wireframe = 0;
    u8 pointCloud = 0;
    u8 gouraudShading = 1;
    u8 lighting = 1;
    u8 zWriteEnable = 1;
    u8 backfaceCulling = 1;
    u8 frontfaceCulling = 0;
    u8 fogEnable = 0;
    u8 normalizeNormals = 0;
    // Sprite renderers blend with (source alpha, one) instead of
    // (source alpha, one minus source alpha).
    u8 additiveBlending = 0;
    u8 zBuffer = ECFN_LESSEQUAL;
    u8 antiAliasing = EAAM_SIMPLE | EAAM_LINE_SMOOTH;

private:
    static constexpr size_t kTypeAndColorBytes = sizeof(s32) + 4 * sizeof(SColor);
    static constexpr size_t kSwitchBytes = 14;
    friend struct SRenderMaterialLayout;
};

// The blocks compared above hold exactly the fields named, without gaps.
// The quad batch reads a layer's texture and matrix as bytes: the matrix's
// holder is one pointer.
struct SRenderMaterialLayout
{
    static_assert(sizeof(std::unique_ptr<core::matrix4>) == sizeof(core::matrix4*));
    static_assert(offsetof(CTextureLayer, textureMatrix) == offsetof(CTextureLayer, texture) + sizeof(void*));
    static_assert(offsetof(CTextureLayer, lodBias) == offsetof(CTextureLayer, textureWrap) + 4);
    static_assert(sizeof(SColor) == 4);
    static_assert(offsetof(CRenderMaterial, specularColor) + 4 ==
                  offsetof(CRenderMaterial, materialType) + CRenderMaterial::kTypeAndColorBytes);
    static_assert(offsetof(CRenderMaterial, shininess) ==
                  offsetof(CRenderMaterial, materialType) + CRenderMaterial::kTypeAndColorBytes);
    static_assert(offsetof(CRenderMaterial, antiAliasing) + 1 ==
                  offsetof(CRenderMaterial, colorMask) + CRenderMaterial::kSwitchBytes);
};
} // namespace ketra::video
