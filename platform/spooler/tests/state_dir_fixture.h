// A fresh state directory per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/spooler/printer_store.h"
#include "platform/win32/state_dir.h"

class FreshStateDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("spooler_state");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    std::string dir_;
};
