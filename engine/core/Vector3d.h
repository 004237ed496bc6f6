/*
 * Holds three public components with arithmetic in the component type T. The plain operators
 * return new vectors; the compound ones and set change the object and return it for chaining. Both
 * comparison operators go through equals with its default tolerance, so they always give opposite
 * answers.
 */
#pragma once

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"

namespace ketra::core
{
// Three-component vector; node positions use z as the drawing depth.
// Equality allows the float rounding tolerance per component.
template <class T>
class vector3d
{
public:
    constexpr vector3d() : x(0), y(0), z(0) {}
    constexpr vector3d(T nx, T ny, T nz) : x(nx), y(ny), z(nz) {}
    constexpr vector3d(const vector3d& other) = default;
    vector3d& operator=(const vector3d& other) = default;

    vector3d operator-() const { return vector3d(-x, -y, -z); }
    vector3d operator+(const vector3d& o) const { return vector3d(x + o.x, y + o.y, z + o.z); }
    vector3d operator-(const vector3d& o) const { return vector3d(x - o.x, y - o.y, z - o.z); }
    vector3d operator*(T scalar) const { return vector3d(x * scalar, y * scalar, z * scalar); }
    // An integer T needs a non-zero scalar and loses the fraction of each quotient.
    vector3d operator/(T scalar) const { return vector3d(x / scalar, y / scalar, z / scalar); }
    vector3d& operator+=(const vector3d& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    vector3d& operator-=(const vector3d& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    vector3d& operator*=(T scalar)
    {
        x *= scalar;
        y *= scalar;
        z *= scalar;
        return *this;
    }

    // Every component of other within [this - tolerance, this + tolerance].
    bool equals(const vector3d& o, T tolerance = static_cast<T>(ROUNDING_ERROR_F32)) const
    {
        // A NaN component fails these comparisons, so such a vector is not even equal to itself.
        // With an integer T the default tolerance has its fraction cut off by the cast.
        return x - tolerance <= o.x && o.x <= x + tolerance && y - tolerance <= o.y && o.y <= y + tolerance &&
               z - tolerance <= o.z && o.z <= z + tolerance;
    }
    // Equality within a tolerance does not carry over: a may equal b and b equal c while a and c
    // differ, so it gives no sound key for hashing or sorting.
    bool operator==(const vector3d& o) const { return equals(o); }
    bool operator!=(const vector3d& o) const { return !equals(o); }

    vector3d& set(T nx, T ny, T nz)
    {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }

    f32 getLength() const { return std::sqrt(static_cast<f32>(x * x + y * y + z * z)); }
    // Avoids the square root and stays in T, which is enough for comparing lengths; compare it
    // with a squared limit, such as 25 for a length of 5.
    T getLengthSQ() const { return x * x + y * y + z * z; }
    T dotProduct(const vector3d& o) const { return x * o.x + y * o.y + z * o.z; }
    f32 getDistanceFrom(const vector3d& o) const { return (*this - o).getLength(); }

    T x;
    T y;
    T z;
};

// The scalar must have exactly the vector's component type, since T is deduced from both
// arguments.
template <class T>
inline vector3d<T> operator*(T scalar, const vector3d<T>& v)
{
    return v * scalar;
}

using vector3df = vector3d<f32>;
using vector3di = vector3d<s32>;
} // namespace ketra::core
