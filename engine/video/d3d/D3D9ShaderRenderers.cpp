/*
 * Turns shader source text into device shaders when a renderer is constructed, and switches them
 * on and off as materials change. The text goes through D3DX functions, looked up on first use, to
 * a code buffer and from there to a shader object (version 9) or a numeric handle (version 8). A
 * renderer enters the driver's table only if both programs succeeded or were empty. OnSetMaterial
 * then sets the shaders, OnRender lets the callback supply constants and OnUnsetMaterial undoes
 * the setting. The lookup results are global state, shared by the renderers until resetLookups
 * clears them.
 */
#include "engine/video/d3d/D3D9ShaderRenderers.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoTypes.h"
#include "engine/video/d3d/D3D9Driver.h"

namespace ketra::video
{
using namespace d3d;

namespace d3dx
{
namespace
{
// One entry point of a library: found once, or missed once for good.
struct SLoader
{
    const c8* library;
    const c8* procName;
    void* proc = nullptr;
    bool missed = false;
};

// The two D3DXAssembleShader entries differ in library, so each needs its own slot. A new entry
// must also join the list in resetLookups, or its result would outlive a change of back end.
SLoader g_assembleShader{"9", "D3DXAssembleShader"};
SLoader g_assembleShaderFromFile{"9", "D3DXAssembleShaderFromFileA"};
SLoader g_compileShader{"9", "D3DXCompileShader"};
SLoader g_compileShaderFromFile{"9", "D3DXCompileShaderFromFileA"};
SLoader g_assembleShader8{"8", "D3DXAssembleShader"};

core::stringc libraryName(const SLoader& loader)
{
    if (std::strcmp(loader.library, "8") == 0)
        return core::stringc(SHADER_LIBRARY_8);
    // For the tag "9" the pieces join to "d3dx9_30.dll".
    return core::stringc("d3dx9_") + core::stringc(30) + ".dll";
}

// Returns the cached address or resolves it on first use. Null means the function cannot be had,
// whether the module or the function in it is missing, and the wrappers below turn that into OK
// with empty outputs.
void* lookUp(SLoader& loader)
{
    if (loader.proc)
        return loader.proc;
    if (loader.missed)
        return nullptr;
    const core::stringc name = libraryName(loader);
    if (const IModule* module = loadModule(name.c_str()))
        loader.proc = module->findProc(loader.procName);
    if (!loader.proc)
    {
        loader.missed = true;
        logLine(core::stringc("Could not load shader function ") + loader.procName +
                    " from dll, shaders disabled: " + name,
                LOG_ERROR);
    }
    return loader.proc;
}

// Empties the outputs before the lookup, so that a caller finds null and not leftovers when there
// is no function to fill them. Outputs passed as null are skipped.
void clear(IBuffer** code, IBuffer** errors, IConstantTable** constants = nullptr)
{
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (constants)
        *constants = nullptr;
}
} // namespace

// OK does not prove that a shader was assembled: it is also the answer when the function is
// missing, and code is null then. Callers must test code. The other wrappers share this contract.
HResult assembleShader(const c8* text, u32 length, const void* defines, void* include, u32 flags, IBuffer** code,
                       IBuffer** errors)
{
    clear(code, errors);
    auto proc = reinterpret_cast<AssembleShaderProc>(lookUp(g_assembleShader));
    return proc ? proc(text, length, defines, include, flags, code, errors) : OK;
}

HResult compileShader(const c8* text, u32 length, const void* defines, void* include, const c8* entryPoint,
                      const c8* target, u32 flags, IBuffer** code, IBuffer** errors, IConstantTable** constants)
{
    clear(code, errors, constants);
    auto proc = reinterpret_cast<CompileShaderProc>(lookUp(g_compileShader));
    return proc ? proc(text, length, defines, include, entryPoint, target, flags, code, errors, constants) : OK;
}

HResult assembleShaderFromFile(const c8* fileName, const void* defines, void* include, u32 flags, IBuffer** code,
                               IBuffer** errors)
{
    clear(code, errors);
    auto proc = reinterpret_cast<AssembleShaderFromFileProc>(lookUp(g_assembleShaderFromFile));
    return proc ? proc(fileName, defines, include, flags, code, errors) : OK;
}

HResult compileShaderFromFile(const c8* fileName, const void* defines, void* include, const c8* entryPoint,
                              const c8* target, u32 flags, IBuffer** code, IBuffer** errors,
                              IConstantTable** constants)
{
    clear(code, errors, constants);
    auto proc = reinterpret_cast<CompileShaderFromFileProc>(lookUp(g_compileShaderFromFile));
    return proc ? proc(fileName, defines, include, entryPoint, target, flags, code, errors, constants) : OK;
}

HResult assembleShader8(const c8* text, u32 length, const void* defines, void* include, u32 flags, IBuffer** code,
                        IBuffer** errors)
{
    clear(code, errors);
    auto proc = reinterpret_cast<AssembleShaderProc>(lookUp(g_assembleShader8));
    return proc ? proc(text, length, defines, include, flags, code, errors) : OK;
}

// Both fields have to be cleared. With proc alone reset, an earlier miss would stay in force,
// since lookUp returns null on missed before it tries the library.
void resetLookups()
{
    for (SLoader* loader :
         {&g_assembleShader, &g_assembleShaderFromFile, &g_compileShader, &g_compileShaderFromFile, &g_assembleShader8})
    {
        loader->proc = nullptr;
        loader->missed = false;
    }
}
} // namespace d3dx

namespace
{
// Callers pick a target by its index, so the order is part of the interface: vertex target 1 is
// "vs_2_0" and pixel target 4 is "ps_2_0". Inserting in the middle would change what existing
// numbers mean.
const c8* const VERTEX_TARGETS[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
const c8* const PIXEL_TARGETS[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};

// Null and the empty string both mean that no shader is wanted for that stage, which the callers
// count as success.
bool hasText(const c8* program) { return program && *program; }

u32 textLength(const c8* program) { return static_cast<u32>(std::strlen(program)); }

core::stringc bufferText(IBuffer* buffer)
{
    const auto* text = static_cast<const c8*>(buffer->getBufferPointer());
    const u32 size = buffer->getBufferSize();
    // The buffer size bounds the search, so text without a terminator is not read past its end,
    // and a terminator inside the buffer ends the string there. Six bytes holding "abc" and three
    // zeros give a string of 3 characters.
    return core::stringc(text, static_cast<u32>(strnlen(text, size)));
}

using AssembleProc = HResult (*)(const c8*, u32, const void*, void*, u32, IBuffer**, IBuffer**);

// Assembles a shader program: its code, or null with the failure logged as
// the drivers word it (the assembler's messages included).
core::com_ptr<IBuffer> assembleProgram(AssembleProc assemble, const c8* program, bool vertex)
{
    core::com_ptr<IBuffer> code;
    core::com_ptr<IBuffer> errors;
    // The result code is not consulted; the outcome is read from the two buffers. No messages and
    // no code is a failure too, which covers a missing library, since the wrapper reports OK for
    // it.
    assemble(program, textLength(program), nullptr, nullptr, 0, code.put(), errors.put());
    // A message buffer rejects the program even if code came back beside it. The high-level path
    // differs: there the result code decides and warnings are let through.
    if (errors)
    {
        if (vertex)
            logLine(core::stringc("Vertex shader compilation failed: ") + bufferText(errors.get()), LOG_WARNING);
        else
        {
            logLine("Pixel shader compilation failed:", LOG_INFO);
            logLine(bufferText(errors.get()), LOG_INFO);
        }
        return nullptr;
    }
    if (!code)
        logLine(vertex ? "Could not create vertex shader." : "Could not create pixel shader.", LOG_INFO);
    return code;
}

} // namespace

// Assembly shaders.

CD3D9AssemblyShaderRenderer::CD3D9AssemblyShaderRenderer(IDevice* device, CD3D9Driver* driver,
                                                         IShaderCallback* callback, IMaterialRenderer* baseRenderer,
                                                         s32 userData)
    : CD3D9FixedFunctionRenderer(device, driver), m_callback(callback), m_baseRenderer(baseRenderer),
      m_userData(userData)
{
}

// Stores the fields through the other constructor, then makes the shaders. A failing vertex
// program skips the pixel program, and either failure leaves m_materialType at -1 and the renderer
// outside the table. Two empty programs still count as success.
CD3D9AssemblyShaderRenderer::CD3D9AssemblyShaderRenderer(IDevice* device, CD3D9Driver* driver,
                                                         const c8* vertexProgram, const c8* pixelProgram,
                                                         IShaderCallback* callback, IMaterialRenderer* baseRenderer,
                                                         s32 userData)
    : CD3D9AssemblyShaderRenderer(device, driver, callback, baseRenderer, userData)
{
    if (createVertexShader(vertexProgram) && createPixelShader(pixelProgram))
        enterInTable();
}

CD3D9AssemblyShaderRenderer::~CD3D9AssemblyShaderRenderer() = default;

void CD3D9AssemblyShaderRenderer::enterInTable() { m_materialType = m_driver->setMaterialRenderer(-1, this, nullptr); }

// True also when there is nothing to make, so a renderer may have a pixel shader alone. The other
// methods test m_vertexShader for null before they touch the vertex stage.
bool CD3D9AssemblyShaderRenderer::createVertexShader(const c8* program)
{
    if (!hasText(program))
        return true;
    const auto code = assembleProgram(d3dx::assembleShader, program, true);
    if (!code)
        return false;
    const HResult result =
        m_device->createVertexShader(static_cast<const u32*>(code->getBufferPointer()), m_vertexShader.put());
    if (failed(result))
    {
        m_vertexShader = nullptr;
        logLine("Could not create vertex shader.", LOG_INFO);
        return false;
    }
    return true;
}

bool CD3D9AssemblyShaderRenderer::createPixelShader(const c8* program)
{
    if (!hasText(program))
        return true;
    const auto code = assembleProgram(d3dx::assembleShader, program, false);
    if (!code)
        return false;
    const HResult result =
        m_device->createPixelShader(static_cast<const u32*>(code->getBufferPointer()), m_pixelShader.put());
    if (failed(result))
    {
        m_pixelShader = nullptr;
        logLine("Could not create pixel shader.", LOG_INFO);
        return false;
    }
    return true;
}

// Shaders and base states are set only when the material type changes or a reset is asked for, so
// consecutive materials of one type keep them. The callback and the basic states run in either
// case, because two materials of one type can still differ in their other fields.
void CD3D9AssemblyShaderRenderer::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                                                bool resetAllRenderStates, IMaterialRendererServices* services)
{
    if (material.materialType != lastMaterial.materialType || resetAllRenderStates)
    {
        if (m_vertexShader)
        {
            // The shader set before this one comes back when the material
            // is unset.
            m_device->getVertexShaderObject(m_previousVertexShader.put());
            if (failed(m_device->setVertexShaderObject(m_vertexShader.get())))
                logLine("Could not set vertex shader.", LOG_INFO);
        }
        if (m_pixelShader && failed(m_device->setPixelShaderObject(m_pixelShader.get())))
            logLine("Could not set pixel shader.", LOG_INFO);
        // The material stands in for the last one as well, so a base renderer that compares types
        // sees no change; the true flag is what asks it to set its states in full.
        if (m_baseRenderer)
            m_baseRenderer->OnSetMaterial(material, material, true, services);
    }
    if (m_callback)
        m_callback->OnSetMaterial(material);
    services->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
}

// The vertex stage gets back the shader saved by OnSetMaterial, while the pixel stage is left with
// none. The saved reference is then dropped so that it does not keep that shader alive.
void CD3D9AssemblyShaderRenderer::OnUnsetMaterial()
{
    if (m_vertexShader)
    {
        m_device->setVertexShaderObject(m_previousVertexShader.get());
        m_previousVertexShader = nullptr;
    }
    if (m_pixelShader)
        m_device->setPixelShaderObject(nullptr);
    if (m_baseRenderer)
        m_baseRenderer->OnUnsetMaterial();
}

// Constants are requested only when a shader exists to receive them. The answer is true either
// way, so a missing callback does not stop the draw.
bool CD3D9AssemblyShaderRenderer::OnRender(IMaterialRendererServices* services, u32)
{
    if (m_callback && (m_vertexShader || m_pixelShader))
        m_callback->OnSetConstants(services, m_userData);
    return true;
}

bool CD3D9AssemblyShaderRenderer::isTransparent() const
{
    return m_baseRenderer ? m_baseRenderer->isTransparent() : false;
}

// High-level shaders.

CD3D9HighLevelShaderRenderer::CD3D9HighLevelShaderRenderer(IDevice* device, CD3D9Driver* driver,
                                                           const c8* vertexProgram, const c8* vertexEntryPoint,
                                                           u32 vertexTarget, const c8* pixelProgram,
                                                           const c8* pixelEntryPoint, u32 pixelTarget,
                                                           IShaderCallback* callback, IMaterialRenderer* baseRenderer,
                                                           s32 userData)
    : CD3D9AssemblyShaderRenderer(device, driver, callback, baseRenderer, userData)
{
    // The target is checked before the program text, so a number out of range rejects the material
    // even when its program is empty. The vertex table has 4 entries: 3 selects "vs_3_0" and 4 is
    // refused.
    if (vertexTarget >= sizeof(VERTEX_TARGETS) / sizeof(VERTEX_TARGETS[0]))
    {
        logLine("Invalid HLSL vertex shader compilation target", LOG_INFO);
        return;
    }
    // A pixel target outside the table would be read past its end.
    if (pixelTarget >= sizeof(PIXEL_TARGETS) / sizeof(PIXEL_TARGETS[0]))
    {
        logLine("Invalid HLSL pixel shader compilation target", LOG_INFO);
        return;
    }
    if (compile(true, vertexProgram, vertexEntryPoint, VERTEX_TARGETS[vertexTarget]) &&
        compile(false, pixelProgram, pixelEntryPoint, PIXEL_TARGETS[pixelTarget]))
        enterInTable();
}

CD3D9HighLevelShaderRenderer::~CD3D9HighLevelShaderRenderer() = default;

// Serves both stages, the flag choosing the constant table, the log wording and the device call.
// An empty program succeeds and leaves its shader and table null.
bool CD3D9HighLevelShaderRenderer::compile(bool vertex, const c8* program, const c8* entryPoint, const c8* target)
{
    if (!hasText(program))
        return true;
    core::com_ptr<IBuffer> code;
    core::com_ptr<IBuffer> errors;
    core::com_ptr<IConstantTable>& constants = vertex ? m_vertexConstants : m_pixelConstants;
    const HResult result = d3dx::compileShader(program, textLength(program), nullptr, nullptr, entryPoint, target, 0,
                                               code.put(), errors.put(), constants.put());
    if (failed(result))
    {
        logLine(vertex ? "HLSL vertex shader compilation failed:" : "HLSL pixel shader compilation failed:",
                LOG_INFO);
        if (errors)
            logLine(bufferText(errors.get()), LOG_INFO);
        constants = nullptr;
        return false;
    }
    // Warnings are not read.
    errors = nullptr;
    // Reached with an OK result when the compiler function is missing; lookUp logged the reason at
    // the first miss.
    if (!code)
        return false;
    const u32* tokens = static_cast<const u32*>(code->getBufferPointer());
    const HResult created = vertex ? m_device->createVertexShader(tokens, m_vertexShader.put())
                                   : m_device->createPixelShader(tokens, m_pixelShader.put());
    if (failed(created))
    {
        logLine(vertex ? "Could not create hlsl vertex shader." : "Could not create hlsl pixel shader.", LOG_INFO);
        return false;
    }
    return true;
}

// The defaults must be written before the callback runs, or they would overwrite the values it has
// just set.
bool CD3D9HighLevelShaderRenderer::OnRender(IMaterialRendererServices* services, u32 vertexType)
{
    if (m_vertexConstants)
        m_vertexConstants->setDefaults(m_device);
    return CD3D9AssemblyShaderRenderer::OnRender(services, vertexType);
}

// False means that the stage has no table, the device refused the values or the name is unknown.
// In the last case the names and registers that do exist are logged.
bool CD3D9HighLevelShaderRenderer::setVariable(bool vertexShader, const c8* name, const f32* floats, s32 count)
{
    IConstantTable* table = vertexShader ? m_vertexConstants.get() : m_pixelConstants.get();
    if (!table)
        return false;
    const c8* variable = name ? name : "";
    if (ConstantHandle constant = table->getConstantByName(nullptr, variable))
    {
        // A negative count becomes 0; converted directly to unsigned, -1 would be 4294967295.
        if (failed(table->setFloatArray(m_device, constant, floats, count > 0 ? static_cast<u32>(count) : 0)))
        {
            logLine("Error setting float array for HLSL variable", LOG_WARNING);
            return false;
        }
        return true;
    }

    logLine(core::stringc("HLSL Variable to set not found: '") + variable + "'. Available variables are:",
            LOG_WARNING);
    SConstantTableDesc description;
    if (failed(table->getDesc(&description)))
        return false;
    for (u32 i = 0; i < description.constants; ++i)
    {
        SConstantDesc constant;
        u32 found = 1;
        if (failed(table->getConstantDesc(table->getConstant(nullptr, i), &constant, &found)) || found == 0)
            continue;
        core::stringc line("  '");
        line += constant.name ? constant.name : "";
        line += "' Registers:[begin:";
        line += constant.registerIndex;
        line += ", count:";
        line += constant.registerCount;
        line += "]";
        logLine(line, LOG_INFO);
    }
    return false;
}

// Version 8.

void CD3D8ShaderRenderer::buildDeclaration(u32 vertexType, u32 (&declaration)[8])
{
    // Entries follow the fields' order in memory, because a version 8 declaration gives no
    // offsets: an element begins where the one before it ends. Position, colour and first texture
    // coordinates take 12 + 4 + 8 = 24 bytes, and the normal of a type 2 vertex adds 12, making
    // 36.
    u32 n = 0;
    declaration[n++] = VSD_STREAM_0;
    declaration[n++] = vsdRegister(VSDE_POSITION, DECLTYPE_FLOAT3);
    declaration[n++] = vsdRegister(VSDE_DIFFUSE, DECLTYPE_D3DCOLOR);
    declaration[n++] = vsdRegister(VSDE_TEXCOORD0, DECLTYPE_FLOAT2);
    switch (vertexType)
    {
    case EVT_2TCOORDS:
        declaration[n++] = vsdRegister(VSDE_TEXCOORD1, DECLTYPE_FLOAT2);
        break;
    case EVT_NORMAL:
        declaration[n++] = vsdRegister(VSDE_NORMAL, DECLTYPE_FLOAT3);
        break;
    case EVT_NORMAL_2TCOORDS:
        declaration[n++] = vsdRegister(VSDE_NORMAL, DECLTYPE_FLOAT3);
        declaration[n++] = vsdRegister(VSDE_TEXCOORD1, DECLTYPE_FLOAT2);
        break;
    case EVT_TANGENTS:
        // The longest case: 4 common entries and these 3 make 7, which leaves one of the 8 places
        // for the end mark.
        declaration[n++] = vsdRegister(VSDE_NORMAL, DECLTYPE_FLOAT3);
        declaration[n++] = vsdRegister(VSDE_TANGENT, DECLTYPE_FLOAT3);
        declaration[n++] = vsdRegister(VSDE_BINORMAL, DECLTYPE_FLOAT3);
        break;
    default:
        break;
    }
    // The device needs an end mark to stop at. A type 2 declaration has 5 entries and gets 3
    // marks; a type without extra fields has 4 and gets 4.
    while (n < 8)
        declaration[n++] = VSD_END;
}

// If the pixel program fails after the vertex program succeeded, the renderer stays out of the
// table but keeps the vertex handle, which the destructor deletes.
CD3D8ShaderRenderer::CD3D8ShaderRenderer(IDevice* device, CD3D9Driver* driver, const c8* vertexProgram,
                                         const c8* pixelProgram, IShaderCallback* callback,
                                         IMaterialRenderer* baseRenderer, s32 userData)
    : CD3D9FixedFunctionRenderer(device, driver), m_callback(callback), m_baseRenderer(baseRenderer),
      m_userData(userData)
{
    if (createVertexShader(vertexProgram) && createPixelShader(pixelProgram))
        m_materialType = m_driver->setMaterialRenderer(-1, this, nullptr);
}

// Handles are plain numbers that nothing releases automatically, so they are deleted here. The
// driver is given 0 in place of the handle first, so that it does not go on drawing with a deleted
// one.
CD3D8ShaderRenderer::~CD3D8ShaderRenderer()
{
    if (m_vertexShader)
    {
        m_driver->setShaderVertexHandle(0, 0, -1, m_vertexShader);
        m_device->deleteVertexShaderHandle(m_vertexShader);
    }
    if (m_pixelShader)
        m_device->deletePixelShaderHandle(m_pixelShader);
}

bool CD3D8ShaderRenderer::createVertexShader(const c8* program)
{
    if (!hasText(program))
        return true;
    const auto code = assembleProgram(d3dx::assembleShader8, program, true);
    if (!code)
        return false;
    // The declaration describes the vertices the driver draws (type 2),
    // byte for byte.
    u32 declaration[8];
    buildDeclaration(EVT_NORMAL, declaration);
    const HResult result = m_device->createVertexShaderHandle(
        declaration, static_cast<const u32*>(code->getBufferPointer()), &m_vertexShader, 0);
    if (failed(result))
    {
        // In this class 0 stands for no shader, and the destructor and the set, unset and render
        // steps skip the stage on it.
        m_vertexShader = 0;
        logLine("Could not create vertex shader.", LOG_INFO);
        return false;
    }
    return true;
}

bool CD3D8ShaderRenderer::createPixelShader(const c8* program)
{
    if (!hasText(program))
        return true;
    const auto code = assembleProgram(d3dx::assembleShader8, program, false);
    if (!code)
        return false;
    const HResult result =
        m_device->createPixelShaderHandle(static_cast<const u32*>(code->getBufferPointer()), &m_pixelShader);
    if (failed(result))
    {
        m_pixelShader = 0;
        logLine("Could not create pixel shader.", LOG_INFO);
        return false;
    }
    return true;
}

void CD3D8ShaderRenderer::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                                        bool resetAllRenderStates, IMaterialRendererServices* services)
{
    if (material.materialType != lastMaterial.materialType || resetAllRenderStates)
    {
        if (m_vertexShader)
        {
            // The driver sends a vertex format before every draw: vertices
            // of type 2 go through this shader instead, and other types keep
            // their format (the shader cannot read them).
            m_driver->setShaderVertexHandle(m_vertexShader, EVT_NORMAL, material.materialType);
            // When the driver's last vertex type was already type 2, the shader goes to the device
            // at once; otherwise registering it with the driver is all that happens here.
            if (m_driver->getLastVertexType() == static_cast<s32>(EVT_NORMAL) &&
                failed(m_device->setVertexShader(m_vertexShader)))
                logLine("Could not set vertex shader.", LOG_INFO);
        }
        if (m_pixelShader && failed(m_device->setPixelShaderHandle(m_pixelShader)))
            logLine("Could not set pixel shader.", LOG_INFO);
        if (m_baseRenderer)
            m_baseRenderer->OnSetMaterial(material, material, true, services);
    }
    if (m_callback)
        m_callback->OnSetMaterial(material);
    services->setBasicRenderStates(material, lastMaterial, resetAllRenderStates);
}

// Unlike the version 9 renderer, this one has saved no earlier vertex shader: it withdraws its
// handle from the driver instead, and sets pixel handle 0, meaning none.
void CD3D8ShaderRenderer::OnUnsetMaterial()
{
    if (m_vertexShader)
        m_driver->setShaderVertexHandle(0, 0, -1, m_vertexShader);
    if (m_pixelShader)
        m_device->setPixelShaderHandle(0);
    if (m_baseRenderer)
        m_baseRenderer->OnUnsetMaterial();
}

bool CD3D8ShaderRenderer::OnRender(IMaterialRendererServices* services, u32)
{
    if (m_callback && (m_vertexShader || m_pixelShader))
        m_callback->OnSetConstants(services, m_userData);
    return true;
}

bool CD3D8ShaderRenderer::isTransparent() const
{
    return m_baseRenderer ? m_baseRenderer->isTransparent() : false;
}
} // namespace ketra::video
