// A fresh state directory per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/spooler/printer_store.h"

class FreshStateDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/spooler_state_XXXXXX";
        dir_ = mkdtemp(pattern);
        setenv("PACKAGE_STATE_DIR", dir_.c_str(), 1);
        spooler::store_reload();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        unsetenv("PACKAGE_STATE_DIR");
        spooler::store_reload();
    }
    std::string dir_;
};
