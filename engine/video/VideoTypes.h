#pragma once

#include "engine/core/Color.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

namespace ketra::video
{
// Which driver implementation a device asks for.
enum EDriverType : u32
{
    EDT_NULL = 0,
    EDT_DIRECT3D8 = 1,
    EDT_DIRECT3D9 = 2,
    EDT_OPENGL = 3,
    EDT_OPENGL_ES1 = 4,
    EDT_OPENGL_ES2 = 5,
};

// Bits of a driver's texture-creation flag word.
enum ETextureCreationFlag : u32
{
    ETCF_ALWAYS_16_BIT = 0x1,
    ETCF_ALWAYS_32_BIT = 0x2,
    ETCF_CREATE_MIP_MAPS = 0x4,
    ETCF_NO_ALPHA_CHANNEL = 0x8,
    ETCF_DISCARD_IMAGE = 0x10,
};

// Transform slots of a driver.  2D drawing with materials uses the world
// matrix as its model-view matrix.
enum ETransformationState : u32
{
    ETS_VIEW = 0,
    ETS_WORLD = 1,
    ETS_PROJECTION = 2,
    ETS_TEXTURE_0 = 3,
    ETS_TEXTURE_1 = 4,
    ETS_TEXTURE_2 = 5,
    ETS_TEXTURE_3 = 6,
    ETS_COUNT = 7,
};

enum EPrimitiveType : u32
{
    EPT_POINTS = 0,
    EPT_LINE_STRIP = 1,
    EPT_LINE_LOOP = 2,
    EPT_LINES = 3,
    EPT_TRIANGLE_STRIP = 4,
    EPT_TRIANGLE_FAN = 5,
    EPT_TRIANGLES = 6,
    EPT_QUAD_STRIP = 7,
    EPT_QUADS = 8,
    EPT_POLYGON = 9,
    EPT_POINT_SPRITES = 10,
};

enum EIndexType : u32
{
    EIT_16BIT = 0,
    EIT_32BIT = 1,
};

enum EVertexType : u32
{
    EVT_STANDARD = 0,
    EVT_2TCOORDS = 1,
    EVT_NORMAL = 2,
    EVT_NORMAL_2TCOORDS = 3,
    EVT_TANGENTS = 4,
};

// Capabilities a caller can ask a driver for.
enum EVideoDriverFeature : u32
{
    EVDF_RENDER_TO_TARGET = 0,
    EVDF_HARDWARE_TL = 1,
    EVDF_MULTITEXTURE = 2,
    EVDF_BILINEAR_FILTER = 3,
    EVDF_MIP_MAP = 4,
    EVDF_MIP_MAP_AUTO_UPDATE = 5,
    EVDF_STENCIL_BUFFER = 6,
    EVDF_VERTEX_SHADER_1_1 = 7,
    EVDF_VERTEX_SHADER_2_0 = 8,
    EVDF_VERTEX_SHADER_3_0 = 9,
    EVDF_PIXEL_SHADER_1_1 = 10,
    EVDF_PIXEL_SHADER_1_2 = 11,
    EVDF_PIXEL_SHADER_1_3 = 12,
    EVDF_PIXEL_SHADER_1_4 = 13,
    EVDF_PIXEL_SHADER_2_0 = 14,
    EVDF_PIXEL_SHADER_3_0 = 15,
    EVDF_ARB_VERTEX_PROGRAM_1 = 16,
    EVDF_ARB_FRAGMENT_PROGRAM_1 = 17,
    EVDF_ARB_GLSL = 18,
    EVDF_HLSL = 19,
    EVDF_TEXTURE_NSQUARE = 20,
    EVDF_TEXTURE_NPOT = 21,
    EVDF_FRAMEBUFFER_OBJECT = 22,
    EVDF_VERTEX_BUFFER_OBJECT = 23,
    EVDF_MULTISAMPLING = 24,
    EVDF_ALPHA_TO_COVERAGE = 25,
    EVDF_COUNT = 26,
};

// Where setRenderTargetByType draws to; EDRT_AUX_BUFFER0 + n is auxiliary
// buffer n.
enum ERenderTarget : u32
{
    ERT_FRAME_BUFFER = 0,
    ERT_RENDER_TEXTURE = 1,
    ERT_STEREO_LEFT_BUFFER = 2,
    ERT_STEREO_RIGHT_BUFFER = 3,
    ERT_STEREO_BOTH_BUFFERS = 4,
    ERT_AUX_BUFFER0 = 5,
};

// Vertex type 0: 24 bytes, the leading part of every vertex type.
struct SVertex
{
    SVertex() = default;
    SVertex(f32 x, f32 y, f32 z, SColor c, f32 u, f32 v) : pos(x, y, z), color(c), uv(u, v) {}
    SVertex(const core::vector3df& p, SColor c, const core::vector2df& t) : pos(p), color(c), uv(t) {}

