/*
 * Creates Direct3D drivers on the recording back end and gives tests a fixture around one. SetUp
 * clears the recorder, lets a subclass adjust settings, creates the driver with standard output
 * captured, then drops the calls logged during creation, so a test sees those it causes itself.
 * TearDown releases the driver and expects no live objects.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/video/CreationParameters.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "tests/video/d3d/recorder/D3DRecorder.h"
#include "engine/video/d3d/Direct3DFactory.h"

namespace ketra::video::test
{
inline d3d::CRecorder& recorder() { return d3d::CRecorder::instance(); }

inline SKetraCreationParameters d3dParameters(u32 driverType = EDT_DIRECT3D9)
{
    SKetraCreationParameters parameters;
    parameters.driverType = driverType;
    parameters.windowSize = core::dimension2du(320, 240);
    parameters.bits = 32;
    return parameters;
}

// Creates a driver over the recording back end, keeping what it logged.
struct SCreated
{
    core::ref_ptr<IVideoDriver> driver;
    std::string log;
};

inline SCreated createRecorded(const SKetraCreationParameters& parameters)
{
    d3d::selectBackEnd("recording");
    testing::internal::CaptureStdout();
    IVideoDriver* driver = parameters.driverType == EDT_DIRECT3D8 ? createDirect3D8Driver(parameters, nullptr)
                                                                  : createDirect3D9Driver(parameters, nullptr);
    SCreated created;
    created.driver = core::ref_ptr<IVideoDriver>::adopt(driver);
    created.log = testing::internal::GetCapturedStdout();
    return created;
}

// A Direct3D 9 driver on a fresh recording back end.
class D3D9RecordedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must precede configure(): reset() replaces the whole recorder configuration and would
        // wipe what a subclass set there.
        recorder().reset();
        configure();
        SCreated created = createRecorded(parameters);
        driver = created.driver;
        startLog = created.log;
        ASSERT_NE(driver.get(), nullptr) << startLog;
        d3d = static_cast<CD3D9Driver*>(driver.get());
        device = recorder().device();
        recorder().clearCalls();
    }
    void TearDown() override
    {
        // The fixture's reference has to go before the count is read; a back-end object still held
        // elsewhere makes the check fail.
        driver = nullptr;
        EXPECT_EQ(recorder().liveObjects(), 0) << "every layer object is released with the driver";
    }
    // Override to change parameters or recorder().config while driver creation can still see them.
    virtual void configure() {}

    std::string captured(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    SKetraCreationParameters parameters = d3dParameters();
    core::ref_ptr<IVideoDriver> driver;
    // Borrowed like device below: neither pointer keeps its object alive.
    CD3D9Driver* d3d = nullptr;
    d3d::CRecordingDevice* device = nullptr;
    std::string startLog;
};
} // namespace ketra::video::test
