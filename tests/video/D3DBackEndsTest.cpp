#include <gtest/gtest.h>

#include "engine/video/d3d/D3DInterfaces.h"

namespace ketra::video::test
{
// The game's Direct3D drivers draw through the layer over OpenGL alone: the
// call recorder the driver tests use is linked into their programs only.
TEST(D3DBackEnds, TheProductOffersOnlyTheOpenGLBackEnd)
{
    EXPECT_FALSE(d3d::selectBackEnd("recording"));
    ASSERT_TRUE(d3d::selectBackEnd("opengl"));
    ASSERT_NE(d3d::getBackEnd(), nullptr);
    EXPECT_STREQ(d3d::getBackEnd()->getName(), "opengl");
}
} // namespace ketra::video::test
