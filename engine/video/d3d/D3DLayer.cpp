/*
 * Turns Direct3D values into sizes and printable names, and leads from a module name to a new
 * run-time object. A caller passes a name to loadModule, asks the module for an entry point with
 * findProc, and calls the result to get its IRuntime. Those steps go through getBackEnd to the one
 * shared registry, so the back end in use at the time of each call decides what is found and made.
 * Choosing a back end therefore belongs before loading modules.
 */
#include <cstring>
#include <vector>

#include "engine/video/d3d/D3DInterfaces.h"
#include "engine/video/d3d/D3DOpenGLBackEnd.h"

namespace ketra::video::d3d
{
// Copies the bit pattern instead of converting the number, so 1.0f gives 0x3F800000 and not 1.
// memcpy does this without breaking the aliasing rules that a pointer cast would.
u32 floatBits(f32 value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

f32 bitsFloat(u32 bits)
{
    f32 value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Gives bytes per pixel for the colour formats listed. Depth, index and floating-point formats
// give 0, so check for 0 before using the result as a size.
u32 getFormatBytes(EFormat format)
{
    switch (format)
    {
    case FMT_R8G8B8:
        return 3;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A8B8G8R8:
        return 4;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

const c8* getFormatName(u32 format)
{
    // Indexed by the format's numeric value, so the order of the names must follow the enum.
    static const c8* const names[] = {"UNKNOWN",       "R8G8B8",  "A8R8G8B8", "X8R8G8B8", "R5G6B5",  "X1R5G5B5",
                                      "A1R5G5B5",      "A4R4G4B4", "A8B8G8R8", "R16F",     "G16R16F", "A16B16G16R16F",
                                      "R32F",          "G32R32F", "A32B32G32R32F", "D16",  "D15S1",   "D24X8",
                                      "D24S8",         "D24X4S4", "D32",      "INDEX16",  "INDEX32"};
    if (format < sizeof(names) / sizeof(names[0]))
        return names[format];
    // Tested after the table because its value lies outside the table's range.
    if (format == FMT_ATOC)
        return "ATOC";
    return "?";
}

const c8* getTransformName(u32 state)
{
    switch (state)
    {
    case TS_VIEW:
        return "VIEW";
    case TS_PROJECTION:
        return "PROJECTION";
    case TS_WORLD:
        return "WORLD";
    case TS_TEXTURE0:
        return "TEXTURE0";
    case TS_TEXTURE1:
        return "TEXTURE1";
    case TS_TEXTURE2:
        return "TEXTURE2";
    case TS_TEXTURE3:
        return "TEXTURE3";
    default:
        return "?";
    }
}

const c8* getRenderStateName(u32 state)
{
    // The size is fixed at RS_COUNT: a surplus name fails to compile, but a missing one leaves a
    // null pointer at the end.
    static const c8* const names[RS_COUNT] = {
        "ZENABLE",          "FILLMODE",           "SHADEMODE",          "ZWRITEENABLE",
        "ALPHATESTENABLE",  "SRCBLEND",           "DESTBLEND",          "CULLMODE",
        "ZFUNC",            "ALPHAREF",           "ALPHAFUNC",          "ALPHABLENDENABLE",
        "FOGENABLE",        "SPECULARENABLE",     "FOGCOLOR",           "FOGTABLEMODE",
        "FOGSTART",         "FOGEND",             "FOGDENSITY",         "RANGEFOGENABLE",
        "STENCILENABLE",    "STENCILFAIL",        "STENCILZFAIL",       "STENCILPASS",
        "STENCILFUNC",      "STENCILREF",         "STENCILMASK",        "STENCILWRITEMASK",
        "CLIPPLANEENABLE",  "POINTSIZE",          "POINTSIZE_MIN",      "POINTSPRITEENABLE",
        "POINTSCALEENABLE", "POINTSCALE_A",       "POINTSCALE_B",       "POINTSCALE_C",
        "MULTISAMPLEANTIALIAS", "COLORWRITEENABLE", "LIGHTING",         "AMBIENT",
        "FOGVERTEXMODE",    "COLORVERTEX",        "NORMALIZENORMALS",   "DIFFUSEMATERIALSOURCE",
        "SPECULARMATERIALSOURCE", "AMBIENTMATERIALSOURCE", "EMISSIVEMATERIALSOURCE", "SCISSORTESTENABLE",
        "ANTIALIASEDLINEENABLE", "ADAPTIVETESS_Y"};
    return state < RS_COUNT ? names[state] : "?";
}

const c8* getStageStateName(u32 state)
{
    static const c8* const names[TSS_COUNT] = {"COLOROP",  "COLORARG1",     "COLORARG2",
                                               "ALPHAOP",  "ALPHAARG1",     "ALPHAARG2",
                                               "TEXCOORDINDEX", "TEXTURETRANSFORMFLAGS",
                                               "ADDRESSU", "ADDRESSV", "MAGFILTER", "MINFILTER", "MIPFILTER",
                                               "MIPMAPLODBIAS", "MAXANISOTROPY"};
    return state < TSS_COUNT ? names[state] : "?";
}

const c8* getSamplerStateName(u32 state)
{
    static const c8* const names[SAMP_COUNT] = {"ADDRESSU",  "ADDRESSV",      "MAGFILTER",    "MINFILTER",
                                                "MIPFILTER", "MIPMAPLODBIAS", "MAXANISOTROPY"};
    return state < SAMP_COUNT ? names[state] : "?";
}

// Must match the text in moduleTable, since loadModule compares whole names.
const c8* const SHADER_LIBRARY_9 = "d3dx9_30.dll";
const c8* const SHADER_LIBRARY_8 = "d3dx8.dll";

u32 getDeclTypeBytes(u32 type)
{
    switch (type)
    {
    case DECLTYPE_FLOAT1:
    case DECLTYPE_D3DCOLOR:
        return 4;
    case DECLTYPE_FLOAT2:
        return 8;
    case DECLTYPE_FLOAT3:
        return 12;
    case DECLTYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

// Adds up the element sizes of a version 8 declaration up to VSD_END. FLOAT3, D3DCOLOR and FLOAT2
// give 12 + 4 + 8 = 24. A null declaration, an unknown element type or any other token gives 0,
// never a partial sum.
u32 getDeclarationStride(const u32* declaration)
{
    if (!declaration)
        return 0;
    u32 stride = 0;
    // A declaration is short; one without its end is broken.
    for (u32 i = 0; i < 64; ++i)
    {
        const u32 token = declaration[i];
        if (token == VSD_END)
            return stride;
        if ((token & 0xF0000000u) == 0x20000000u)
        {
            // Bits 16 to 19 hold the element type; the token 0x20030005 yields type 3.
            const u32 bytes = getDeclTypeBytes((token >> 16) & 0xF);
            if (bytes == 0)
                return 0;
            stride += bytes;
        }
        else if (token != VSD_STREAM_0)
            return 0;
    }
    return 0;
}

namespace
{
// The pointers are not owned; each back end must outlive its use here.
struct SRegistry
{
    std::vector<IBackEnd*> backEnds;
    IBackEnd* current = nullptr;
};

// Filled on first use, so callers need no set-up call and don't depend on the order of static
// initialisation. The OpenGL back end goes in first and becomes the default.
SRegistry& registry()
{
    static SRegistry instance;
    if (instance.backEnds.empty())
    {
        instance.backEnds.push_back(getOpenGLBackEnd());
        instance.current = instance.backEnds.front();
    }
    return instance;
}

// The modules the drivers load by name, with the entry points they look up.
struct SModuleEntry
{
    const c8* name;
    const c8* proc;
    u32 version;
};

// Version 0 marks a library module: its entry points come from the back
// end's library.
const SModuleEntry moduleTable[] = {
    {"d3d9.dll", "Direct3DCreate9", 9},
    {"d3d8.dll", "Direct3DCreate8", 8},
    {"d3dx9_30.dll", nullptr, 0},
    {"d3dx8.dll", nullptr, 0},
};
constexpr u32 MODULE_COUNT = sizeof(moduleTable) / sizeof(moduleTable[0]);

// The version is a template argument because CreateRuntimeProc passes only the SDK version. The
// back end is looked up when the entry point is called, so a pointer obtained earlier follows a
// later selectBackEnd.
template <u32 Version>
IRuntime* createRuntime(u32 sdkVersion)
{
    IBackEnd* backEnd = getBackEnd();
    return backEnd ? backEnd->createRuntime(Version, sdkVersion) : nullptr;
}

class CModule : public IModule
{
public:
    explicit CModule(const SModuleEntry& entry) : m_entry(entry) {}

    void* findProc(const c8* name) const override
    {
        IBackEnd* backEnd = getBackEnd();
        if (!name || !backEnd || !backEnd->hasProc(m_entry.name, name))
            return nullptr;
        // Must come before the strcmp below, as library rows have a null proc.
        if (m_entry.version == 0)
            return backEnd->findLibraryProc(m_entry.name, name);
        if (std::strcmp(name, m_entry.proc) != 0)
            return nullptr;
        // The typed variable picks the template instance and checks its signature before the type
        // is lost; callers must cast back to CreateRuntimeProc.
        CreateRuntimeProc proc = m_entry.version == 9 ? &createRuntime<9> : &createRuntime<8>;
        return reinterpret_cast<void*>(proc);
    }

private:
    const SModuleEntry& m_entry;
};
} // namespace

const IModule* loadModule(const c8* name)
{
    // One module per table row, in the same order, because the loop below uses one index for both.
    // A new row needs an initialiser here too.
    static const CModule modules[MODULE_COUNT] = {CModule(moduleTable[0]), CModule(moduleTable[1]),
                                                  CModule(moduleTable[2]), CModule(moduleTable[3])};
    IBackEnd* backEnd = getBackEnd();
    if (!name || !backEnd || !backEnd->hasModule(name))
        return nullptr;
    for (u32 i = 0; i < MODULE_COUNT; ++i)
        if (std::strcmp(moduleTable[i].name, name) == 0)
            return &modules[i];
    return nullptr;
}

// An unknown or null name leaves the current back end in place. A back end other than the default
// must first be added with registerBackEnd.
bool selectBackEnd(const c8* name)
{
    SRegistry& known = registry();
    for (IBackEnd* backEnd : known.backEnds)
        if (name && std::strcmp(backEnd->getName(), name) == 0)
        {
            known.current = backEnd;
            return true;
        }
    return false;
}

IBackEnd* getBackEnd() { return registry().current; }

// Adds without selecting. Repeats are recognised by pointer, not by name; of two back ends sharing
// a name, selectBackEnd finds the one registered first.
void registerBackEnd(IBackEnd* backEnd)
{
    SRegistry& known = registry();
    for (IBackEnd* present : known.backEnds)
        if (present == backEnd)
            return;
    known.backEnds.push_back(backEnd);
}
} // namespace ketra::video::d3d
