/*
 * Checks how OpenGL errors reach the log, and that the render states of materials cause none. The
 * tests capture standard output around some calls and search the text for the error messages. In
 * debug builds they cover calls wrapped in KETRA_GL as well as bare calls that the driver reports
 * itself. The material test runs in every build and draws once with each of a list of materials.
 * OpenGL's error flag outlives a call, so the tests that fail on purpose read it before they go
 * on.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/video/opengl/GLCheck.h"
#include "engine/video/opengl/GLCommon.h"
#include "tests/video/opengl/GLTestWindow.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;

namespace
{
using GLCheckTest = GLDriverTest;
} // namespace

// The checks log only in debug builds.
#ifndef NDEBUG
namespace
{
// Takes a plain function pointer, so the lambdas passed in cannot capture anything. They must not
// capture standard output themselves, since googletest allows only one such capture at a time.
std::string logOf(void (*calls)())
{
    testing::internal::CaptureStdout();
    calls();
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST_F(GLCheckTest, AFailedCallIsLoggedWithItsErrorTextAndPlace)
{
    const std::string log = logOf([] { KETRA_GL(glEnable(0x7FFF)); });
    // The expected text stops at the colon before the line number, so that moving code in this
    // file does not break the test.
    EXPECT_NE(log.find("OpenGL error GL_INVALID_ENUM (0x0500) after glEnable(0x7FFF) at GLCheckTest.cpp:"),
              std::string::npos)
        << log;
    // The flag was read: nothing is left for the next reader.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(logOf([] { KETRA_GL(glEnable(GL_BLEND)); }), "");
}

// A failing call made without the check is logged by the driver's own
// report, as it is made; one whose error the caller expects and reads is not.
TEST_F(GLCheckTest, TheDriverReportsEveryFailedCallUnlessItsErrorIsExpected)
{
    // An assertion and not an expectation: without debug output the first case below could not log
    // anything.
    ASSERT_TRUE(enableGLDebugOutput()) << "the test display's OpenGL offers no debug output";
    struct SCase
    {
        const char* what;
        void (*calls)();
        bool logged;
    };
    const SCase cases[] = {
        {"bare failing call", [] { glEnable(0x7FFF); }, true},
        {"expected error",
         [] {
             // Needs a name: an unnamed temporary would be gone before glEnable runs, while this
             // one lasts to the end of the lambda.
             const CGLExpectedErrors expected;
             glEnable(0x7FFF);
         },
         false},
        {"working call", [] { glEnable(GL_BLEND); }, false},
    };
    for (const SCase& c : cases)
    {
        const std::string log = logOf(c.calls);
        // The bare calls leave their error flag set. It is read until none is left, so that one
        // case cannot disturb the next.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // Compares two truth values, so a message that should not be there fails the test just
        // like a missing one.
        EXPECT_EQ(log.find("OpenGL error reported by the driver: ") != std::string::npos, c.logged)
            << c.what << ": " << log;
        if (c.logged)
            EXPECT_NE(log.find("GL_INVALID_ENUM"), std::string::npos) << log;
    }
}
#endif

// Every state the materials can ask for is set without an error from the
// library (each call of the render-state steps is checked in debug builds).
TEST_F(GLCheckTest, EveryMaterialStateIsSetWithoutAnError)
{
    scene::SImageTexture* image = makeTexture();
    struct SCase
    {
        const char* what;
        void (*change)(CRenderMaterial&);
    };
    // Each row changes only what it names; the rest comes from the sprite material.
    const SCase cases[] = {
        {"plain", [](CRenderMaterial&) {}},
        {"wireframe", [](CRenderMaterial& m) { m.wireframe = 1; }},
        {"point cloud", [](CRenderMaterial& m) { m.pointCloud = 1; }},
        {"flat, lit, fogged", [](CRenderMaterial& m) { m.gouraudShading = 0, m.lighting = 1, m.fogEnable = 1; }},
        {"no depth test", [](CRenderMaterial& m) { m.zBuffer = 0; }},
        {"every depth test", [](CRenderMaterial& m) { m.zBuffer = 7; }},
        {"unknown depth test", [](CRenderMaterial& m) { m.zBuffer = 9; }},
        {"no culling, normalized", [](CRenderMaterial& m) { m.backfaceCulling = 0, m.normalizeNormals = 1; }},
        {"shiny specular", [](CRenderMaterial& m) { m.shininess = 20.0f, m.colorMaterial = ECM_NONE; }},
        {"colour follows ambient", [](CRenderMaterial& m) { m.colorMaterial = ECM_DIFFUSE_AND_AMBIENT; }},
        {"colour follows specular", [](CRenderMaterial& m) { m.colorMaterial = ECM_SPECULAR; }},
        {"thick, masked", [](CRenderMaterial& m) { m.thickness = 3.0f, m.colorMask = ECP_RED; }},
        {"anti-aliasing off", [](CRenderMaterial& m) { m.antiAliasing = 0; }},
        {"alpha to coverage", [](CRenderMaterial& m) { m.antiAliasing = EAAM_ALPHA_TO_COVERAGE; }},
        {"trilinear, anisotropic",
         [](CRenderMaterial& m) { m.layers[0].trilinearFilter = 1, m.layers[0].anisotropicFilter = 16; }},
    };
    for (const SCase& c : cases)
    {
        // Made anew for each case, so that the changes of one row do not carry over into the next.
        CRenderMaterial material = spriteMaterial(image);
        c.change(material);
        testing::internal::CaptureStdout();
        driver->setMaterial(material);
        // The capture spans both setting the material and drawing with it, so an error logged by
        // either fails the case.
        driver->draw2DRectangle(SColor(255, 255, 255, 255), core::recti(0, 0, 4, 4));
        const std::string log = testing::internal::GetCapturedStdout();
        // Looks for the words that the messages of KETRA_GL and of the driver both begin with, so
        // either kind is noticed.
        EXPECT_EQ(log.find("OpenGL error"), std::string::npos) << c.what << ": " << log;
    }
}
