/*
 * Gives drivers and back ends a shared vocabulary: numbered states with 32-bit values, flag bits,
 * plain records, and result codes judged by their sign. Render, texture-stage and sampler states
 * are numbered from zero without gaps and end in a count, while usage, clear and creation values
 * are separate bits that can be combined. The records own nothing they point to and start from
 * defaults that are mostly zero, so whoever fills one must set what it needs.
 */
#pragma once

#include "engine/core/Types.h"

// The records, codes and state names of our Direct3D-shaped graphics layer.
// The Direct3D drivers talk to the layer only; a back end (recording or
// OpenGL) carries the calls out.  Values are this layer's own.
namespace ketra::video::d3d
{
using HResult = s32;

// Success is zero and the failure codes are negative; a new error code must stay below zero or
// failed() will take it for success.
constexpr HResult OK = 0;
constexpr HResult E_FAILED = -1;
constexpr HResult ERR_DEVICELOST = -100;
constexpr HResult ERR_DEVICENOTRESET = -101;
constexpr HResult ERR_INVALIDCALL = -102;
constexpr HResult ERR_DEVICEREMOVED = -103;
constexpr HResult ERR_OUTOFVIDEOMEMORY = -104;
constexpr HResult ERR_DRIVERINTERNALERROR = -105;
constexpr HResult ERR_NOTAVAILABLE = -106;
constexpr HResult E_OUTOFMEMORY = -107;

// Tests the sign only, so a positive result would count as success too.
inline bool failed(HResult result) { return result < 0; }

// Packs the first character into the lowest byte: 'A', 'T', 'O', 'C' gives 0x434F5441, which reads
// "ATOC" in little-endian memory.
constexpr u32 makeFourCC(char a, char b, char c, char d)
{
    // Each character passes through u8 first, because a signed char above 0x7F would otherwise
    // widen with its upper bits set and overwrite the other three bytes.
    return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
           (static_cast<u32>(static_cast<u8>(c)) << 16) | (static_cast<u32>(static_cast<u8>(d)) << 24);
}

// The entries up to FMT_INDEX32 count up from zero, so inserting one renumbers those after it.
// FMT_ATOC is a character code far outside that run and must not index a table sized for the
// others.
enum EFormat : u32
{
    FMT_UNKNOWN = 0,
    FMT_R8G8B8,
    FMT_A8R8G8B8,
    FMT_X8R8G8B8,
    FMT_R5G6B5,
    FMT_X1R5G5B5,
    FMT_A1R5G5B5,
    FMT_A4R4G4B4,
    FMT_A8B8G8R8,
    FMT_R16F,
    FMT_G16R16F,
    FMT_A16B16G16R16F,
    FMT_R32F,
    FMT_G32R32F,
    FMT_A32B32G32R32F,
    FMT_D16,
    FMT_D15S1,
    FMT_D24X8,
    FMT_D24S8,
    FMT_D24X4S4,
    FMT_D32,
    FMT_INDEX16,
    FMT_INDEX32,
    FMT_ATOC = makeFourCC('A', 'T', 'O', 'C'),
};

// Bytes a pixel of a colour format takes; 0 for formats not stored here.
u32 getFormatBytes(EFormat format);
const c8* getFormatName(u32 format);

enum EDeviceType : u32
{
    DEVTYPE_HAL = 1,
};

enum EPool : u32
{
    POOL_DEFAULT = 0,
    POOL_MANAGED = 1,
    POOL_SYSTEMMEM = 2,
    POOL_SCRATCH = 3,
};

enum EUsage : u32
{
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
};

enum EResourceType : u32
{
    RTYPE_SURFACE = 1,
    RTYPE_TEXTURE = 3,
};

enum ECreateFlags : u32
{
    CREATE_FPU_PRESERVE = 0x2,
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

enum ESwapEffect : u32
{
    SWAPEFFECT_DISCARD = 1,
    SWAPEFFECT_COPY = 3,
};

enum EPresentInterval : u32
{
    PRESENT_INTERVAL_DEFAULT = 0,
    PRESENT_INTERVAL_ONE = 1,
    // Uses the top bit, which fits only because the enum is based on an unsigned 32-bit type.
    PRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
};

enum EClearFlags : u32
{
    CLEAR_TARGET = 1,
    CLEAR_ZBUFFER = 2,
    CLEAR_STENCIL = 4,
};

enum ELockFlags : u32
{
    LOCK_READONLY = 0x10,
};

enum EPrimitive : u32
{
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

// Flexible vertex format bits: the layout of the vertices a draw reads.
enum EFVF : u32
{
    // The vertex parts are single bits, but the number of coordinate sets is a count in bits 8 to
    // 11. XYZ, NORMAL, DIFFUSE and TEX2 together give 0x252; masking with 0xF00 and shifting right
    // by 8 yields 2.
    FVF_XYZ = 0x002,
    FVF_NORMAL = 0x010,
    FVF_DIFFUSE = 0x040,
    FVF_TEX1 = 0x100,
    FVF_TEX2 = 0x200,
    // Equals FVF_TEX1 | FVF_TEX2, so the texture values must be compared after masking and never
    // tested as flags or combined.
    FVF_TEX3 = 0x300,
    FVF_TEXCOUNT_MASK = 0xF00,
    // Coordinate set n has three components.
    FVF_TEXCOORDSIZE3_1 = 0x1u << 18,
    // Each set has a two-bit size field starting at bit 16 + 2n, which puts set 1 at bit 18 and
    // set 2 at bit 20.
    FVF_TEXCOORDSIZE3_2 = 0x1u << 20,
};

enum ETransformState : u32
{
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    // The texture matrices are consecutive, so stage n of the four named here is TS_TEXTURE0 + n.
    TS_TEXTURE0 = 16,
    TS_TEXTURE1 = 17,
    TS_TEXTURE2 = 18,
    TS_TEXTURE3 = 19,
    TS_WORLD = 256,
};
const c8* getTransformName(u32 state);

enum ERenderState : u32
{
    // Numbering starts at zero and runs without gaps, so a state can index an array directly.
    RS_ZENABLE = 0,
    RS_FILLMODE,
    RS_SHADEMODE,
    RS_ZWRITEENABLE,
    RS_ALPHATESTENABLE,
    RS_SRCBLEND,
    RS_DESTBLEND,
    RS_CULLMODE,
    RS_ZFUNC,
    RS_ALPHAREF,
    RS_ALPHAFUNC,
    RS_ALPHABLENDENABLE,
    RS_FOGENABLE,
    RS_SPECULARENABLE,
    RS_FOGCOLOR,
    RS_FOGTABLEMODE,
    RS_FOGSTART,
    RS_FOGEND,
    RS_FOGDENSITY,
    RS_RANGEFOGENABLE,
    RS_STENCILENABLE,
    RS_STENCILFAIL,
    RS_STENCILZFAIL,
    RS_STENCILPASS,
    RS_STENCILFUNC,
    RS_STENCILREF,
    RS_STENCILMASK,
    RS_STENCILWRITEMASK,
    RS_CLIPPLANEENABLE,
    RS_POINTSIZE,
    RS_POINTSIZE_MIN,
    RS_POINTSPRITEENABLE,
    RS_POINTSCALEENABLE,
    RS_POINTSCALE_A,
    RS_POINTSCALE_B,
    RS_POINTSCALE_C,
    RS_MULTISAMPLEANTIALIAS,
    RS_COLORWRITEENABLE,
    RS_LIGHTING,
    RS_AMBIENT,
    RS_FOGVERTEXMODE,
    RS_COLORVERTEX,
    RS_NORMALIZENORMALS,
    RS_DIFFUSEMATERIALSOURCE,
    RS_SPECULARMATERIALSOURCE,
    RS_AMBIENTMATERIALSOURCE,
    RS_EMISSIVEMATERIALSOURCE,
    RS_SCISSORTESTENABLE,
    RS_ANTIALIASEDLINEENABLE,
    RS_ADAPTIVETESS_Y,
    // Has to stay last: it equals the number of states above it, here 50, with valid indices 0 to
    // 49.
    RS_COUNT
};
const c8* getRenderStateName(u32 state);

enum ETextureStageState : u32
{
    TSS_COLOROP = 0,
    TSS_COLORARG1,
    TSS_COLORARG2,
    TSS_ALPHAOP,
    TSS_ALPHAARG1,
    TSS_ALPHAARG2,
    TSS_TEXCOORDINDEX,
    TSS_TEXTURETRANSFORMFLAGS,
    // The sampling states, kept on the stages by the version 8 interface.
    TSS_ADDRESSU,
    // From TSS_ADDRESSU on, the order is the same as in ESamplerState, shifted by 8: TSS_MINFILTER
    // is 11 and SAMP_MINFILTER is 3. Keep both lists in step if one grows.
    TSS_ADDRESSV,
    TSS_MAGFILTER,
    TSS_MINFILTER,
    TSS_MIPFILTER,
    TSS_MIPMAPLODBIAS,
    TSS_MAXANISOTROPY,
    TSS_COUNT
};
const c8* getStageStateName(u32 state);

enum ESamplerState : u32
{
    SAMP_ADDRESSU = 0,
    SAMP_ADDRESSV,
    SAMP_MAGFILTER,
    SAMP_MINFILTER,
    SAMP_MIPFILTER,
    SAMP_MIPMAPLODBIAS,
    SAMP_MAXANISOTROPY,
    SAMP_COUNT
};
const c8* getSamplerStateName(u32 state);

constexpr u32 MAX_STAGES = 8;

// Render-state values.
enum : u32
{
    // A value has meaning only together with the state it is set for, since the groups reuse the
    // same numbers: 1 is FILL_POINT, CULL_NONE and CMP_NEVER alike. The enum has no name, so the
    // compiler does not catch a value from the wrong group.
    FILL_POINT = 1,
    FILL_WIREFRAME = 2,
    FILL_SOLID = 3,