    bool operator==(const SVertex& o) const { return pos.x == o.pos.x && pos.y == o.pos.y && pos.z == o.pos.z && color == o.color && uv == o.uv; }

    // z is the drawing depth.
    core::vector3df pos;
    SColor color;
    core::vector2df uv;
};

// Vertex type 1: a second set of texture coordinates.
struct SVertex2TCoords : SVertex
{
    core::vector2df uv2;
};

// Vertex type 2: with a normal.
struct SVertexNormal : SVertex
{
    core::vector3df normal;
};

// Vertex type 3: with a normal and a second set of texture coordinates.
struct SVertexNormal2TCoords : SVertexNormal
{
    core::vector2df uv2;
};

// Vertex type 4: with a normal, a tangent and a binormal.
struct SVertexTangents : SVertexNormal
{
    core::vector3df tangent;
    core::vector3df binormal;
};

static_assert(sizeof(SVertex) == 24, "vertex type 0 is 24 bytes");
static_assert(sizeof(SVertex2TCoords) == 32, "vertex type 1 is 32 bytes");
static_assert(sizeof(SVertexNormal) == 36, "vertex type 2 is 36 bytes");
static_assert(sizeof(SVertexNormal2TCoords) == 44, "vertex type 3 is 44 bytes");
static_assert(sizeof(SVertexTangents) == 60, "vertex type 4 is 60 bytes");

// Size in bytes of one vertex of a vertex type (0 for an unknown type).
inline u32 getVertexPitch(u32 vertexType)
{
    switch (vertexType)
    {
    case EVT_STANDARD:
        return sizeof(SVertex);
    case EVT_2TCOORDS:
        return sizeof(SVertex2TCoords);
    case EVT_NORMAL:
        return sizeof(SVertexNormal);
    case EVT_NORMAL_2TCOORDS:
        return sizeof(SVertexNormal2TCoords);
    case EVT_TANGENTS:
        return sizeof(SVertexTangents);
    default:
        return 0;
    }
}

// Primitives described by a count of vertices or indices.
inline u32 getPrimitiveCountFromIndices(u32 primitiveType, u32 count)
{
    switch (primitiveType)
    {
    case EPT_LINE_STRIP:
        return count > 0 ? count - 1 : 0;
    case EPT_LINES:
        return count / 2;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        return count > 2 ? count - 2 : 0;
    case EPT_TRIANGLES:
        return count / 3;
    case EPT_QUAD_STRIP:
        return count > 2 ? (count - 2) / 2 : 0;
    case EPT_QUADS:
        return count / 4;
    default:
        return count;
    }
}

// Vertices or indices that a count of primitives of a type needs.
inline u32 getIndexCountFromPrimitives(u32 primitiveType, u32 primitiveCount)
{
    switch (primitiveType)
    {
    case EPT_LINE_STRIP:
        return primitiveCount + 1;
    case EPT_LINES:
        return primitiveCount * 2;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        return primitiveCount + 2;
    case EPT_TRIANGLES:
        return primitiveCount * 3;
    case EPT_QUAD_STRIP:
        return primitiveCount * 2 + 2;
    case EPT_QUADS:
        return primitiveCount * 4;
    default:
        return primitiveCount;
    }
}

enum ELightType : s32
{
    ELT_POINT = 0,
    ELT_SPOT = 1,
    ELT_DIRECTIONAL = 2,
};

// One dynamic light (3D state).
struct SLight
{
    SColorf ambientColor = SColorf(0.0f, 0.0f, 0.0f);
    SColorf diffuseColor = SColorf(1.0f, 1.0f, 1.0f);
    SColorf specularColor = SColorf(1.0f, 1.0f, 1.0f);
    f32 constantAttenuation = 1.0f;
    f32 linearAttenuation = 0.0f;
    f32 quadraticAttenuation = 0.0f;
    f32 radius = 100.0f;
    // Outer cone angle in degrees.
    f32 outerCone = 45.0f;
    f32 innerCone = 0.0f;
    f32 falloff = 2.0f;
    u8 castShadows = 1;
    s32 type = ELT_POINT;
    core::vector3df position;
    core::vector3df direction = core::vector3df(0.0f, 0.0f, 1.0f);
};

// What a driver exposes of its platform objects: the OpenGL driver keeps its
// display, context and window here.  Zero until a driver fills it.
struct SExposedVideoData
{
    void* data[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};
} // namespace ketra::video
