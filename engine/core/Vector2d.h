/*
 * Holds two public components and does arithmetic on them in the component type T. The plain
 * operators return new vectors, while the compound ones, set and rotateBy change the object and
 * return it for chaining. Lengths and distances come out as f32 whatever T is, and rotation also
 * goes through f32 before it is stored back as T.
 */
#pragma once

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"

namespace ketra::core
{
// Two-component vector (positions, sizes and offsets in 2D).  Equality is
// exact per component: code compares 2D vectors as stored values.
template <class T>
class vector2d
{
public:
    constexpr vector2d() : x(0), y(0) {}
    constexpr vector2d(T nx, T ny) : x(nx), y(ny) {}
    constexpr vector2d(const vector2d& other) = default;
    vector2d& operator=(const vector2d& other) = default;

    vector2d operator-() const { return vector2d(-x, -y); }
    vector2d operator+(const vector2d& other) const { return vector2d(x + other.x, y + other.y); }
    vector2d operator-(const vector2d& other) const { return vector2d(x - other.x, y - other.y); }
    vector2d operator*(T scalar) const { return vector2d(x * scalar, y * scalar); }
    // The scalar must not be zero for an integer T, and integer results are cut toward zero: (7,
    // -7) / 2 gives (3, -3).
    vector2d operator/(T scalar) const { return vector2d(x / scalar, y / scalar); }
    vector2d& operator+=(const vector2d& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    vector2d& operator-=(const vector2d& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    vector2d& operator*=(T scalar)
    {
        x *= scalar;
        y *= scalar;
        return *this;
    }

    bool operator==(const vector2d& other) const { return x == other.x && y == other.y; }
    bool operator!=(const vector2d& other) const { return !(*this == other); }

    // Every component of other within [this - tolerance, this + tolerance].
    bool equals(const vector2d& other, T tolerance) const
    {
        // The bounds are inclusive, so a tolerance of 0 still matches equal values, while a
        // negative one matches nothing.
        return x - tolerance <= other.x && other.x <= x + tolerance && y - tolerance <= other.y &&
               other.y <= y + tolerance;
    }

    vector2d& set(T nx, T ny)
    {
        x = nx;
        y = ny;
        return *this;
    }

    // The squares are summed in T and converted afterwards, so for integer vectors the sum of
    // squares has to fit T.
    f32 getLength() const { return std::sqrt(static_cast<f32>(x * x + y * y)); }
    T getLengthSQ() const { return x * x + y * y; }
    T dotProduct(const vector2d& other) const { return x * other.x + y * other.y; }
    f32 getDistanceFrom(const vector2d& other) const { return (*this - other).getLength(); }

    // Rotates in place by whole degrees (any value, negative ones included)
    // with the sine table, so quarter turns are exact.
    vector2d& rotateBy(s32 degrees)
    {
        const f32 c = cosDegrees(degrees);
        const f32 s = sinDegrees(degrees);
        const f32 fx = static_cast<f32>(x);
        const f32 fy = static_cast<f32>(y);
        // Both results are computed from the saved old components before either is written. A
        // quarter turn (cosine 0, sine 1) takes (1, 0) to (0, 1).
        const f32 nx = fx * c - fy * s;
        const f32 ny = fx * s + fy * c;
        // For an integer T the cast drops the fraction: (10, 0) turned by 45 degrees is about
        // (7.07, 7.07) and is stored as (7, 7).
        x = static_cast<T>(nx);
        y = static_cast<T>(ny);
        return *this;
    }

    T x;
    T y;
};

// Allows the scalar on the left. T is deduced from both arguments, so they must agree: 2.0f works
// with an f32 vector, a plain 2 does not compile.
template <class T>
inline vector2d<T> operator*(T scalar, const vector2d<T>& v)
{
    return v * scalar;
}

using vector2df = vector2d<f32>;
using vector2di = vector2d<s32>;
using position2di = vector2d<s32>;
} // namespace ketra::core
