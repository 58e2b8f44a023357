// A fresh state directory with one printer whose driver is the recording test modules, on a
// local port that writes a file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/printer/printing.h"
#include "platform/gdi/testing/printer_install.h"
#include "platform/gdi/testing/recorder.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

// Recorded calls one a line, for comparing whole records.
inline std::string joined(const std::vector<std::string>& calls)
{
    // Each call ends with a newline, the last one too: the calls "a" and "b" give "a\nb\n", and an
    // empty record gives an empty string.
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
}

class RecordingPrinter : public ::testing::Test {
protected:
    static constexpr const char16_t* kPrinter = u"Recording Printer";

    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("gdi_printer");
        // A failed assertion here leaves SetUp at once, and the test body is then skipped.
        ASSERT_FALSE(dir_.empty());
        // The state directory is switched before the port, driver and printer are stored, so that
        // they land in the fresh directory.
        win32::set_state_directory(dir_);
        gdi_recorder::reset();
        gdi_testing::add_file_port(dir_ + "/port.prn");
        install_driver(u"Recording Driver", module("gdi_recording_driver.so"), module("gdi_recording_ui.so"));
        add_printer(kPrinter, u"Recording Driver");
    }
    void TearDown() override
    {
        // The reset also drops functions a test has set in the recorder, which may refer to that
        // test's locals.
        gdi_recorder::reset();
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    static std::u16string module(const char* file)
    {
        return win32::windows_path(std::string(GDI_TEST_MODULE_DIR) + "/" + file);
    }
    static void install_driver(const std::u16string& name, const std::u16string& driver, const std::u16string& config)
    {
        gdi_testing::install_driver(name, driver, u"recording.dat", config);
    }
    static void add_printer(const std::u16string& name, const std::u16string& driver)
    {
        gdi_testing::add_printer(name, driver);
    }
    static HDC create(const DEVMODEW* devmode = nullptr, const char16_t* printer = kPrinter)
    {
        // The caller owns the returned DC and has to delete it.
        return CreateDCW(u"WINSPOOL", printer, nullptr, devmode);
    }
    // A DEVMODE of the application, known by its device name.
    static DEVMODEW named_devmode(const char* name)
    {
        // Zeroing supplies the terminator of the device name, which is copied without one. The
        // field holds 32 UTF-16 units, so a name may have at most 31.
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        dm.dmSpecVersion = DM_SPECVERSION;
        const std::u16string wide = win32::utf8_to_wide(name);
        std::copy(wide.begin(), wide.end(), dm.dmDeviceName);
        return dm;
    }

    std::string dir_;
};
