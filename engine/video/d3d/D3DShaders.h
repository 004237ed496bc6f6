#pragma once

#include <vector>

#include "engine/video/d3d/D3DTypes.h"

// The shader part of our Direct3D-shaped layer: shader objects of the
// version 9 device, the shader library's buffers and constant tables, the
// library's entry points and the vertex declarations of version 8 shaders.
namespace ketra::video::d3d
{
class IDevice;

class IShaderObject
{
public:
    virtual u32 addRef() = 0;
    virtual u32 release() = 0;

protected:
    virtual ~IShaderObject() = default;
};

class IVertexShader : public IShaderObject
{
};

class IPixelShader : public IShaderObject
{
};

// A block of bytes the shader library hands out: assembled code (32-bit
// tokens) or a message text (ends with a zero byte).
class IBuffer
{
public:
    virtual u32 addRef() = 0;
    virtual u32 release() = 0;
    virtual const void* getBufferPointer() = 0;
    virtual u32 getBufferSize() = 0;

protected:
    virtual ~IBuffer() = default;
};

// Assembled code starts with a version token and ends with the end token.
constexpr u32 VS_VERSION_TOKEN = 0xFFFE0000u;
constexpr u32 PS_VERSION_TOKEN = 0xFFFF0000u;
constexpr u32 END_TOKEN = 0x0000FFFFu;
constexpr u32 shaderVersionToken(bool pixel, u32 major, u32 minor)
{
    return (pixel ? PS_VERSION_TOKEN : VS_VERSION_TOKEN) | (major << 8) | minor;
}

// A constant of a compiled program, as its table describes it.
struct SConstantDesc
{
    const c8* name = nullptr;
    u32 registerIndex = 0;
    u32 registerCount = 0;
};

struct SConstantTableDesc
{
    u32 constants = 0;
};

// Identifies a constant of a table; null for none.
using ConstantHandle = const void*;

// What a compiled program's constants are called and where they live.
class IConstantTable
{
public:
    virtual u32 addRef() = 0;
    virtual u32 release() = 0;
    virtual HResult getDesc(SConstantTableDesc* desc) = 0;
    // The constant by index or by name under a parent (null: the top level).
    virtual ConstantHandle getConstant(ConstantHandle parent, u32 index) = 0;
    virtual ConstantHandle getConstantByName(ConstantHandle parent, const c8* name) = 0;
    // Fills up to *count descriptions; *count becomes how many were written.
    virtual HResult getConstantDesc(ConstantHandle constant, SConstantDesc* descs, u32* count) = 0;
    // Sends the declared default values to the device.
    virtual HResult setDefaults(IDevice* device) = 0;
    virtual HResult setFloatArray(IDevice* device, ConstantHandle constant, const f32* floats, u32 count) = 0;

protected:
    virtual ~IConstantTable() = default;
};

// The shader library's entry points.  `defines` and `include` are passed
// through as the callers give them (always null here).
using AssembleShaderProc = HResult (*)(const c8* text, u32 length, const void* defines, void* include, u32 flags,
                                       IBuffer** code, IBuffer** errors);
using AssembleShaderFromFileProc = HResult (*)(const c8* fileName, const void* defines, void* include, u32 flags,
                                               IBuffer** code, IBuffer** errors);
using CompileShaderProc = HResult (*)(const c8* text, u32 length, const void* defines, void* include,
                                      const c8* entryPoint, const c8* target, u32 flags, IBuffer** code,
                                      IBuffer** errors, IConstantTable** constants);
using CompileShaderFromFileProc = HResult (*)(const c8* fileName, const void* defines, void* include,
                                              const c8* entryPoint, const c8* target, u32 flags, IBuffer** code,
                                              IBuffer** errors, IConstantTable** constants);

// Version 8 vertex declarations: a stream token, one token per register
// (its data type in bits 16-19, the register in bits 0-4) and the end.
enum EDeclType : u32
{
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    DECLTYPE_D3DCOLOR = 4,
};

enum EVertexRegister : u32
{
    VSDE_POSITION = 0,
    VSDE_NORMAL = 3,
    VSDE_DIFFUSE = 5,
    VSDE_TEXCOORD0 = 7,
    VSDE_TEXCOORD1 = 8,
    VSDE_TANGENT = 9,
    VSDE_BINORMAL = 10,
};

constexpr u32 VSD_STREAM_0 = 0x10000000u;
constexpr u32 VSD_END = 0xFFFFFFFFu;
constexpr u32 vsdRegister(u32 reg, u32 type) { return 0x20000000u | (type << 16) | reg; }
// Bytes one register of the type takes in a vertex.
u32 getDeclTypeBytes(u32 type);
// Bytes of a vertex that the declaration describes; 0 for a broken one.
u32 getDeclarationStride(const u32* declaration);
} // namespace ketra::video::d3d
