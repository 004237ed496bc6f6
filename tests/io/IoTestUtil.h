/*
 * Gives file tests a folder of their own and helpers to write and read whole files in it. SetUp
 * creates the folder, path and wpath turn short names into full ones, and TearDown goes back to
 * the starting folder and deletes everything.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/core/Utf8.h"

namespace ketra::test
{
// A fresh folder per test under the working folder, removed afterwards, so
// tests running side by side never share fixtures.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::current_path() / (std::string("io-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }

    void TearDown() override
    {
        // Errors are swallowed here. The working folder is restored first, since a test may have
        // moved into the folder about to be deleted.
        std::error_code ignored;
        std::filesystem::current_path(m_origin, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    core::stringw wpath(const std::string& name) const { return core::utf8ToWide(path(name).c_str()); }

    void writeBytes(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path p = m_folder / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string readBytes(const std::string& name) const
    {
        // A file that cannot be opened reads as "", the same as an empty one.
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Set when the fixture is constructed, thus before a test can change the working folder.
    std::filesystem::path m_origin = std::filesystem::current_path();
    std::filesystem::path m_folder;
};

// A TempFolderTest that runs inside its folder, so relative paths land there.
class InsideTempFolderTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it names and creates m_folder.
        TempFolderTest::SetUp();
        std::filesystem::current_path(m_folder);
    }
};

inline core::stringw W(const char* text) { return core::utf8ToWide(text); }
} // namespace ketra::test
