#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"

namespace ketra::video
{
// 32-bit ARGB colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
class SColor
{
public:
    constexpr SColor() : color(0) {}
    constexpr SColor(u32 a, u32 r, u32 g, u32 b)
        : color(((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF))
    {
    }
    constexpr explicit SColor(u32 argb) : color(argb) {}

    constexpr u32 getAlpha() const { return color >> 24; }
    constexpr u32 getRed() const { return (color >> 16) & 0xFF; }
    constexpr u32 getGreen() const { return (color >> 8) & 0xFF; }
    constexpr u32 getBlue() const { return color & 0xFF; }

    void setAlpha(u32 a) { color = ((a & 0xFF) << 24) | (color & 0x00FFFFFF); }
    void setRed(u32 r) { color = ((r & 0xFF) << 16) | (color & 0xFF00FFFF); }
    void setGreen(u32 g) { color = ((g & 0xFF) << 8) | (color & 0xFFFF00FF); }
    void setBlue(u32 b) { color = (b & 0xFF) | (color & 0xFFFFFF00); }
    void set(u32 a, u32 r, u32 g, u32 b) { *this = SColor(a, r, g, b); }

    constexpr u32 toArgb() const { return color; }

    constexpr bool operator==(const SColor& other) const { return color == other.color; }
    constexpr bool operator!=(const SColor& other) const { return color != other.color; }

    // Each channel this * t + other * (1 - t), truncated toward zero; t is
    // not limited to [0, 1] (channels then keep their low 8 bits).
    SColor getInterpolated(const SColor& other, f32 t) const
    {
        return blendChannels(SChannels(*this), SChannels(other), t);
    }

    // The four channels as floats, blue first: a colour blended many times
    // is taken apart once.
    struct SChannels
    {
        SChannels() = default;
        explicit SChannels(SColor colour)
        {
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(colour.color));
            _mm_storeu_ps(v, _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
#else
            v[0] = static_cast<f32>(colour.getBlue());
            v[1] = static_cast<f32>(colour.getGreen());
            v[2] = static_cast<f32>(colour.getRed());
            v[3] = static_cast<f32>(colour.getAlpha());
#endif
        }
        f32 v[4] = {};
    };

    // getInterpolated of two colours taken apart: self * t + other * (1 - t).
    static SColor blendChannels(const SChannels& self, const SChannels& other, f32 t)
    {
        const f32 inv = 1.0f - t;
#if defined(__SSE2__)
        // The four channels at once, with the same single-precision steps
        // per channel as below.  Truncation gives 0x80000000 for NaN and
        // for values out of range, whose low 8 bits (0) are what NaN and
        // large negative values keep anyway; values from 2^31 up saturate
        // to 0x7FFFFFFF, whose low 8 bits are 0xFF.
        const __m128i zero = _mm_setzero_si128();
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(self.v), _mm_set1_ps(t)),
                                    _mm_mul_ps(_mm_loadu_ps(other.v), _mm_set1_ps(inv)));
        const __m128i high = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483648.0f)));
        const __m128i low = _mm_and_si128(_mm_or_si128(_mm_cvttps_epi32(v), high), _mm_set1_epi32(0xFF));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(low, zero), zero);
        return SColor(static_cast<u32>(_mm_cvtsi128_si32(packed)));
#else
        return SColor(mix(self.v[3], other.v[3], t, inv), mix(self.v[2], other.v[2], t, inv),
                      mix(self.v[1], other.v[1], t, inv), mix(self.v[0], other.v[0], t, inv));
#endif
    }

    // Each channel truncate(this * other / 255), the division done as a
    // multiplication by the single-precision 1/255 (tints).
    SColor modulate(const SColor& other) const
    {
        return SColor(mul(getAlpha(), other.getAlpha()), mul(getRed(), other.getRed()),
                      mul(getGreen(), other.getGreen()), mul(getBlue(), other.getBlue()));
    }

    u32 color;

private:
    static u32 mix(f32 a, f32 b, f32 t, f32 inv)
    {
        const f32 v = a * t + b * inv;
        return static_cast<u32>(core::truncToS32(v));
    }
    static u32 mul(u32 a, u32 b)
    {
        return static_cast<u32>(core::truncToS32(static_cast<f32>(a * b) * (1.0f / 255.0f)));
    }
};

// Floating-point colour, 1.0 being full intensity.
class SColorf
{
public:
    constexpr SColorf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr SColorf(f32 nr, f32 ng, f32 nb, f32 na = 1.0f) : r(nr), g(ng), b(nb), a(na) {}
    SColorf(const SColor& c)
    {
        const f32 inv = 1.0f / 255.0f;
        r = static_cast<f32>(c.getRed()) * inv;
        g = static_cast<f32>(c.getGreen()) * inv;
        b = static_cast<f32>(c.getBlue()) * inv;
        a = static_cast<f32>(c.getAlpha()) * inv;
    }

    // Each component * 255 truncated toward zero, low 8 bits packed ARGB.
    SColor toSColor() const
    {
        return SColor(static_cast<u32>(core::truncToS32(a * 255.0f)), static_cast<u32>(core::truncToS32(r * 255.0f)),
                      static_cast<u32>(core::truncToS32(g * 255.0f)), static_cast<u32>(core::truncToS32(b * 255.0f)));
    }

    bool operator==(const SColorf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColorf& o) const { return !(*this == o); }

    f32 r;
    f32 g;
    f32 b;
    f32 a;
};
} // namespace ketra::video
