/*
 * Runs the driver choice over a table of command lines and compares both the chosen type and
 * whether a complaint was printed. Each case turns its words into a wide argument array, captures
 * standard output around the single call and searches the captured text for the message. The
 * default passed in is OpenGL throughout, so a case expecting another type proves that a word took
 * effect.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/core/Utf8.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/VideoDriverOption.h"

using namespace ketra;

namespace
{
core::array<core::stringw> commandLine(std::initializer_list<const char*> words)
{
    core::array<core::stringw> result;
    // Entry 0 is the program's own word, which the choice skips; without it the first word of a
    // case would be ignored.
    result.push_back(core::stringw(u"nimbara"));
    for (const char* word : words)
        result.push_back(core::utf8ToWide(word));
    return result;
}
} // namespace

TEST(VideoDriverOption, CommandLineWordChoosesTheDriverTheGameStartsOn)
{
    struct Case
    {
        std::initializer_list<const char*> words;
        u32 type;
        bool logged;
    };
    // Names match by exact case and an empty name is unknown, so "Direct3D9" and "" both log and
    // keep OpenGL.
    const Case cases[] = {
        {{}, video::EDT_OPENGL, false},
        {{"--video-driver=direct3d9"}, video::EDT_DIRECT3D9, false},
        {{"--video-driver=direct3d8"}, video::EDT_DIRECT3D8, false},
        {{"--video-driver=opengl"}, video::EDT_OPENGL, false},
        // Other words, and the option's name alone, change nothing.
        {{"level7", "--video-driver", "-video-driver=direct3d9"}, video::EDT_OPENGL, false},
        // The last one counts; an unknown name keeps what was chosen before.
        {{"--video-driver=direct3d8", "--video-driver=direct3d9"}, video::EDT_DIRECT3D9, false},
        {{"--video-driver=direct3d9", "--video-driver=vulkan"}, video::EDT_DIRECT3D9, true},
        {{"--video-driver=Direct3D9"}, video::EDT_OPENGL, true},
        {{"--video-driver="}, video::EDT_OPENGL, true},
    };
    for (const Case& c : cases)
    {
        const core::array<core::stringw> words = commandLine(c.words);
        // The words joined together identify the failing case in the messages.
        std::string shown;
        for (const char* word : c.words)
            shown += std::string(word) + " ";
        testing::internal::CaptureStdout();
        const u32 type = game::chooseVideoDriver(words, video::EDT_OPENGL);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.type, type) << shown;
        EXPECT_EQ(c.logged, log.find("Unknown video driver on the command line") != std::string::npos)
            << shown << log;
    }
    // The program's own word is never read as the option.
    core::array<core::stringw> own;
    own.push_back(core::stringw(u"--video-driver=direct3d9"));
    EXPECT_EQ(static_cast<u32>(video::EDT_OPENGL), game::chooseVideoDriver(own, video::EDT_OPENGL));
}
