// A fresh state directory per test, removed afterwards, and the USB-style port a test's
// printer can be put on.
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
    // Stores the port USB001 and `printer` on it; false when either cannot be stored.
    static bool store_printer_on_usb(spooler::PrinterRecord printer)
    {
        spooler::PortRecord port;
        port.name = u"USB001";
        port.monitor = u"USB Monitor";
        printer.port = port.name;
        return spooler::store_put_port(port) && spooler::store_put_printer(printer);
    }

    std::string dir_;
};
