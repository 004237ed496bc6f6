#pragma once

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

namespace ketra::core
{
// 4x4 float matrix of node transformations and the drivers.  A point is
// transformed as x' = M0 x + M4 y + M8 z + M12 (and likewise for y, z), so
// M12..M14 hold the translation.  The identity flag caches "known to be the
// identity"; a cleared flag says nothing.
class matrix4
{
public:
    enum EInit : s32
    {
        // Elements left for the caller to fill (zeroed here so that they
        // are never read undefined); the flag is cleared.
        INIT_NOTHING = 0,
        INIT_COPY = 1,
        // Any other value: the identity.
        INIT_IDENTITY = 2
    };

    explicit matrix4(s32 mode = INIT_IDENTITY)
    {
        if (mode == INIT_NOTHING || mode == INIT_COPY)
        {
            std::memset(M, 0, sizeof M);
            m_isIdentity = false;
        }
        else
            makeIdentity();
    }

    matrix4(const matrix4& other) { *this = other; }

    matrix4& operator=(const matrix4& other)
    {
        if (this != &other)
        {
            std::memcpy(M, other.M, sizeof M);
            m_isIdentity = other.m_isIdentity;
        }
        return *this;
    }

    matrix4& makeIdentity()
    {
        std::memset(M, 0, sizeof M);
        M[0] = M[5] = M[10] = M[15] = 1.0f;
        m_isIdentity = true;
        return *this;
    }

    // Element (i, j) is M[4 i + j]; the writable accessors clear the flag.
    f32& operator()(u32 i, u32 j)
    {
        m_isIdentity = false;
        return M[4 * i + j];
    }
    f32 operator()(u32 i, u32 j) const { return M[4 * i + j]; }
    f32& operator[](u32 index)
    {
        m_isIdentity = false;
        return M[index];
    }
    f32 operator[](u32 index) const { return M[index]; }
    // Forgets that the matrix is the identity, as a write through the
    // accessors does, without storing to a flag that is clear already.
    void clearIdentityFlag()
    {
        if (m_isIdentity)
            m_isIdentity = false;
    }
    const f32* pointer() const { return M; }

    bool isIdentity() const
    {
        if (m_isIdentity)
            return true;
        m_isIdentity = isIdentityUncached();
        return m_isIdentity;
    }

    // Whether every element is within the rounding tolerance of the
    // identity's, leaving the cached flag as it is.
    bool isIdentityUncached() const
    {
        // Every element is tested; the ones a 2D transform changes come
        // first so that most matrices are told apart after a test or two.
        static constexpr u8 kOrder[16] = {12, 13, 0, 1, 4, 5, 14, 2, 3, 6, 7, 8, 9, 10, 11, 15};
        for (const u8 i : kOrder)
        {
            const f32 expected = (i % 5 == 0) ? 1.0f : 0.0f;
            if (!equalsFloat(M[i], expected))
                return false;
        }
        return true;
    }

    // this = a x b: transforming with the result equals transforming with b
    // first and then with a.  Identity operands are shortcuts.
    matrix4& setProduct(const matrix4& a, const matrix4& b)
    {
        if (a.isIdentity())
            return *this = b;
        if (b.isIdentity())
            return *this = a;
        return multiply(a, b);
    }

    matrix4& operator*=(const matrix4& b)
    {
        if (b.isIdentity())
            return *this;
        if (isIdentity())
            return *this = b;
        return multiply(*this, b);
    }

    matrix4 operator*(const matrix4& b) const
    {
        matrix4 result(INIT_NOTHING);
        result.setProduct(*this, b);
        return result;
    }

    bool operator==(const matrix4& other) const
    {
        if (m_isIdentity && other.m_isIdentity)
            return true;
        return std::memcmp(M, other.M, sizeof M) == 0;
    }
    bool operator!=(const matrix4& other) const { return !(*this == other); }

    void getTransposed(matrix4& out) const
    {
        f32 t[16];
        for (u32 c = 0; c < 4; ++c)
            for (u32 r = 0; r < 4; ++r)
                t[4 * c + r] = M[4 * r + c];
        std::memcpy(out.M, t, sizeof t);
        out.m_isIdentity = m_isIdentity;
    }

