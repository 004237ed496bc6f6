/*
 * Adds shader materials to a driver and checks the material numbers it returns, the text it logs
 * and the calls that reach the device below it. The main fixture clears remembered library
 * lookups, lets its base build the driver, then notes how many renderers exist, because the next
 * material must get exactly that number. Two derived fixtures change the setup, one by hiding the
 * shader library and one by choosing the Direct3D 8 driver. Most tests add a material, draw with
 * it and compare the recorded call list, then draw with a fixed-function material to see the
 * shaders taken off again. Failure tests expect -1, an exact log and an unchanged renderer count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/video/GPUProgrammingServices.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/d3d/D3D9ShaderRenderers.h"
#include "tests/video/d3d/D3DTestDriver.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;
namespace d3dl = ketra::video::d3d;

namespace
{
// Its first line is a comment, so the version has to be found on the second line for the vs_1_1
// calls expected below.
const c8* const VERTEX_PROGRAM = "; transforms and passes the colour\nvs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v5\n";
const c8* const PIXEL_PROGRAM = "ps.1.4\nmov r0, v0\n";
// Serves as vertex and as pixel program, with main as entry in both. The matrix fills registers 0
// to 3 and uTint follows in register 4, which the register numbers in the variable test depend on.
const c8* const HLSL_PROGRAM = "uniform float4x4 uWorld;\nuniform float4 uTint;\n"
                               "float4 main(float4 p : POSITION) : POSITION { return mul(p, uWorld) * uTint; }\n";

// Counts what the driver tells it and what it was handed.
class CCallback : public IShaderCallback
{
public:
    void OnSetMaterial(const CRenderMaterial& material) override
    {
        ++materials;
        lastType = material.materialType;
    }
    void OnSetConstants(IMaterialRendererServices* services, s32 userData) override
    {
        ++constants;
        lastUserData = userData;
        lastServices = services;
    }
    s32 materials = 0;
    s32 constants = 0;
    // Starts at -1, which no material has as its number, so a callback that was not called cannot
    // pass for one that was.
    s32 lastType = -1;
    s32 lastUserData = 0;
    IMaterialRendererServices* lastServices = nullptr;
};

CRenderMaterial shaderMaterial(s32 type)
{
    CRenderMaterial material;
    material.materialType = type;
    material.layerCount = 1;
    material.lighting = 0;
    return material;
}

// The vertices are all zero because the tests compare calls and state, not pixels.
const SVertexNormal TRIANGLE[3] = {};
const u16 INDICES[3] = {0, 1, 2};

class ShaderRenderers : public D3D9RecordedTest
{
protected:
    void SetUp() override
    {
        // Lookup results are kept between calls, so one left by an earlier test would hide a
        // library that this test removes or provides.
        d3dx::resetLookups();
        D3D9RecordedTest::SetUp();
        callback = core::adopt(new CCallback());
        // Material numbers are indices into the renderer list, so its size now is the number the
        // next successful addition gets. The base setup has to run first, since it makes the
        // driver.
        firstFree = static_cast<s32>(driver->getMaterialRendererCount());
    }
    void TearDown() override
    {
        D3D9RecordedTest::TearDown();
        // Keeps a failed lookup from this test from disabling shaders in the next one.
        d3dx::resetLookups();
    }

    IGPUProgrammingServices* gpu() { return driver->getGPUProgrammingServices(); }

    // Returns the new material number, or -1 on failure. A null or empty program means that this
    // stage has no shader. The default user data of 7 is what the callback is later expected to
    // receive.
    s32 addAssembly(const c8* vertex, const c8* pixel, s32 base = -1, s32 userData = 7)
    {
        return gpu()->addShaderMaterial(vertex, pixel, callback.get(), base, userData);
    }

    // Draws a triangle of vertex type 2 with the material.
    void draw(s32 type, u32 vertexType = EVT_NORMAL)
    {
        driver->setMaterial(shaderMaterial(type));
        driver->drawVertexPrimitiveList(TRIANGLE, 3, INDICES, 1, vertexType, EIT_16BIT, EPT_TRIANGLES);
    }

    // Keeps the recorded order, so comparing the result also checks the sequence of calls, while
    // render state and draw calls are left out.
    std::vector<std::string> shaderCalls() const
    {
        std::vector<std::string> lines;
        // Searching backwards from position 0 with rfind tests for a prefix: a line that merely
        // contains D3DX further on does not match that part.
        for (const std::string& line : recorder().calls())
            if (line.find("Shader") != std::string::npos || line.rfind("D3DX", 0) == 0 ||
                line.rfind("constants.", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    core::ref_ptr<CCallback> callback;
    s32 firstFree = 0;
};

class ShaderRenderersWithoutLibrary : public ShaderRenderers
{
protected:
    // The name has to be set before the first shader is added, because the outcome of the first
    // lookup is remembered.
    void configure() override { recorder().config.missingModules = {"d3dx9_30.dll"}; }
};

class ShaderRenderers8 : public ShaderRenderers
{
protected:
    void configure() override { parameters = d3dParameters(EDT_DIRECT3D8); }
};

TEST_F(ShaderRenderersWithoutLibrary, ShadersAreDisabledOnceAndEachMaterialFails)
{
    // The vertex shader is made first and its failure ends the attempt, so only one INF line
    // follows although a pixel program was given too.
    std::string log = captured([&] { EXPECT_EQ(-1, addAssembly(VERTEX_PROGRAM, PIXEL_PROGRAM)); });
    EXPECT_EQ("ERR: Could not load shader function D3DXAssembleShader from dll, shaders disabled: d3dx9_30.dll\r\n"
              "INF: Could not create vertex shader.\r\n",
              log);
    // The library is not looked for again.
    log = captured([&] { EXPECT_EQ(-1, addAssembly(VERTEX_PROGRAM, nullptr)); });
    EXPECT_EQ("INF: Could not create vertex shader.\r\n", log);

    // The compiler's entry point is missed on its own, once; a compilation
    // without code fails without a further line.
    log = captured([&] {
        EXPECT_EQ(-1, gpu()->addHighLevelShaderMaterial(HLSL_PROGRAM, "main", EVST_VS_2_0, nullptr, nullptr,
                                                        EPST_PS_2_0, callback.get(), -1, 0));
    });
    EXPECT_EQ("ERR: Could not load shader function D3DXCompileShader from dll, shaders disabled: d3dx9_30.dll\r\n",
              log);
    log = captured([&] {
        EXPECT_EQ(-1, gpu()->addHighLevelShaderMaterial(HLSL_PROGRAM, "main", EVST_VS_2_0, nullptr, nullptr,
                                                        EPST_PS_2_0, nullptr, -1, 0));
    });
    EXPECT_EQ("", log);

    // Materials without programs need no library and are made.
    EXPECT_EQ(firstFree, addAssembly(nullptr, ""));
    // One renderer was added in total: the failed attempts above left no entry and used up no
    // number, and null and empty text both counted as no program.
    EXPECT_EQ(static_cast<u32>(firstFree + 1), driver->getMaterialRendererCount());
    EXPECT_TRUE(shaderCalls().empty());
}

// Works without the fixture and selects the back ends itself. Back end and recorder are shared by
// the whole process, so the order of the steps matters and the end of the test has to put both
// back.
TEST(ShaderLibrary, OpenGLBackEndOffersTheAssemblerOnly)
{
    ASSERT_TRUE(d3dl::selectBackEnd("opengl"));
    EXPECT_NE(nullptr, d3dl::loadModule("d3d9.dll"));
    for (const c8* name : {"d3dx9_30.dll", "d3dx8.dll"})
    {
        const d3dl::IModule* module = d3dl::loadModule(name);
        ASSERT_NE(nullptr, module) << name;
        EXPECT_NE(nullptr, module->findProc("D3DXAssembleShader")) << name;
        EXPECT_EQ(nullptr, module->findProc("D3DXCompileShader")) << name;
        EXPECT_EQ(nullptr, module->findProc("D3DXAssembleShaderFromFileA")) << name;
    }
    ASSERT_TRUE(d3dl::selectBackEnd("recording"));
    d3dl::CRecorder::instance().reset();
    const d3dl::IModule* library = d3dl::loadModule("d3dx9_30.dll");
    ASSERT_NE(nullptr, library);
    for (const c8* name :
         {"D3DXAssembleShader", "D3DXAssembleShaderFromFileA", "D3DXCompileShader", "D3DXCompileShaderFromFileA"})
        EXPECT_NE(nullptr, library->findProc(name)) << name;
    // An entry point the recording library does not know gives null rather than a stub.
    EXPECT_EQ(nullptr, library->findProc("D3DXCreateEffect"));
    // The list is consulted at each search: the same library object found this entry point a
    // moment ago and now has to deny it.
    d3dl::CRecorder::instance().config.missingProcs = {"D3DXCompileShader"};
    EXPECT_EQ(nullptr, library->findProc("D3DXCompileShader"));
    // The recorder is a single shared instance, so the missing entry point must not stay behind
    // for later tests.
    d3dl::CRecorder::instance().reset();
    d3dl::selectBackEnd("opengl");
}

TEST_F(ShaderRenderers, AssemblyMaterialSetsItsShadersAndCallsBack)
{
    const s32 type = addAssembly(VERTEX_PROGRAM, PIXEL_PROGRAM, EMT_TRANSPARENT_ALPHA_CHANNEL);
    // The new material type is reported (not -1) and is the new last entry.
    ASSERT_EQ(firstFree, type);
    EXPECT_EQ(static_cast<u32>(firstFree + 1), driver->getMaterialRendererCount());
    // Each program is assembled and turned into a shader before the next one is started, vertex
    // before pixel.
    EXPECT_EQ(shaderCalls(), (std::vector<std::string>{"D3DXAssembleShader(vs_1_1)", "createVertexShader(vs_1_1)",
                                                       "D3DXAssembleShader(ps_1_4)", "createPixelShader(ps_1_4)"}));
    IMaterialRenderer* renderer = driver->getMaterialRenderer(static_cast<u32>(type));
    ASSERT_NE(nullptr, renderer);
    EXPECT_TRUE(renderer->isTransparent()) << "answers as its base material";

    // Drops the calls made while the material was created, so that the list below holds only what
    // drawing causes.
    recorder().clearCalls();
    draw(type);
    draw(type);
    // The names are read while the material is still current; after the switch to EMT_SOLID the
    // device reports null for both.
    const std::string vertexShader = device->vertexShaderName();
    const std::string pixelShader = device->pixelShaderName();
    EXPECT_NE("null", vertexShader);
    EXPECT_NE("null", pixelShader);
    // The shaders are set once, the earlier vertex shader saved.
    EXPECT_EQ(shaderCalls(), (std::vector<std::string>{"getVertexShader()", "setVertexShader(" + vertexShader + ")",
                                                       "setPixelShader(" + pixelShader + ")"}));
    // Only a lower bound is checked here, since the number of times the material is announced is
    // not fixed by this test, unlike the constants, which must be set once per draw.
    EXPECT_GE(callback->materials, 1);
    EXPECT_EQ(type, callback->lastType);
    EXPECT_EQ(2, callback->constants) << "constants are set for every draw";
    EXPECT_EQ(7, callback->lastUserData);
    // The cast gives the driver pointer the interface type that the callback stored, so that the
    // two can be compared.
    EXPECT_EQ(static_cast<IMaterialRendererServices*>(d3d), callback->lastServices);
    // The base renderer's blending came with it.
    EXPECT_EQ(1u, device->renderState(d3dl::RS_ALPHABLENDENABLE));

    // Another material puts the earlier vertex shader (none) back.
    recorder().clearCalls();
    draw(EMT_SOLID);
    EXPECT_EQ(shaderCalls(), (std::vector<std::string>{"setVertexShader(null)", "setPixelShader(null)"}));
    EXPECT_EQ("null", device->vertexShaderName());
    EXPECT_EQ("null", device->pixelShaderName());
    // The count stays at 2 because drawing with a fixed-function material does not ask the
    // callback for constants.
    EXPECT_EQ(2, callback->constants);

    // Two materials get two numbers.
    EXPECT_EQ(firstFree + 1, addAssembly(VERTEX_PROGRAM, nullptr));
}

// An empty vertex program must cause no vertex shader call at all, neither when the material is
// made nor when it is set: the lists hold no assembly for it, no query of the earlier shader and
// no setting to null.
TEST_F(ShaderRenderers, PixelShaderOnlyMaterialLeavesTheVertexShaderAlone)
{
    const s32 type = addAssembly("", PIXEL_PROGRAM);
    ASSERT_EQ(firstFree, type);
    EXPECT_EQ(shaderCalls(), (std::vector<std::string>{"D3DXAssembleShader(ps_1_4)", "createPixelShader(ps_1_4)"}));
    recorder().clearCalls();
    draw(type);
    EXPECT_EQ(shaderCalls(), (std::vector<std::string>{"setPixelShader(" + device->pixelShaderName() + ")"}));
    EXPECT_EQ("null", device->vertexShaderName());
    EXPECT_EQ(1, callback->constants);
    draw(EMT_SOLID);
    EXPECT_EQ("null", device->pixelShaderName());
}

TEST_F(ShaderRenderers, AssemblyFailuresAreLoggedAndLeaveNoMaterial)
{
    struct Case
    {
        const c8* vertex;
        const c8* pixel;
        const c8* failingCall;
        bool noCode;
        std::string log;
        // Number of assembler calls expected: 1 if the vertex stage fails or is absent, 2 if the
        // pixel stage is reached after a vertex shader was made.
        u32 assemblies;
    };
    // The line in the message counts blank lines too: two of them before ps.9.9 put the error at
    // (3). A vertex program that does not assemble gives one WRN line, a pixel program two INF
    // lines.
    const Case cases[] = {
        {"mov oPos, v0\n", PIXEL_PROGRAM, nullptr, false,
         "WRN: Vertex shader compilation failed: (1): error X2000: syntax error : unexpected token 'mov'\r\n", 1},
        {VERTEX_PROGRAM, "\n\nps.9.9\n", nullptr, false,
         "INF: Pixel shader compilation failed:\r\n"
         "INF: (3): error X2000: syntax error : unexpected token 'ps.9.9'\r\n",
         2},
        {VERTEX_PROGRAM, PIXEL_PROGRAM, "createVertexShader", false, "INF: Could not create vertex shader.\r\n", 1},
        {VERTEX_PROGRAM, PIXEL_PROGRAM, "createPixelShader", false, "INF: Could not create pixel shader.\r\n", 2},
        {VERTEX_PROGRAM, PIXEL_PROGRAM, nullptr, true, "INF: Could not create vertex shader.\r\n", 1},
        {nullptr, PIXEL_PROGRAM, nullptr, true, "INF: Could not create pixel shader.\r\n", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        // The assembly count is compared for each case, so calls from the previous case must be
        // gone.
        recorder().clearCalls();
        // Set in every round, not only when true, so that no case inherits the setting from the
        // one before. An assembler that succeeds but delivers no code must end like a failed
        // shader creation.
        recorder().config.libraryGivesNoCode = c.noCode;
        if (c.failingCall)
            recorder().failCall(c.failingCall, d3dl::ERR_OUTOFVIDEOMEMORY);
        // Taken before the attempt and compared after it. The cases that fail in the pixel stage
        // matter most, because a finished vertex shader then has to be released as well.
        const s32 live = recorder().liveObjects();
        const std::string log = captured([&] { EXPECT_EQ(-1, addAssembly(c.vertex, c.pixel)); });
        EXPECT_EQ(c.log, log);
        EXPECT_EQ(c.assemblies, recorder().count("D3DXAssembleShader"));
        EXPECT_EQ(static_cast<u32>(firstFree), driver->getMaterialRendererCount());
        EXPECT_EQ(live, recorder().liveObjects()) << "shaders and buffers are released";
    }
    // No failed material was ever passed to the callback.
    EXPECT_EQ(0, callback->materials);
}

TEST_F(ShaderRenderers, HighLevelTargetsAreCheckedBeforeCompiling)
{
    struct Case
    {
        u32 vertexTarget;
        u32 pixelTarget;
        const c8* log;
    };
    // Each case joins one unusable target with a usable one, so the message shows which of the two
    // was refused.
    const Case cases[] = {
        {4, EPST_PS_2_0, "INF: Invalid HLSL vertex shader compilation target\r\n"},
        {EVST_VS_1_1, 8, "INF: Invalid HLSL pixel shader compilation target\r\n"},
    };
    for (const Case& c : cases)
    {
        const std::string log = captured([&] {
            EXPECT_EQ(-1, gpu()->addHighLevelShaderMaterial(HLSL_PROGRAM, "main", c.vertexTarget, HLSL_PROGRAM,
                                                            "main", c.pixelTarget, nullptr, -1, 0));
        });
        EXPECT_EQ(c.log, log);
    }
    // Both programs would compile, so a count of zero shows that the targets were checked first.
    EXPECT_EQ(0u, recorder().count("D3DXCompileShader"));
    EXPECT_EQ(static_cast<u32>(firstFree), driver->getMaterialRendererCount());
}

TEST_F(ShaderRenderers, HighLevelMaterialCompilesForItsTargetsAndSetsVariablesByName)
{
    recorder().config.compilerWarnings = "warning X3206: implicit truncation of vector type";
    std::string log;
    // The outer lambda lets type be const although its value is assigned inside the captured call.
    const s32 type = [&] {
        s32 made = -1;
        log = captured([&] {
            made = gpu()->addHighLevelShaderMaterial(HLSL_PROGRAM, "main", EVST_VS_2_a, HLSL_PROGRAM, "main",
                                                     EPST_PS_2_b, callback.get(), -1, 3);
        });
        return made;
    }();
    EXPECT_EQ("", log) << "warnings are not logged";
    ASSERT_EQ(firstFree, type);
    // The target names follow from the enum values: EVST_VS_2_a becomes vs_2_a and EPST_PS_2_b
    // becomes ps_2_b.
    EXPECT_EQ(recorder().callsStartingWith("D3DXCompileShader"),
              (std::vector<std::string>{"D3DXCompileShader(main, vs_2_a)", "D3DXCompileShader(main, ps_2_b)"}));

    recorder().clearCalls();
    draw(type);
    EXPECT_EQ(1u, recorder().count("constants.setDefaults(vs)")) << "the vertex table's defaults before each draw";
    EXPECT_EQ(1, callback->constants);
    EXPECT_EQ(3, callback->lastUserData);

    // By name, through the driver's services while the material is current.
    const f32 world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    recorder().clearCalls();
    // Counts are in floats here and in registers of four floats on the device: 16 floats become 4
    // registers from 0, and the 4 floats of uTint become 1 register at 4.
    EXPECT_TRUE(d3d->setVertexShaderConstant("uWorld", world, 16));
    EXPECT_TRUE(d3d->setPixelShaderConstant("uTint", world, 4));
    EXPECT_EQ(recorder().calls(),
              (std::vector<std::string>{"constants.setFloatArray(uWorld, 16)", "setVertexShaderConstantF(0, 4)",
                                        "constants.setFloatArray(uTint, 4)", "setPixelShaderConstantF(4, 1)"}));

    // A name the program does not declare lists what it does.
    log = captured([&] { EXPECT_FALSE(d3d->setVertexShaderConstant("uColour", world, 4)); });
    EXPECT_EQ("WRN: HLSL Variable to set not found: 'uColour'. Available variables are:\r\n"
              "INF:   'uWorld' Registers:[begin:0, count:4]\r\n"
              "INF:   'uTint' Registers:[begin:4, count:1]\r\n",
              log);
    // uTint is declared, so the name is found and the failure comes from the setting itself, which
    // has its own warning and also returns false.
    recorder().failCall("constants.setFloatArray", d3dl::ERR_INVALIDCALL);
    log = captured([&] { EXPECT_FALSE(d3d->setVertexShaderConstant("uTint", world, 4)); });
    EXPECT_EQ("WRN: Error setting float array for HLSL variable\r\n", log);

    // A fixed-function material has no variables.
    draw(EMT_SOLID);
    // The same name was accepted above, so it is the current material, not the name, that decides
    // here.
    log = captured([&] { EXPECT_FALSE(d3d->setVertexShaderConstant("uWorld", world, 16)); });
    EXPECT_EQ("INF: Invalid material to set variable in.\r\n", log);
}

TEST_F(ShaderRenderers, HighLevelCompilationFailuresAreLogged)
{
    struct Case
    {
        const c8* vertexEntry;
        const c8* pixelProgram;
        const c8* failingCall;
        std::string log;
    };
    // HLSL_PROGRAM has no function shade, and the second pixel program has other but no main, so
    // both fail at the entry point. The remaining two compile and then fail in the device call.
    const Case cases[] = {
        {"shade", nullptr, nullptr,
         "INF: HLSL vertex shader compilation failed:\r\nINF: error X3501: 'shade': entrypoint not found\r\n"},
        {"main", "float4 other() : COLOR { return 1; }", nullptr,
         "INF: HLSL pixel shader compilation failed:\r\nINF: error X3501: 'main': entrypoint not found\r\n"},
        {"main", nullptr, "createVertexShader", "INF: Could not create hlsl vertex shader.\r\n"},
        {"main", HLSL_PROGRAM, "createPixelShader", "INF: Could not create hlsl pixel shader.\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        if (c.failingCall)
            recorder().failCall(c.failingCall, d3dl::ERR_OUTOFVIDEOMEMORY);
        // When the pixel stage fails, the vertex shader and its constant table already exist and
        // have to be given back, or this count would rise.
        const s32 live = recorder().liveObjects();
        const std::string log = captured([&] {
            EXPECT_EQ(-1, gpu()->addHighLevelShaderMaterial(HLSL_PROGRAM, c.vertexEntry, EVST_VS_1_1, c.pixelProgram,
                                                            "main", EPST_PS_1_1, callback.get(), -1, 0));
        });
        EXPECT_EQ(c.log, log);
        EXPECT_EQ(static_cast<u32>(firstFree), driver->getMaterialRendererCount());
        EXPECT_EQ(live, recorder().liveObjects()) << "tables, buffers and shaders are released";
    }
}

TEST_F(ShaderRenderers8, ShaderMaterialDrawsVerticesOfItsTypeThroughItsShader)
{
    const s32 type = addAssembly(VERTEX_PROGRAM, PIXEL_PROGRAM);
    ASSERT_EQ(firstFree, type);
    // The declaration describes the 36-byte vertices of type 2.
    EXPECT_EQ(shaderCalls(), (std::vector<std::string>{"D3DXAssembleShader(vs_1_1)",
                                                       "createVertexShader(stride 36, vs_1_1, 0)",
                                                       "D3DXAssembleShader(ps_1_4)", "createPixelShader(ps_1_4)"}));

    recorder().clearCalls();
    draw(type);
    draw(type);
    const std::string vertexShader = device->vertexShaderName();
    const std::string pixelShader = device->pixelShaderName();
    EXPECT_NE("null", vertexShader);
    EXPECT_NE("null", pixelShader);
    // The first draw's format gives way to the shader once the material is
    // set; later draws send the shader in place of the format.
    EXPECT_EQ(recorder().callsStartingWith("setVertexShader"),
              (std::vector<std::string>{"setVertexShader(0x152)", "setVertexShader(" + vertexShader + ")",
                                        "setVertexShader(" + vertexShader + ")"}));
    EXPECT_EQ(2, callback->constants);

    // Another vertex type keeps its format; another material its own.
    recorder().clearCalls();
    // The shader was made for EVT_NORMAL vertices, so this draw sends the format 0x142 instead.
    // The solid material then draws the default type with 0x152, the format seen at the first draw
    // above.
    draw(type, EVT_STANDARD);
    draw(EMT_SOLID);
    EXPECT_EQ(recorder().callsStartingWith("setVertexShader"),
              (std::vector<std::string>{"setVertexShader(0x142)", "setVertexShader(0x152)"}));
    EXPECT_EQ("null", device->pixelShaderName());

    // The high-level forms are not offered on this interface.
    const std::string log = captured([&] {
        // The refusal comes before any compilation and is reported as information, with -1 as the
        // result.
        EXPECT_EQ(-1, gpu()->addHighLevelShaderMaterial(HLSL_PROGRAM, "main", EVST_VS_1_1, nullptr, "main",
                                                        EPST_PS_1_1, nullptr, -1, 0));
    });
    EXPECT_EQ("INF: High level shader materials not available (yet) in this driver, sorry\r\n", log);

    // Released with the driver.
    recorder().clearCalls();
    // Dropping the driver must delete each shader exactly once. The names were saved earlier, as
    // the device no longer has these shaders set.
    driver = nullptr;
    EXPECT_EQ(1u, recorder().count("deleteVertexShader(" + vertexShader + ")"));
    EXPECT_EQ(1u, recorder().count("deletePixelShader(" + pixelShader + ")"));
}

TEST_F(ShaderRenderers8, FailuresAndAMissingAssemblerAreLogged)
{
    std::string log = captured([&] { EXPECT_EQ(-1, addAssembly("m4x4 oPos, v0, c0", nullptr)); });
    EXPECT_EQ("WRN: Vertex shader compilation failed: (1): error X2000: syntax error : unexpected token 'm4x4'\r\n",
              log);
    // The program itself is valid, so the assembler succeeds and the device call is what fails.
    recorder().failCall("createVertexShader", d3dl::ERR_OUTOFVIDEOMEMORY);
    log = captured([&] { EXPECT_EQ(-1, addAssembly(VERTEX_PROGRAM, nullptr)); });
    EXPECT_EQ("INF: Could not create vertex shader.\r\n", log);

    recorder().config.missingModules = {"d3dx8.dll"};
    // The calls above already found the assembler, so hiding the library has no effect until the
    // remembered lookup is cleared.
    d3dx::resetLookups();
    // Without a vertex program the pixel stage is the first to need the assembler, and so it is
    // the one named in the second line.
    log = captured([&] { EXPECT_EQ(-1, addAssembly(nullptr, PIXEL_PROGRAM)); });
    EXPECT_EQ("ERR: Could not load shader function D3DXAssembleShader from dll, shaders disabled: d3dx8.dll\r\n"
              "INF: Could not create pixel shader.\r\n",
              log);
    EXPECT_EQ(static_cast<u32>(firstFree), driver->getMaterialRendererCount());
}

TEST(ShaderDeclaration, EachVertexTypeIsDescribedByteForByte)
{
    for (u32 type : {EVT_STANDARD, EVT_2TCOORDS, EVT_NORMAL, EVT_NORMAL_2TCOORDS, EVT_TANGENTS})
    {
        u32 declaration[8];
        // The stride reader gets a pointer without a length, so it depends on buildDeclaration
        // closing its list within the eight entries.
        CD3D8ShaderRenderer::buildDeclaration(type, declaration);
        EXPECT_EQ(getVertexPitch(type), d3dl::getDeclarationStride(declaration)) << "vertex type " << type;
    }
    // A declaration with an element that cannot be measured gives 0 as a whole, not the size of
    // its valid part, and a null pointer gives 0 as well.
    const u32 broken[3] = {d3dl::VSD_STREAM_0, d3dl::vsdRegister(d3dl::VSDE_POSITION, 9), d3dl::VSD_END};
    EXPECT_EQ(0u, d3dl::getDeclarationStride(broken));
    EXPECT_EQ(0u, d3dl::getDeclarationStride(nullptr));
}
} // namespace
