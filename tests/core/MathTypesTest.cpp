/*
 * Pins exact results of the core maths types with hand-worked numbers or a reference formula
 * written out in the test. Most comparisons go through each type's own operator==, so how strict a
 * check is depends on the type: 2D vectors, colours and rectangles must match exactly, while 3D
 * vectors have a small tolerance. The matrix tests also cover state that the elements don't show,
 * namely a cached identity flag that affects equality and products. Bit-for-bit and
 * channel-formula tests fix rounding, so a faster implementation has to give the same results, not
 * merely close ones.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

using namespace ketra;
using namespace ketra::core;
using ketra::video::SColor;
using ketra::video::SColorf;

TEST(MathTypes, VectorEqualityTolerance)
{
    // 2D vectors compare exactly, 3D vectors within 0.000001.
    EXPECT_FALSE(vector2df(1, 2) == vector2df(1, 2.0000005f));
    EXPECT_EQ(vector2df(1, 2), vector2df(1, 2));
    EXPECT_EQ(vector3df(1, 2, 3), vector3df(1, 2.0000005f, 3));
    // The difference of 0.00001 is ten times the tolerance, so this pair must differ.
    EXPECT_FALSE(vector3df(1, 2, 3) == vector3df(1, 2.00001f, 3));
    // equals takes its tolerance per call and applies it to each component: 0.4 off in x and z
    // passes with 0.5, and 0.6 off in x below fails.
    EXPECT_TRUE(vector3df(1, 2, 3).equals(vector3df(1.4f, 2, 2.6f), 0.5f));
    EXPECT_FALSE(vector3df(1, 2, 3).equals(vector3df(1.6f, 2, 3), 0.5f));

    const vector3df a(1, 2, 3), b(0.5f, -1, 2);
    EXPECT_EQ(a + b, vector3df(1.5f, 1, 5));
    EXPECT_EQ(a - b, vector3df(0.5f, 3, 1));
    EXPECT_EQ(a * 2.0f, vector3df(2, 4, 6));
}

TEST(MathTypes, SinTableAndRotation)
{
    EXPECT_EQ(sinTable[0], 0.0f);
    // The table is indexed by whole degrees. The quarter turns must be exact: a computed sine of
    // pi comes out near 1.2e-16 rather than 0, which the exact comparison would reject.
    EXPECT_EQ(sinTable[90], 1.0f);
    EXPECT_EQ(sinTable[180], 0.0f);
    EXPECT_EQ(sinTable[270], -1.0f);
    // Other entries are the double-precision sine rounded once to single precision; computing in
    // single precision could change the last bit.
    EXPECT_EQ(sinTable[30], static_cast<f32>(std::sin(30.0 * MathConstants::PI64 / 180.0)));
    EXPECT_EQ(sinTable[359], static_cast<f32>(std::sin(359.0 * MathConstants::PI64 / 180.0)));

    struct Case
    {
        s32 degrees;
        vector2df expected;
    } cases[] = {{90, {0, 1}}, {-90, {0, -1}}, {450, {0, 1}}, {180, {-1, 0}}, {-630, {0, 1}}, {0, {1, 0}}};
    for (const Case& c : cases)
    {
        vector2df v(1, 0);
        v.rotateBy(c.degrees);
        // This is an exact 2D comparison, so it holds only if quarter turns give exact sines and
        // cosines.
        EXPECT_EQ(v, c.expected) << c.degrees;
    }
    vector2df v(2, 0);
    v.rotateBy(30);
    // The cosine is the sine 90 degrees further on, so cos 30 is entry 120 of the same table.
    EXPECT_FLOAT_EQ(v.x, 2 * sinTable[120]);
    EXPECT_FLOAT_EQ(v.y, 2 * sinTable[30]);
}

TEST(MathTypes, ClampFloat)
{
    // The argument order is low bound, high bound, value.
    EXPECT_EQ(clampFloat(0, 1, 0.5f), 0.5f);
    EXPECT_EQ(clampFloat(0, 1, 2), 1.0f);
    EXPECT_EQ(clampFloat(0, 1, -2), 0.0f);
    // Inverted bounds: the larger one wins.
    EXPECT_EQ(clampFloat(5, 1, 3), 5.0f);
}

TEST(MathTypes, Constants)
{
    EXPECT_EQ(MathConstants::PI, 3.1415927f);
    EXPECT_EQ(MathConstants::HALF_PI, 1.5707964f);
    // The single-precision constant is derived from the single-precision PI, while RAD_TO_DEG64
    // below needs the double-precision one; mixing them would change the last digits.
    EXPECT_EQ(MathConstants::DEG_TO_RAD, MathConstants::PI / 180.0f);
    EXPECT_EQ(MathConstants::RAD_TO_DEG64, 180.0 / 3.141592653589793);
}

TEST(MathTypes, ColorChannelsAndInterpolation)
{
    const SColor c(0x180, 0x12, 0x34, 0x56);  // channels keep their low byte
    // Alpha takes the top byte, then red, green and blue: 0x180 is cut to 0x80, giving 0x80123456.
    EXPECT_EQ(c.color, 0x80123456u);
    EXPECT_EQ(c.getAlpha(), 0x80u);
    EXPECT_EQ(c.getRed(), 0x12u);
    EXPECT_EQ(c.getGreen(), 0x34u);
    EXPECT_EQ(c.getBlue(), 0x56u);

    const SColor a(255, 200, 100, 0), b(0, 0, 50, 255);
    // The factor is the weight of the object itself, not of the argument: 1 gives a and 0 gives b.
    EXPECT_EQ(a.getInterpolated(b, 1.0f), a);
    EXPECT_EQ(a.getInterpolated(b, 0.0f), b);
    // 200 * 0.5 + 0 = 100; 100 * 0.5 + 50 * 0.5 = 75; 0 + 255 * 0.5 = 127.5 -> 127.
    EXPECT_EQ(a.getInterpolated(b, 0.5f), SColor(127, 100, 75, 127));
    // Beyond [0, 1] the channel keeps its low 8 bits, never undefined.
    EXPECT_EQ(SColor(0, 0, 0, 200).getInterpolated(SColor(0, 0, 0, 0), 2.0f).getBlue(), 400u & 0xFF);

    // Channels multiply as fractions of 255, so 255 leaves the other operand unchanged: 128 * 255
    // / 255 = 128. Dividing by 256 instead would turn 255 * 255 into 254.
    EXPECT_EQ(SColor(255, 255, 128, 0).modulate(SColor(128, 255, 255, 255)), SColor(128, 255, 128, 0));
}

// Every channel of getInterpolated is truncToS32(this * t + other * (1 - t))
// in single precision, low 8 bits kept: pinned against that formula over
// colour pairs and factors inside [0, 1], beyond it, huge, infinite and NaN.
TEST(MathTypes, ColorInterpolationMatchesChannelFormula)
{
    const u32 colors[] = {0x00000000u, 0xFFFFFFFFu, 0x80FFFFFFu, 0x01020304u, 0xFF00FF00u, 0x7F807F80u, 0xC0FFEE11u};
    // The large factors straddle the s32 range: 255 * 3.0e6 = 765,000,000 fits, 255 * 8.5e6 =
    // 2,167,500,000 does not. The infinities also produce NaN, because a zero channel times
    // infinity is NaN.
    const f32 factors[] = {0.0f, 1.0f, 0.05f, 0.5f, 0.95f, 1.0f / 3.0f, 0.999999f, -0.25f, 1.5f, 2.0f, -7.0f,
                           3.0e6f, 8.5e6f, 1.0e9f, 1.0e12f, -1.0e12f, INFINITY, -INFINITY, NAN};
    for (const u32 from : colors)
        for (const u32 to : colors)
            for (const f32 t : factors)
            {
                const f32 inv = 1.0f - t;
                u32 expected = 0;
                for (u32 shift = 0; shift < 32; shift += 8)
                {
                    // Both products and the sum stay in f32; widening to double could move a
                    // result across a whole number and change the truncated channel.
                    const f32 v = static_cast<f32>((from >> shift) & 0xFF) * t + static_cast<f32>((to >> shift) & 0xFF) * inv;
                    // A plain cast of NaN or of a value beyond s32 is undefined in C++, so the
                    // conversion goes through truncToS32 before the low byte is taken.
                    expected |= (static_cast<u32>(truncToS32(v)) & 0xFF) << shift;
                }
                EXPECT_EQ(SColor(from).getInterpolated(SColor(to), t).color, expected)
                    << std::hex << from << " to " << to << " at " << t;
            }
}

// Converts colours to float components and back. The two constructors order their arguments
// differently: SColorf takes alpha last, SColor takes it first. Component 1.0 stands for channel
// 255, so 2.0 becomes 510, whose low byte is 254, and -1.0 becomes -255, whose low byte is 1.
TEST(MathTypes, ColorfRoundTrip)
{
    const SColorf f(SColor(128, 255, 0, 0));
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_EQ(f.b, 0.0f);
    EXPECT_NEAR(f.a, 0.50196f, 0.00001f);
    EXPECT_EQ(f.toSColor(), SColor(128, 255, 0, 0));
    // Tries each byte value, because v / 255 * 255 can land just below v and must not come back as
    // v - 1.
    for (u32 v = 0; v < 256; ++v)
        EXPECT_EQ(SColorf(SColor(v, v, v, v)).toSColor(), SColor(v, v, v, v)) << v;
    // Out-of-range components keep their low 8 bits.
    EXPECT_EQ(SColorf(2.0f, -1.0f, 0, 1).toSColor(), SColor(255, 510 & 0xFF, (-255) & 0xFF, 0));
}

TEST(MathTypes, MatrixIdentityFlag)
{
    matrix4 zero(0);
    EXPECT_FALSE(zero.isIdentity());
    matrix4 nothing(matrix4::INIT_NOTHING);
    // A step of 5 visits the diagonal elements 0, 5, 10 and 15. The other twelve are not written
    // here, so the check relies on this mode leaving them at zero.
    for (u32 i = 0; i < 16; i += 5)
        nothing[i] = 1.0f;
    // Built with mode 0, then filled with the identity: the test finds it.
    EXPECT_TRUE(nothing.isIdentity());

    matrix4 id(2);
    EXPECT_TRUE(id.isIdentity());
    id(1, 1) = 1.0f;  // same value, but the writable accessor clears the flag
    EXPECT_TRUE(id.isIdentity());

    matrix4 nearly;
    // Both writes are off by half of 0.000001 and still count as identity; the 0.000002 written to
    // off does not.
    nearly[3] = 0.0000005f;
    nearly[5] = 1.0000005f;
    EXPECT_TRUE(nearly.isIdentity());
    matrix4 off;
    off[3] = 0.000002f;
    EXPECT_FALSE(off.isIdentity());
    EXPECT_TRUE(getIdentityMatrix().isIdentity());
    // Each call returns the same shared object, so references to it may be kept and compared by
    // address.
    EXPECT_EQ(&getIdentityMatrix(), &getIdentityMatrix());

    // The uncached test answers alike but leaves the flag, which decides
    // equality with the identity.
    matrix4 probe;
    probe[13] = 0.0000005f;
    EXPECT_TRUE(probe.isIdentityUncached());
    // The order of these four checks matters. Element 13 differs from 0 and no flag is set yet, so
    // equality fails; isIdentity then accepts the matrix and records that, after which the same
    // comparison succeeds with unchanged elements.
    EXPECT_FALSE(probe == getIdentityMatrix());
    EXPECT_TRUE(probe.isIdentity());
    EXPECT_TRUE(probe == getIdentityMatrix());
    matrix4 moved;
    moved[12] = 3.0f;
    EXPECT_FALSE(moved.isIdentityUncached());
}

TEST(MathTypes, RotationMatrixIsTheProductOfTheThreeTurnsBitForBit)
{
    // The rotation as the single-precision sines and cosines of each angle
    // combined in double precision, zero angles of either sign included.
    auto reference = [](const vector3df& v) {
        // v holds f32, so std::cos and std::sin pick their float overloads and only the result is
        // widened. Casting the angle to f64 first would give different low bits.
        const f64 cr = std::cos(v.x), sr = std::sin(v.x);
        const f64 cp = std::cos(v.y), sp = std::sin(v.y);
        const f64 cy = std::cos(v.z), sy = std::sin(v.z);
        // Each element is computed in f64 and rounded to f32 once, at the end.
        const f32 m[9] = {static_cast<f32>(cp * cy),
                          static_cast<f32>(cp * sy),
                          static_cast<f32>(-sp),
                          static_cast<f32>(sr * sp * cy - cr * sy),
                          static_cast<f32>(sr * sp * sy + cr * cy),
                          static_cast<f32>(sr * cp),
                          static_cast<f32>(cr * sp * cy + sr * sy),
                          static_cast<f32>(cr * sp * sy - sr * cy),
                          static_cast<f32>(cr * cp)};
        return std::vector<f32>(m, m + 9);
    };
    // Tiny angles expose the sign of zero. With x = 1e-30, y = 0 and z = -1e-30, element 8 is 0 +
    // (-1e-60), which rounds to -0.0f; in single precision the product underflows first and the
    // sum becomes +0.0f.
    const f32 angles[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.5f, -2.0f, 3.1415927f, 1000.0f, -123456.0f};
    for (const f32 x : angles)
        for (const f32 y : {0.0f, -0.0f, 0.7f})
            for (const f32 z : angles)
            {
                matrix4 m;
                m.setRotationRadians(vector3df(x, y, z));
                const std::vector<f32> expected = reference(vector3df(x, y, z));
                // Rows are four elements long, so the 3x3 part skips 3 and 7. The bits are
                // compared because == treats 0.0f and -0.0f as equal.
                const u32 index[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
                for (u32 i = 0; i < 9; ++i)
                    EXPECT_EQ(std::bit_cast<u32>(m[index[i]]), std::bit_cast<u32>(expected[i]))
                        << x << " " << y << " " << z << " element " << index[i];
            }
}

TEST(MathTypes, MatrixProductOrderAndTransforms)
{
    matrix4 translate, scale;
    translate.setTranslation(vector3df(1, 0, 0));
    scale.setScale(vector3df(2, 2, 2));
    matrix4 product(0);
    // The right operand acts on the point first: (1, 1, 1) scales to (2, 2, 2), then moves to (3,
    // 2, 2). The other order would give (4, 2, 2).
    product.setProduct(translate, scale);
    vector3df p(1, 1, 1);
    product.transformVector(p);
    EXPECT_EQ(p, vector3df(3, 2, 2));

    // operator*= multiplies on the right and may alias.
    matrix4 m = translate;
    m *= scale;
    EXPECT_EQ(m, product);
    // The destination is also both operands, so the result must not overwrite elements that are
    // still to be read.
    m.setProduct(m, m);
    vector3df q(1, 1, 1);
    m.transformVector(q);
    EXPECT_EQ(q, vector3df(1 + 2 * 3, 4, 4));  // (t*s)(t*s) p = t s (t (2p)) = t(2(2p + x))

    // Identity shortcuts copy the other operand.
    matrix4 copy(0);
    copy.setProduct(getIdentityMatrix(), translate);
    EXPECT_EQ(copy, translate);
    copy.setProduct(scale, getIdentityMatrix());
    EXPECT_EQ(copy, scale);

    matrix4 rot;
    rot.setRotationDegrees(vector3df(0, 0, 90));
    vector3df r(1, 0, 0);
    rot.transformVector(r);
    // A quarter turn about z carries +x to +y. The wider tolerance allows for a single-precision
    // cosine of 90 degrees that isn't exactly 0.
    EXPECT_TRUE(r.equals(vector3df(0, 1, 0), 0.00001f)) << r.x << "," << r.y;

    vector2df p2(1, 2);
    product.transformVector(p2);
    EXPECT_EQ(p2, vector2df(3, 4));

    matrix4 t(0), tt(0);
    product.getTransposed(t);
    // Translation sits in elements 12 to 14, so transposing moves its x part to element 3.
    EXPECT_EQ(t[3], product[12]);
    t.getTransposed(tt);
    EXPECT_EQ(tt, product);
}

TEST(MathTypes, MatrixInverse)
{
    matrix4 m;
    m.setRotationDegrees(vector3df(10, 20, 30));
    m.setScale(vector3df(2, 3, 4));
    m.setTranslation(vector3df(5, -6, 7));
    matrix4 inv(0);
    // Later checks use inv, so a failure stops the test here.
    ASSERT_TRUE(m.getInverse(inv));
    matrix4 check(0);
    check.setProduct(m, inv);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(check[i], (i % 5 == 0) ? 1.0f : 0.0f, 0.00001f) << i;

    // A point moved by m comes back with the inverse.
    vector3df p(1, 2, 3);
    m.transformVector(p);
    inv.transformVector(p);
    EXPECT_TRUE(p.equals(vector3df(1, 2, 3), 0.0001f));

    // Singular: false, out unchanged.
    matrix4 zero(0), out;
    // The distinctive translation makes any write to out by the failed inversion visible.
    out.setTranslation(vector3df(9, 9, 9));
    const matrix4 before = out;
    EXPECT_FALSE(zero.getInverse(out));
    EXPECT_EQ(out, before);
    matrix4 flat;
    // A zero z scale flattens space onto a plane, so no inverse exists.
    flat.setScale(vector3df(1, 1, 0));
    EXPECT_FALSE(flat.getInverse(out));
}

TEST(MathTypes, OrthoProjection)
{
    matrix4 m;
    // The arguments are width, height, near and far. The box from -100 to 100, -50 to 50 and 1 to
    // 11 maps to -1 to 1 in x and y, and 0 to 1 in z.
    m.buildProjectionMatrixOrtho(200, 100, 1, 11);
    // The matrix started as the identity, so building the projection must also drop the cached
    // flag, or identity shortcuts would ignore the new elements.
    EXPECT_FALSE(m.isIdentity());
    vector3df nearPt(100, 50, 1), farPt(-100, -50, 11);
    m.transformVector(nearPt);
    m.transformVector(farPt);
    EXPECT_EQ(nearPt, vector3df(1, 1, 0));
    EXPECT_EQ(farPt, vector3df(-1, -1, 1));
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[12], 0.0f);
}

TEST(MathTypes, Rectangles)
{
    // Position plus size gives the lower-right corner: 10 + 30 = 40 and 20 + 40 = 60.
    const recti r(vector2di(10, 20), dimension2di(30, 40));
    EXPECT_EQ(r, recti(10, 20, 40, 60));
    EXPECT_EQ(r.getWidth(), 30);
    EXPECT_EQ(r.getSize(), dimension2di(30, 40));
    EXPECT_TRUE(r.isPointInside(vector2di(10, 20)));
    EXPECT_FALSE(r.isPointInside(vector2di(40, 30)));  // lower-right is exclusive

    recti c = r;
    EXPECT_TRUE(c.clipAgainst(recti(0, 0, 20, 100)));
    EXPECT_EQ(c, recti(10, 20, 20, 60));
    recti apart = r;
    EXPECT_FALSE(apart.clipAgainst(recti(100, 100, 200, 200)));
    // Without overlap the clip reports false yet leaves a valid rectangle of zero size, not an
    // inverted one.
    EXPECT_TRUE(apart.isValid());
    EXPECT_EQ(apart.getWidth(), 0);
    EXPECT_EQ(apart.getHeight(), 0);

    recti inverted(5, 5, 1, 1);
    EXPECT_FALSE(inverted.isValid());
    // repair swaps the corners' coordinates where they are in the wrong order.
    inverted.repair();
    EXPECT_EQ(inverted, recti(1, 1, 5, 5));
    const rectf f(0.5f, 1, 2, 3);
    EXPECT_EQ(f.getWidth(), 1.5f);
}
