// A fresh state directory for each case, and files put below its drive c:.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/win32/state_dir.h"

class SetupFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("platform_setup_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        std::filesystem::create_directories(native("c:\\Work"));
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    // The POSIX path of "c:\..." in this case's state.
    std::string native(const std::string& windows) const
    {
        std::string out = dir_ + "/drives/c";
        for (char c : windows.substr(2))
            out.push_back(c == '\\' ? '/' : c);
        return out;
    }
    void put(const std::string& windows, const std::string& bytes) const
    {
        std::ofstream(native(windows), std::ios::binary) << bytes;
    }
    std::string bytes_of(const std::string& windows) const
    {
        std::ifstream in(native(windows), std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Compresses a file of this case with Debian's mscompress into its "x.dl_" name.
    std::string compress(const std::string& windows) const
    {
        const std::string path = native(windows);
        const std::string packed = path.substr(0, path.size() - 1) + "_";
        EXPECT_EQ(std::system(("mscompress '" + path + "' && mv '" + path + "_' '" + packed + "'").c_str()), 0);
        return windows.substr(0, windows.size() - 1) + "_";
    }
    std::string dir_;
};

// Bytes that compress well in places and not at all in others.
inline std::string sample_bytes(std::size_t size)
{
    std::string out;
    unsigned state = 12345;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        if ((state >> 28) < 8)
            out += "FileVersion 1.0.0.5 ";
        else
            out.push_back(static_cast<char>(state >> 16));
    }
    out.resize(size);
    return out;
}
