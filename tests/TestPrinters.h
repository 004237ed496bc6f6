#pragma once

// How the engine's value types read in a failing assertion: GoogleTest finds
// these PrintTo overloads beside the types, so EXPECT_EQ on two strings,
// names, vectors, rectangles, colours, materials or video modes prints their
// values, not their bytes.
// Every test program is compiled with this header in front of each source
// (ketra_test_folder in cmake/KetraModules.cmake).

#include "engine/core/Color.h"
#include "engine/core/NameId.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/device/VideoModeList.h"
#include "engine/video/RenderMaterial.h"

#include <initializer_list>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string_view>
#include <type_traits>

namespace ketra::core
{
namespace printers
{
// A number as it is: floats with every digit that tells two of them apart.
template <class T>
void printNumber(T value, std::ostream* out)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        const auto precision = out->precision(std::numeric_limits<T>::max_digits10);
        *out << value;
        out->precision(precision);
    }
    else if constexpr (sizeof(T) == 1)
        *out << static_cast<int>(value);
    else
        *out << value;
}

// One UTF-16 text as UTF-8, inside quotes; a lone surrogate shows as U+FFFD.
inline void printUtf16(const c16* text, u32 length, std::ostream* out)
{
    *out << "u\"";
    for (u32 i = 0; i < length; ++i)
    {
        u32 c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c == u'"' || c == u'\\')
            *out << '\\' << static_cast<char>(c);
        else if (c == u'\n')
            *out << "\\n";
        else if (c < 0x20)
            *out << "\\x" << std::hex << c << std::dec;
        else if (c < 0x80)
            *out << static_cast<char>(c);
        else if (c < 0x800)
            *out << static_cast<char>(0xC0 | (c >> 6)) << static_cast<char>(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            *out << static_cast<char>(0xE0 | (c >> 12)) << static_cast<char>(0x80 | ((c >> 6) & 0x3F))
                 << static_cast<char>(0x80 | (c & 0x3F));
        else
            *out << static_cast<char>(0xF0 | (c >> 18)) << static_cast<char>(0x80 | ((c >> 12) & 0x3F))
                 << static_cast<char>(0x80 | ((c >> 6) & 0x3F)) << static_cast<char>(0x80 | (c & 0x3F));
    }
    *out << '"';
}
} // namespace printers

inline void PrintTo(const stringc& text, std::ostream* out)
{
    *out << '"' << std::string_view(text.c_str(), text.size()) << '"';
}

inline void PrintTo(const stringw& text, std::ostream* out) { printers::printUtf16(text.c_str(), text.size(), out); }

inline void PrintTo(const NameId& name, std::ostream* out)
{
    *out << "NameId(\"" << std::string_view(name.getText().c_str(), name.getText().size()) << "\")";
}

template <class T>
void PrintTo(const vector2d<T>& v, std::ostream* out)
{
    *out << '(';
    printers::printNumber(v.x, out);
    *out << ", ";
    printers::printNumber(v.y, out);
    *out << ')';
}

template <class T>
void PrintTo(const vector3d<T>& v, std::ostream* out)
{
    *out << '(';
    printers::printNumber(v.x, out);
    *out << ", ";
    printers::printNumber(v.y, out);
    *out << ", ";
    printers::printNumber(v.z, out);
    *out << ')';
}

template <class T>
void PrintTo(const dimension2d<T>& size, std::ostream* out)
{
    printers::printNumber(size.width, out);
    *out << " x ";
    printers::printNumber(size.height, out);
}

template <class T>
void PrintTo(const rect<T>& r, std::ostream* out)
{
    *out << '[';
    PrintTo(r.upperLeft, out);
    *out << " - ";
    PrintTo(r.lowerRight, out);
    *out << ']';
}
} // namespace ketra::core

namespace ketra::video
{
inline void PrintTo(const SColor& colour, std::ostream* out)
{
    const auto flags = out->flags();
    const auto fill = out->fill();
    *out << "SColor(0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(8) << colour.color << ')';
    out->flags(flags);
    out->fill(fill);
}

inline void PrintTo(const SVideoMode& mode, std::ostream* out)
{
    *out << mode.width << 'x' << mode.height << 'x' << mode.bits;
}

// The fields the comparison looks at: the type, colours and numbers, the
// layers in use (texture and matrix by address, as they are compared) and
// the switches.
inline void PrintTo(const CRenderMaterial& m, std::ostream* out)
{
    *out << "{type " << m.materialType << ", ambient ";
    PrintTo(m.ambientColor, out);
    *out << ", diffuse ";
    PrintTo(m.diffuseColor, out);
    *out << ", emissive ";
    PrintTo(m.emissiveColor, out);
    *out << ", specular ";
    PrintTo(m.specularColor, out);
    *out << ", shininess ";
    core::printers::printNumber(m.shininess, out);
    *out << ", params ";
    core::printers::printNumber(m.materialTypeParam, out);
    *out << ' ';
    core::printers::printNumber(m.materialTypeParam2, out);
    *out << ", thickness ";
    core::printers::printNumber(m.thickness, out);
    *out << ", layers " << m.layerCount;
    const u32 count = m.layerCount < CRenderMaterial::MAX_TEXTURE_LAYERS ? m.layerCount
                                                                          : CRenderMaterial::MAX_TEXTURE_LAYERS;
    for (u32 i = 0; i < count; ++i)
    {
        const CTextureLayer& layer = m.layers[i];
        *out << " [texture " << static_cast<const void*>(layer.texture) << ", matrix ";
        if (layer.textureMatrix)
            *out << static_cast<const void*>(layer.textureMatrix.get());
        else
            *out << "identity";
        *out << ", wrap " << int(layer.textureWrap) << ", bilinear " << int(layer.bilinearFilter) << ", trilinear "
             << int(layer.trilinearFilter) << ", anisotropy " << int(layer.anisotropicFilter) << ", lod bias "
             << int(layer.lodBias) << ']';
    }
    *out << ", switches";
    for (const u8 b : {m.colorMask, m.colorMaterial, m.wireframe, m.pointCloud, m.gouraudShading, m.lighting,
                       m.zWriteEnable, m.backfaceCulling, m.frontfaceCulling, m.fogEnable, m.normalizeNormals,
                       m.additiveBlending, m.zBuffer, m.antiAliasing})
        *out << ' ' << int(b);
    *out << '}';
}
} // namespace ketra::video
