// A fresh state directory with our printer on a file port: its driver is the rendering module
// of the build, the model data beside it and the document-event stand-in as its config file.
// A second printer of the same driver without a config file gets an application's DEVMODE
// handed straight to the rendering module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/printer/doc_event.h"
#include "platform/gdi/printer/printing.h"
#include "platform/gdi/testing/printer_install.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace render_test {

inline std::u16string bin_file(const char* name)
{
    return win32::windows_path(std::string(RENDER_BIN_DIR) + "/" + name);
}

inline std::u16string test_module(const char* name)
{
    return win32::windows_path(std::string(RENDER_TEST_MODULE_DIR) + "/" + name);
}

// The module's DEVMODE of a device context: the 5576 bytes the user-interface module hands out.
using CreateDcDevmode = std::vector<BYTE>;

class OurPrinter : public ::testing::Test {
protected:
    static constexpr const char16_t* kPrinter = u"Office Colour";
    static constexpr const char16_t* kBarePrinter = u"Office Colour Bare";

    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("render_printer");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        gdi_testing::add_file_port(dir_ + "/port.prn");
        const std::u16string driver = bin_file("dorvkzim.so"), data = bin_file("DVC5200.DDD");
        gdi_testing::install_driver(u"QX-M470 Colour Laser", driver, data, test_module("render_doc_events.so"));
        gdi_testing::install_driver(u"QX-M470 Colour Laser (no events)", driver, data, u"");
        gdi_testing::add_printer(kPrinter, u"QX-M470 Colour Laser");
        gdi_testing::add_printer(kBarePrinter, u"QX-M470 Colour Laser (no events)");
    }
    void TearDown() override
    {
        if (events_)
            FreeLibrary(events_);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    static HDC create(const DEVMODEW* devmode = nullptr, const char16_t* printer = kPrinter)
    {
        return CreateDCW(u"WINSPOOL", printer, nullptr, devmode);
    }

    // An application's DEVMODE asking for fields of its own.
    static DEVMODEW application_devmode(DWORD fields, short orientation = DMORIENT_PORTRAIT, short paper = 9)
    {
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmFields = fields;
        dm.dmOrientation = orientation;
        dm.dmPaperSize = paper;
        return dm;
    }

    // What the document-event stand-in hands out for our printer, asked as GDI asks it.
    CreateDcDevmode handed_devmode(const DEVMODEW* application = nullptr)
    {
        if (!events_)
            events_ = LoadLibraryW(test_module("render_doc_events.so").c_str());
        auto event = win32::proc_as<PFN_DrvDocumentEvent>(GetProcAddress(events_, "DrvDocumentEvent"));
        if (!event)
            return {};
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr))
            return {};
        std::u16string driver = u"WINSPOOL";
        DOCEVENT_CREATEDCPRE pre{driver.data(), name.data(), const_cast<DEVMODEW*>(application), FALSE};
        DEVMODEW* handed = nullptr;
        CreateDcDevmode out;
        if (event(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handed, &handed) > 0 &&
            handed) {
            const auto* bytes = reinterpret_cast<const BYTE*>(handed);
            out.assign(bytes, bytes + handed->dmSize + handed->dmDriverExtra);
            event(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof handed, &handed, 0, nullptr);
        }
        ClosePrinter(printer);
        return out;
    }

    std::string dir_;
    HMODULE events_ = nullptr;
};

}  // namespace render_test
