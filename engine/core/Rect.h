/*
 * Value types for two-dimensional areas: a size, and a rectangle stored as two corners from which
 * width, height, centre and area are computed on demand. Nothing forces the corners into order on
 * construction, so a rectangle may be inverted until repair swaps its coordinates. The overlap,
 * point and emptiness tests share the same half-open view of the area, and clipAgainst reports its
 * outcome through isEmpty.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"

namespace ketra::core
{
// Width and height of an area.
template <class T>
class dimension2d
{
public:
    constexpr dimension2d() : width(0), height(0) {}
    constexpr dimension2d(T w, T h) : width(w), height(h) {}

    bool operator==(const dimension2d& other) const { return width == other.width && height == other.height; }
    bool operator!=(const dimension2d& other) const { return !(*this == other); }
    dimension2d operator*(T scale) const { return dimension2d(width * scale, height * scale); }
    // Integer sizes truncate, so 5 / 2 gives 2, and need a nonzero scale.
    dimension2d operator/(T scale) const { return dimension2d(width / scale, height / scale); }
    T getArea() const { return width * height; }

    T width;
    T height;
};

using dimension2di = dimension2d<s32>;
using dimension2du = dimension2d<u32>;
using dimension2df = dimension2d<f32>;

// Axis-aligned rectangle: upper-left x, upper-left y, lower-right x,
// lower-right y in this order.  Screen and image areas treat the lower-right
// corner as exclusive (width = x2 - x1).
template <class T>
class rect
{
public:
    constexpr rect() : upperLeft(0, 0), lowerRight(0, 0) {}
    constexpr rect(T x1, T y1, T x2, T y2) : upperLeft(x1, y1), lowerRight(x2, y2) {}
    constexpr rect(const vector2d<T>& ul, const vector2d<T>& lr) : upperLeft(ul), lowerRight(lr) {}
    // The size may have another element type than the position, for example an unsigned size with
    // a signed position; it is cast to T before the addition.
    template <class S>
    constexpr rect(const vector2d<T>& position, const dimension2d<S>& size)
        : upperLeft(position),
          lowerRight(position.x + static_cast<T>(size.width), position.y + static_cast<T>(size.height))
    {
    }

    bool operator==(const rect& other) const
    {
        return upperLeft == other.upperLeft && lowerRight == other.lowerRight;
    }
    bool operator!=(const rect& other) const { return !(*this == other); }

    rect operator+(const vector2d<T>& offset) const { return rect(upperLeft + offset, lowerRight + offset); }
    rect& operator+=(const vector2d<T>& offset)
    {
        upperLeft += offset;
        lowerRight += offset;
        return *this;
    }
    rect operator-(const vector2d<T>& offset) const { return rect(upperLeft - offset, lowerRight - offset); }

    // Negative when the rectangle is inverted on this axis.
    T getWidth() const { return lowerRight.x - upperLeft.x; }
    T getHeight() const { return lowerRight.y - upperLeft.y; }
    dimension2d<T> getSize() const { return dimension2d<T>(getWidth(), getHeight()); }
    T getArea() const { return getWidth() * getHeight(); }
    vector2d<T> getCenter() const
    {
        // Integer division drops the fraction: corners (0, 0) and (5, 3) give (2, 1).
        return vector2d<T>((upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2);
    }

    // Not inverted (a zero-size rectangle is valid).
    bool isValid() const { return lowerRight.x >= upperLeft.x && lowerRight.y >= upperLeft.y; }
    // Zero or negative extent on either axis counts as empty, so a zero-size rectangle is both
    // valid and empty.
    bool isEmpty() const { return lowerRight.x <= upperLeft.x || lowerRight.y <= upperLeft.y; }

    // Upper-left inclusive, lower-right exclusive.
    bool isPointInside(const vector2d<T>& p) const
    {
        return p.x >= upperLeft.x && p.y >= upperLeft.y && p.x < lowerRight.x && p.y < lowerRight.y;
    }

    bool isRectCollided(const rect& other) const
    {
        // Strict comparisons keep rectangles that only share an edge apart: x ranges 0 to 10 and
        // 10 to 20 do not collide.
        return lowerRight.y > other.upperLeft.y && upperLeft.y < other.lowerRight.y &&
               lowerRight.x > other.upperLeft.x && upperLeft.x < other.lowerRight.x;
    }

    // Intersects with other in place.  Without overlap the result collapses
    // to zero width and/or height (never inverted).  Answers whether the
    // result has an area.
    bool clipAgainst(const rect& other)
    {
        // The four steps take the smaller lower-right and the larger upper-left coordinate on each
        // axis, which leaves an inverted axis where the two do not overlap.
        if (other.lowerRight.x < lowerRight.x)
            lowerRight.x = other.lowerRight.x;
        if (other.lowerRight.y < lowerRight.y)
            lowerRight.y = other.lowerRight.y;
        if (other.upperLeft.x > upperLeft.x)
            upperLeft.x = other.upperLeft.x;
        if (other.upperLeft.y > upperLeft.y)
            upperLeft.y = other.upperLeft.y;
        // Collapses a missed axis onto the upper-left side: x range 0 to 10 clipped against 20 to
        // 30 becomes 20 to 10, then 20 to 20, and the result is false.
        if (upperLeft.x > lowerRight.x)
            lowerRight.x = upperLeft.x;
        if (upperLeft.y > lowerRight.y)
            lowerRight.y = upperLeft.y;
        return !isEmpty();
    }

    // Swaps the corners' coordinates where the rectangle is inverted.
    void repair()
    {
        // Each axis is handled on its own, so (10, 2, 4, 8) becomes (4, 2, 10, 8) with y
        // untouched.
        if (lowerRight.x < upperLeft.x)
        {
            const T t = lowerRight.x;
            lowerRight.x = upperLeft.x;
            upperLeft.x = t;
        }
        if (lowerRight.y < upperLeft.y)
        {
            const T t = lowerRight.y;
            lowerRight.y = upperLeft.y;
            upperLeft.y = t;
        }
    }

    vector2d<T> upperLeft;
    vector2d<T> lowerRight;
};

using recti = rect<s32>;
using rectf = rect<f32>;
} // namespace ketra::core
