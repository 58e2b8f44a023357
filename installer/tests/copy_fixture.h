// What the copy engine's tests share: a fresh state with a medium folder and a target folder
// on drive c:, files put there with the times they are given, driver modules with and
// without versions, and compressed files made by Debian's mscompress.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/state_dir.h"

class CopyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("installer_copy_test");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        std::filesystem::create_directories(native("c:\\Medium"));
        std::filesystem::create_directories(native("c:\\Target\\3"));
        std::filesystem::create_directories(native("c:\\Temp"));
        std::filesystem::create_directories(native("c:\\Windows"));
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    std::string native(const std::string& windows) const
    {
        std::string out = state_ + "/drives/" + static_cast<char>(windows[0] | 0x20);
        for (char c : windows.substr(2))
            out.push_back(c == '\\' ? '/' : c);
        return out;
    }
    // A file with a last-write time `days_ago` days in the past.
    void put(const std::string& windows, const std::string& bytes, int days_ago = 0) const
    {
        std::ofstream(native(windows), std::ios::binary | std::ios::trunc) << bytes;
        age(windows, days_ago);
    }
    void age(const std::string& windows, int days_ago) const
    {
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(native(windows), now - std::chrono::hours(24 * days_ago));
    }
    // A driver module built with version "1.0.0.4" (104), "1,0,0,5" (105) or none.
    void put_module(const std::string& windows, const std::string& which, int days_ago = 0) const
    {
        std::filesystem::copy_file(std::string(DRIVER_MODULE_DIR) + "/driver_module_" + which + ".so", native(windows),
                                   std::filesystem::copy_options::overwrite_existing);
        age(windows, days_ago);
    }
    std::string bytes_of(const std::string& windows) const
    {
        std::ifstream in(native(windows), std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& windows) const { return std::filesystem::exists(native(windows)); }
    // Replaces the file with its compressed form "x.dl_", which keeps the file's time.
    void compress(const std::string& windows) const
    {
        const std::string path = native(windows);
        const std::string packed = path.substr(0, path.size() - 1) + "_";
        const auto time = std::filesystem::last_write_time(path);
        ASSERT_EQ(std::system(("mscompress '" + path + "' && mv '" + path + "_' '" + packed + "' && rm '" + path + "'").c_str()), 0);
        std::filesystem::last_write_time(packed, time);
    }
    long long seconds_of(const std::string& windows) const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::filesystem::last_write_time(native(windows)).time_since_epoch())
            .count();
    }
    int leftovers(const std::string& folder) const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(native(folder)))
            n += entry.path().filename().string().rfind("$$$", 0) == 0 ? 1 : 0;
        return n;
    }
    std::string state_;
};