    SHADE_FLAT = 1,
    SHADE_GOURAUD = 2,

    CULL_NONE = 1,
    CULL_CW = 2,
    CULL_CCW = 3,

    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,

    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,

    FOG_NONE = 0,
    FOG_EXP = 1,
    FOG_LINEAR = 3,

    STENCILOP_KEEP = 1,
    STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5,

    MCS_MATERIAL = 0,
    MCS_COLOR1 = 1,

    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6,
    TOP_ADD = 7,
    TOP_ADDSIGNED = 8,
    TOP_BLENDDIFFUSEALPHA = 12,

    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,

    TTFF_DISABLE = 0,
    TTFF_COUNT2 = 2,

    // These modes lie above the low 16 bits, which leaves room for a coordinate set index below
    // them. The reflection value contains the bit of the normal value, so compare the whole upper
    // half instead of testing one bit.
    TSS_TCI_CAMERASPACENORMAL = 0x10000,
    TSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,

    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,

    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
    TEXF_ANISOTROPIC = 3,

    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_DIRECTIONAL = 3,

    BACKBUFFER_TYPE_MONO = 0,
};

// Capability bits.
enum : u32
{
    // The bits belong to different fields of SCaps, and a bit is meaningful only in its own field.
    DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    CAPS_READ_SCANLINE = 0x20000,
    PTEXTURECAPS_POW2 = 0x2,
    PTEXTURECAPS_SQUAREONLY = 0x20,
    PTEXTURECAPS_MIPMAP = 0x4000,
    STENCILCAPS_KEEP = 0x1,
    STENCILCAPS_INCRSAT = 0x8,
    STENCILCAPS_DECRSAT = 0x10,
    PMISCCAPS_COLORWRITEENABLE = 0x80,
    PTFILTERCAPS_MINFANISOTROPIC = 0x400,
    PTFILTERCAPS_MAGFANISOTROPIC = 0x4000000,
};

// Versions compare correctly as plain numbers: 1.1 becomes 0x101 and 2.0 becomes 0x200. The minor
// number must stay below 256 or it spills into the major one.
constexpr u32 shaderVersion(u32 major, u32 minor) { return (major << 8) | minor; }

// A fresh record claims no abilities: the limits, versions and bits are zero, except for an
// anisotropy of 1, which means no extra samples.
struct SCaps
{
    u32 caps = 0;
    u32 devCaps = 0;
    u32 primitiveMiscCaps = 0;
    u32 textureCaps = 0;
    u32 textureFilterCaps = 0;
    u32 stencilCaps = 0;
    u32 maxTextureWidth = 0;
    u32 maxTextureHeight = 0;
    u32 maxAnisotropy = 1;
    u32 maxActiveLights = 0;
    u32 maxUserClipPlanes = 0;
    u32 maxPrimitiveCount = 0;
    u32 vertexShaderVersion = 0;
    u32 pixelShaderVersion = 0;
    u32 numSimultaneousRTs = 0;
};

struct SDisplayMode
{
    u32 width = 0;
    u32 height = 0;
    u32 refreshRate = 0;
    EFormat format = FMT_UNKNOWN;
};

struct SAdapterIdentifier
{
    // Zero-filled, so an untouched text is empty; a writer must keep the final zero within the 512
    // characters.
    c8 driver[512] = {};
    c8 description[512] = {};
    // High 32 bits: product and version; low 32 bits: sub-version and build.
    u64 driverVersion = 0;
    u32 vendorId = 0;
};

struct SPresentParameters
{
    u32 backBufferWidth = 0;
    u32 backBufferHeight = 0;
    EFormat backBufferFormat = FMT_UNKNOWN;
    u32 backBufferCount = 0;
    u32 multiSampleType = 0;
    u32 multiSampleQuality = 0;
    // Zero is not a value of ESwapEffect, so the caller has to choose one, whereas a zero
    // presentationInterval already means PRESENT_INTERVAL_DEFAULT.
    u32 swapEffect = 0;
    void* deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    EFormat autoDepthStencilFormat = FMT_UNKNOWN;
    u32 fullScreenRefreshRate = 0;
    u32 presentationInterval = 0;
};

struct SSurfaceDesc
{
    EFormat format = FMT_UNKNOWN;
    u32 usage = 0;
    EPool pool = POOL_DEFAULT;
    u32 width = 0;
    u32 height = 0;
};

struct SLockedRect
{
    // Bytes from one row to the next; step rows by this and not by width times pixel size, as rows
    // may be padded.
    s32 pitch = 0;
    void* bits = nullptr;
};

struct SRect
{
    s32 left = 0;
    s32 top = 0;
    s32 right = 0;
    s32 bottom = 0;
};

struct SViewport
{
    // The depth range defaults to the full 0 to 1, but the area is empty until width and height
    // are set.
    u32 x = 0;
    u32 y = 0;
    u32 width = 0;
    u32 height = 0;
    f32 minZ = 0.0f;
    f32 maxZ = 1.0f;
};

struct SColorValue
{
    f32 r = 0.0f;
    f32 g = 0.0f;
    f32 b = 0.0f;
    f32 a = 0.0f;
};

struct SMaterial
{
    SColorValue diffuse;
    SColorValue ambient;
    SColorValue specular;
    SColorValue emissive;
    f32 power = 0.0f;
};

struct SLight
{
    // A new light is a point light with zero colours, range and attenuation, so these must be
    // filled in before it can be useful.
    u32 type = LIGHT_POINT;
    SColorValue diffuse;
    SColorValue specular;
    SColorValue ambient;
    f32 position[3] = {};
    f32 direction[3] = {};
    f32 range = 0.0f;
    f32 falloff = 0.0f;
    f32 attenuation0 = 0.0f;
    f32 attenuation1 = 0.0f;
    f32 attenuation2 = 0.0f;
    f32 theta = 0.0f;
    f32 phi = 0.0f;
};

struct SMatrix
{
    // Starts as all zeros, not as the identity.
    f32 m[16] = {};
};

// A float render-state value travels as its bits.
u32 floatBits(f32 value);
// Reverses floatBits: 1.0f travels as 0x3F800000 and comes back as 1.0f. A numeric cast would send
// 1 instead, which reads back as a tiny fraction near zero.
f32 bitsFloat(u32 bits);
} // namespace ketra::video::d3d