    // The inverse by cofactors in single precision; false (out untouched)
    // when |determinant| <= 0.000001.
    bool getInverse(matrix4& out) const
    {
        const f32* m = M;
        // 2x2 minors of the upper two and lower two rows of columns.
        const f32 s0 = m[0] * m[5] - m[1] * m[4];
        const f32 s1 = m[0] * m[6] - m[2] * m[4];
        const f32 s2 = m[0] * m[7] - m[3] * m[4];
        const f32 s3 = m[1] * m[6] - m[2] * m[5];
        const f32 s4 = m[1] * m[7] - m[3] * m[5];
        const f32 s5 = m[2] * m[7] - m[3] * m[6];
        const f32 c5 = m[10] * m[15] - m[11] * m[14];
        const f32 c4 = m[9] * m[15] - m[11] * m[13];
        const f32 c3 = m[9] * m[14] - m[10] * m[13];
        const f32 c2 = m[8] * m[15] - m[11] * m[12];
        const f32 c1 = m[8] * m[14] - m[10] * m[12];
        const f32 c0 = m[8] * m[13] - m[9] * m[12];
        const f32 det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        if (std::fabs(det) <= ROUNDING_ERROR_F32)
            return false;
        const f32 inv = 1.0f / det;
        f32 r[16];
        r[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * inv;
        r[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * inv;
        r[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * inv;
        r[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * inv;
        r[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * inv;
        r[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * inv;
        r[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * inv;
        r[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * inv;
        r[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * inv;
        r[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * inv;
        r[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * inv;
        r[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * inv;
        r[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * inv;
        r[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * inv;
        r[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * inv;
        r[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * inv;
        std::memcpy(out.M, r, sizeof r);
        out.m_isIdentity = m_isIdentity;
        return true;
    }

    matrix4& setTranslation(const vector3df& v)
    {
        M[12] = v.x;
        M[13] = v.y;
        M[14] = v.z;
        m_isIdentity = false;
        return *this;
    }
    vector3df getTranslation() const { return vector3df(M[12], M[13], M[14]); }

    matrix4& setScale(const vector3df& v)
    {
        M[0] = v.x;
        M[5] = v.y;
        M[10] = v.z;
        m_isIdentity = false;
        return *this;
    }

    // Rotation about x, then y, then z (radians); the other elements stay.
    matrix4& setRotationRadians(const vector3df& v)
    {
        const f64 cr = cosOf(v.x);
        const f64 sr = sinOf(v.x);
        const f64 cp = cosOf(v.y);
        const f64 sp = sinOf(v.y);
        const f64 cy = cosOf(v.z);
        const f64 sy = sinOf(v.z);
        M[0] = static_cast<f32>(cp * cy);
        M[1] = static_cast<f32>(cp * sy);
        M[2] = static_cast<f32>(-sp);
        M[4] = static_cast<f32>(sr * sp * cy - cr * sy);
        M[5] = static_cast<f32>(sr * sp * sy + cr * cy);
        M[6] = static_cast<f32>(sr * cp);
        M[8] = static_cast<f32>(cr * sp * cy + sr * sy);
        M[9] = static_cast<f32>(cr * sp * sy - sr * cy);
        M[10] = static_cast<f32>(cr * cp);
        m_isIdentity = false;
        return *this;
    }

    matrix4& setRotationDegrees(const vector3df& v) { return setRotationRadians(v * MathConstants::DEG_TO_RAD); }

    void transformVector(vector3df& v) const
    {
        const f32 x = M[0] * v.x + M[4] * v.y + M[8] * v.z + M[12];
        const f32 y = M[1] * v.x + M[5] * v.y + M[9] * v.z + M[13];
        const f32 z = M[2] * v.x + M[6] * v.y + M[10] * v.z + M[14];
        v.set(x, y, z);
    }

    void transformVector(vector2df& v) const
    {
        const f32 x = M[0] * v.x + M[4] * v.y + M[12];
        const f32 y = M[1] * v.x + M[5] * v.y + M[13];
        v.set(x, y);
    }

    // Orthographic projection: depth maps zNear to 0 and zFar to 1.
    matrix4& buildProjectionMatrixOrtho(f32 width, f32 height, f32 zNear, f32 zFar)
    {
        std::memset(M, 0, sizeof M);
        M[0] = 2.0f / width;
        M[5] = 2.0f / height;
        M[10] = 1.0f / (zFar - zNear);
        M[14] = zNear / (zNear - zFar);
        M[15] = 1.0f;
        m_isIdentity = false;
        return *this;
    }

    f32 M[16];

private:
    // Single-precision sine and cosine; a zero angle (of either sign), the
    // common case of 2D nodes, skips the library call with the same result.
    static bool isZeroAngle(f32 angle) { return (std::bit_cast<u32>(angle) << 1) == 0; }
    static f32 sinOf(f32 angle) { return isZeroAngle(angle) ? angle : std::sin(angle); }
    static f32 cosOf(f32 angle) { return isZeroAngle(angle) ? 1.0f : std::cos(angle); }

    matrix4& multiply(const matrix4& a, const matrix4& b)
    {
        f32 r[16];
        for (u32 c = 0; c < 4; ++c)
            for (u32 row = 0; row < 4; ++row)
            {
                f32 sum = 0.0f;
                for (u32 k = 0; k < 4; ++k)
                    sum += a.M[4 * k + row] * b.M[4 * c + k];
                r[4 * c + row] = sum;
            }
        std::memcpy(M, r, sizeof r);
        m_isIdentity = false;
        return *this;
    }

    mutable bool m_isIdentity;
};

// One shared identity matrix, built on first use.
inline const matrix4& getIdentityMatrix()
{
    static const matrix4 identity(matrix4::INIT_IDENTITY);
    return identity;
}
} // namespace ketra::core
