/*
 * Sends OpenAL calls through KETRA_AL on a live context and checks both outcomes: a failing call
 * prints its error text, the call and the place on standard output, while a good call prints
 * nothing and still changes OpenAL's state. The fixture opens device and context for each test,
 * and logOf returns what the calls printed.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <string>

#include "engine/audio/ALCheck.h"

using namespace ketra;

namespace
{
// A context on OpenAL Soft's silent back end, current while the test runs.
class ALCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        device = alcOpenDevice(nullptr);
        ASSERT_NE(device, nullptr);
        context = alcCreateContext(device, nullptr);
        ASSERT_NE(context, nullptr);
        alcMakeContextCurrent(context);
        // Drops an error left by the set-up, so that the tests meet only their own.
        alGetError();
    }
    void TearDown() override
    {
        // The context must stop being current before it is destroyed, and go before its device
        // closes. The null checks serve a SetUp that ended at a failed assertion.
        alcMakeContextCurrent(nullptr);
        if (context)
            alcDestroyContext(context);
        if (device)
            alcCloseDevice(device);
    }

    static std::string logOf(void (*calls)())
    {
        testing::internal::CaptureStdout();
        calls();
        return testing::internal::GetCapturedStdout();
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

#ifndef NDEBUG
TEST_F(ALCheckTest, AFailedCallIsLoggedWithItsErrorTextAndPlace)
{
    const std::string log = logOf([] { KETRA_AL(alSourcePlay(987654u)); });
    EXPECT_NE(log.find("OpenAL error AL_INVALID_NAME (0xA001) after alSourcePlay(987654u) at ALCheckTest.cpp:"),
              std::string::npos)
        << log;
    // Fetching an error also resets it, so none may remain after the macro has logged it.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    EXPECT_EQ(logOf([] { KETRA_AL(alListenerf(AL_GAIN, 0.5f)); }), "");
}
#endif

TEST_F(ALCheckTest, CheckedCallsStillTakeEffect)
{
    KETRA_AL(alListenerf(AL_GAIN, 0.25f));
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
}
} // namespace
