/*
 * Pins down the value behaviour of render materials: their defaults, comparison, copying, flag
 * setting and built-in type names. Layers beyond a material's layerCount are left out of
 * comparison and assignment, and that rule returns in several tests. Texture matrices are owned
 * per layer, so copies get their own matrix and compare as different. The tests build materials
 * directly and need no driver, and the textures are made-up addresses used for pointer comparison.
 */
#include <gtest/gtest.h>

#include "engine/video/RenderMaterial.h"

using namespace ketra;
using namespace ketra::video;

namespace
{
// Makes distinct non-null pointers for n of 1 and up, such as address 16 for 1 and 80 for 5. No
// object lives there, so the result may be stored and compared but not dereferenced.
scene::SImageTexture* fakeTexture(uintptr_t n)
{
    return reinterpret_cast<scene::SImageTexture*>(n * 16);
}
} // namespace

TEST(RenderMaterial, DefaultsAndEquality)
{
    CRenderMaterial a;
    CRenderMaterial b;
    EXPECT_FALSE(a != b);
    EXPECT_EQ(a.materialType, EMT_SOLID);
    EXPECT_EQ(a.ambientColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(a.emissiveColor.color, 0u);
    EXPECT_EQ(a.thickness, 1.0f);
    EXPECT_EQ(a.layerCount, 4u);
    EXPECT_EQ(a.colorMask, 15);
    EXPECT_EQ(a.colorMaterial, 1);
    EXPECT_EQ(a.zBuffer, 1);
    EXPECT_EQ(a.antiAliasing, 5);
    EXPECT_EQ(a.layers[3].bilinearFilter, 1);
    EXPECT_EQ(a.layers[3].textureMatrix, nullptr);

    // Every compared field, changed one at a time, makes the materials differ.
    using Change = void (*)(CRenderMaterial&);
    const Change changes[] = {
        [](CRenderMaterial& m) { m.materialType = EMT_SPRITE_COLOR_MODULATE; },
        [](CRenderMaterial& m) { m.diffuseColor = SColor(0x80FFFFFF); },
        [](CRenderMaterial& m) { m.shininess = 0.5f; },
        [](CRenderMaterial& m) { m.materialTypeParam2 = 1.0f; },
        [](CRenderMaterial& m) { m.thickness = 2.0f; },
        [](CRenderMaterial& m) { m.additiveBlending = 1; },
        [](CRenderMaterial& m) { m.frontfaceCulling = 1; },
        [](CRenderMaterial& m) { m.colorMaterial = ECM_NONE; },
        [](CRenderMaterial& m) { m.layerCount = 1; },
        [](CRenderMaterial& m) { m.layers[0].texture = fakeTexture(1); },
        [](CRenderMaterial& m) { m.layers[3].lodBias = -2; },
        [](CRenderMaterial& m) { m.layers[1].textureWrap = ETC_CLAMP; },
        [](CRenderMaterial& m) { m.layers[2].setTextureMatrix(core::getIdentityMatrix()); },
    };
    for (const Change change : changes)
    {
        // A fresh material for each change keeps an earlier change from hiding a field that is not
        // compared. Both operand orders are checked because a comparison could look at one side's
        // layers alone.
        CRenderMaterial changed;
        change(changed);
        EXPECT_TRUE(changed != a);
        EXPECT_TRUE(a != changed);
    }
}

// With a layerCount of 1, layer 1 is out of use: a difference there does not count, and assignment
// leaves the target's own value in place.
TEST(RenderMaterial, OnlyUsedLayersAreComparedAndCopied)
{
    CRenderMaterial a;
    a.layerCount = 1;
    CRenderMaterial b = a;
    b.layers[1].texture = fakeTexture(2);
    EXPECT_FALSE(a != b);

    // Layer 0 takes texture 4 from the source, while layer 1 keeps the target's texture 3 instead
    // of taking 5.
    CRenderMaterial target;
    target.layers[1].texture = fakeTexture(3);
    CRenderMaterial source;
    source.layerCount = 1;
    source.layers[0].texture = fakeTexture(4);
    source.layers[1].texture = fakeTexture(5);
    target = source;
    EXPECT_EQ(target.layers[0].texture, fakeTexture(4));
    EXPECT_EQ(target.layers[1].texture, fakeTexture(3));
    EXPECT_EQ(target.layerCount, 1u);

    // A layer count beyond the four layers never reaches past them.
    CRenderMaterial wild;
    wild.layerCount = 1000;
    CRenderMaterial copy;
    copy = wild;
    EXPECT_EQ(copy, wild);
    // The flag loop has to stop at the fourth layer although the count says 1000, and layer 3
    // shows that the last real layer is still reached.
    wild.setFlag(EMF_BILINEAR_FILTER, 0);
    EXPECT_EQ(wild.layers[3].bilinearFilter, 0);
}

TEST(RenderMaterial, TextureMatricesAreCopiedDeeplyAndComparedByIdentity)
{
    CRenderMaterial withMatrix;
    core::matrix4 scale;
    scale.setScale(core::vector3df(2.0f, 3.0f, 1.0f));
    withMatrix.setTextureMatrix(0, scale);

    CRenderMaterial target;
    target = withMatrix;
    ASSERT_NE(target.layers[0].textureMatrix, nullptr);
    EXPECT_NE(target.layers[0].textureMatrix, withMatrix.layers[0].textureMatrix);
    // Element 5 is the second entry on the diagonal of the 4 by 4 matrix, which holds the y scale
    // of 3.
    EXPECT_EQ((*target.layers[0].textureMatrix)[5], 3.0f);
    // Both own a matrix, so they differ even with equal values.
    EXPECT_TRUE(target != withMatrix);

    // Assigning a material without matrix deletes the target's (the leak
    // checker sees a missed delete).
    target = CRenderMaterial();
    EXPECT_EQ(target.layers[0].textureMatrix, nullptr);
    EXPECT_EQ(target, CRenderMaterial());

    // Reading the matrix of a layer without one answers the identity and
    // allocates nothing.
    const CRenderMaterial& constTarget = target;
    EXPECT_TRUE(constTarget.getTextureMatrix(2).isIdentity());
    // Layers are numbered 0 to 3, so 4 is the first index past the end and must also answer the
    // identity.
    EXPECT_TRUE(constTarget.getTextureMatrix(4).isIdentity());
    target.setTextureMatrix(7, scale); // no such layer: ignored
    EXPECT_EQ(target.layers[2].textureMatrix, nullptr);

    CRenderMaterial self = withMatrix;
    const core::matrix4* before = self.layers[0].textureMatrix.get();
    // Assigning a material to itself must keep the same matrix object. Deleting the old matrix
    // before copying would destroy the source as well.
    self = *&self;
    EXPECT_EQ(self.layers[0].textureMatrix.get(), before);
}

TEST(RenderMaterial, SetFlag)
{
    // Pairs a flag and the value passed in with the field it should change and the value that
    // field should end up with.
    struct Case
    {
        u32 flag;
        u8 value;
        u8 CRenderMaterial::*field;
        u8 expected;
    };
    // Some values are stored as given and others are normalised. The z buffer keeps 3, while
    // anti-aliasing turns 7 into 1, the colour mask turns 9 into 15 and the colour material turns
    // 3 into 1.
    const Case cases[] = {
        {EMF_WIREFRAME, 1, &CRenderMaterial::wireframe, 1},
        {EMF_POINTCLOUD, 1, &CRenderMaterial::pointCloud, 1},
        {EMF_GOURAUD_SHADING, 0, &CRenderMaterial::gouraudShading, 0},
        {EMF_LIGHTING, 0, &CRenderMaterial::lighting, 0},
        {EMF_ZBUFFER, 3, &CRenderMaterial::zBuffer, 3},
        {EMF_ZWRITE_ENABLE, 0, &CRenderMaterial::zWriteEnable, 0},
        {EMF_BACK_FACE_CULLING, 0, &CRenderMaterial::backfaceCulling, 0},
        {EMF_FRONT_FACE_CULLING, 1, &CRenderMaterial::frontfaceCulling, 1},
        {EMF_FOG_ENABLE, 1, &CRenderMaterial::fogEnable, 1},
        {EMF_NORMALIZE_NORMALS, 1, &CRenderMaterial::normalizeNormals, 1},
        {EMF_ANTI_ALIASING, 7, &CRenderMaterial::antiAliasing, 1},
        {EMF_ANTI_ALIASING, 0, &CRenderMaterial::antiAliasing, 0},
        {EMF_COLOR_MASK, 0, &CRenderMaterial::colorMask, 0},
        {EMF_COLOR_MASK, 9, &CRenderMaterial::colorMask, 15},
        {EMF_COLOR_MATERIAL, 0, &CRenderMaterial::colorMaterial, 0},
        {EMF_COLOR_MATERIAL, 3, &CRenderMaterial::colorMaterial, 1},
    };
    for (const Case& c : cases)
    {
        CRenderMaterial m;
        m.setFlag(c.flag, c.value);
        EXPECT_EQ(m.*c.field, c.expected) << "flag " << c.flag << " value " << int(c.value);
    }

    CRenderMaterial m;
    // Two of the four layers are in use, which separates flags that stop at layerCount from those
    // that do not.
    m.layerCount = 2;
    // Anisotropy is written to all four layers, even the two outside layerCount.
    m.setFlag(EMF_ANISOTROPIC_FILTER, 1);
    for (const CTextureLayer& layer : m.layers)
        EXPECT_EQ(layer.anisotropicFilter, 255);
    m.setFlag(EMF_BILINEAR_FILTER, 0);
    m.setFlag(EMF_TRILINEAR_FILTER, 1);
    m.setFlag(EMF_TEXTURE_WRAP, ETC_MIRROR);
    EXPECT_EQ(m.layers[1].bilinearFilter, 0);
    EXPECT_EQ(m.layers[1].trilinearFilter, 1);
    EXPECT_EQ(m.layers[1].textureWrap, ETC_MIRROR);
    // Layer 2 is the first one out of use, so the filter and wrap flags must leave its defaults
    // alone.
    EXPECT_EQ(m.layers[2].bilinearFilter, 1);
    EXPECT_EQ(m.layers[2].trilinearFilter, 0);
    EXPECT_EQ(m.layers[2].textureWrap, ETC_REPEAT);

    CRenderMaterial unknown;
    // Values that match no flag leave the material equal to a fresh one, including 3, which has
    // two bits set.
    unknown.setFlag(0x20000, 1);
    unknown.setFlag(3, 1);
    EXPECT_EQ(unknown, CRenderMaterial());
}

TEST(RenderMaterial, BuiltInTypeNames)
{
    EXPECT_STREQ(getBuiltInMaterialTypeName(0), "solid");
    EXPECT_STREQ(getBuiltInMaterialTypeName(15), "trans_vertex_alpha");
    EXPECT_STREQ(getBuiltInMaterialTypeName(24), "sprite_color_modulate");
    // Index 28 is the last with a name. Both neighbours of the valid range, 29 and -1, answer
    // null, so callers have to check the result before using it as a string.
    EXPECT_STREQ(getBuiltInMaterialTypeName(28), "sprite_2t_alpha_modulate_color2");
    EXPECT_EQ(getBuiltInMaterialTypeName(29), nullptr);
    EXPECT_EQ(getBuiltInMaterialTypeName(-1), nullptr);
}
