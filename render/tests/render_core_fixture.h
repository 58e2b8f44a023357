// Fixtures of the tests that call the rendering module's code directly: a driver directory of
// the test's own (the module's strings as a data file, a settings item library chosen by the
// test, the trace configuration), and a PDEV of our printer's model data over the real library.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "platform/gdi/testing/printer_install.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "render/base/settings_binding.h"
#include "render/frontend/pdev_access.h"

namespace render_test {

// The settings item library a driver directory holds.
enum class Library { real, double_, get_only, none };

inline std::string library_file(Library library)
{
    switch (library) {
    case Library::real: return std::string(RENDER_BIN_DIR) + "/dorvkkdm.so";
    case Library::double_: return std::string(RENDER_TEST_MODULE_DIR) + "/item_library_double.so";
    case Library::get_only: return std::string(RENDER_TEST_MODULE_DIR) + "/item_library_get_only.so";
    default: return {};
    }
}

// The resource module's texts (dorvkzir.xrs of the build) as a data module; null when it cannot
// be loaded. The caller frees it.
inline HMODULE load_resource_texts()
{
    return LoadLibraryExW(win32::windows_path(std::string(RENDER_BIN_DIR) + "/dorvkzir.xrs").c_str(), nullptr,
                          LOAD_LIBRARY_AS_DATAFILE);
}

// A state directory and a driver directory of the test's own. The module handle the rendering
// code uses is the strings file in the driver directory, so its directory is the driver's.
class DriverDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rt_CreateLocks(RT_MODULE_RENDERING));
        state_ = win32::create_temporary_directory("render_state");
        driver_ = win32::create_temporary_directory("render_driver");
        ASSERT_FALSE(state_.empty());
        ASSERT_FALSE(driver_.empty());
        win32::set_state_directory(state_);
        log_Reset();
        std::ifstream strings(std::string(RENDER_TEST_MODULE_DIR) + "/render_strings.xrs", std::ios::binary);
        std::ofstream(driver_ + "/render_strings.xrs", std::ios::binary) << strings.rdbuf();
        module_ = LoadLibraryExW(win32::windows_path(driver_ + "/render_strings.xrs").c_str(), nullptr,
                                 DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(module_, nullptr);
        SetModuleHandle(module_);
    }
    void TearDown() override
    {
        SetModuleHandle(nullptr);
        if (module_)
            FreeLibrary(module_);
        log_Reset();
        win32::set_state_directory("");
        win32::remove_directory_tree(driver_);
        win32::remove_directory_tree(state_);
    }
    // Puts a settings item library into the driver directory as "dorvkkdm.so".
    void use_library(Library library)
    {
        const std::string target = driver_ + "/dorvkkdm.so";
        unlink(target.c_str());
        if (library == Library::none)
            return;
        ASSERT_EQ(symlink(library_file(library).c_str(), target.c_str()), 0);
    }
    // Switches the trace on with the flag word given.
    void trace(const char* flags)
    {
        std::ofstream(driver_ + "/dorvkz.cfg") << "[LOG]\r\nLog=" << flags << "\r\n";
        log_LoadConfig();
    }
    std::string trace_text() const
    {
        std::ifstream in(state_ + "/drives/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool library_loaded() { return GetModuleHandleW(u"dorvkkdm.dll") != nullptr; }

    std::string state_;
    std::string driver_;
    HMODULE module_ = nullptr;
};

// A PDEV of our printer, bound to the real settings item library, with the model's default
// settings image and the printer's settings block; the test changes settings and resolves.
class OnOurPrinter : public DriverDirectory {
protected:
    void SetUp() override
    {
        DriverDirectory::SetUp();
        use_library(Library::real);
        ASSERT_TRUE(dmb_Bind(module_));
        gdi_testing::install_driver(u"QX-M470 Colour Laser",
                                    win32::windows_path(std::string(RENDER_BIN_DIR) + "/dorvkzim.so"),
                                    win32::windows_path(std::string(RENDER_BIN_DIR) + "/DVC5200.DDD"), u"");
        gdi_testing::add_printer(u"Office Colour", u"QX-M470 Colour Laser");
        std::u16string name = u"Office Colour";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &defaults));
        pdev_ = pdev_Create();
        ASSERT_NE(pdev_, nullptr);
        pdev_->printer = printer_;
        pdev_->model = ddd_OpenContext(printer_);
        ASSERT_NE(pdev_->model, nullptr);
        pdev_->model_primary = &pdev_->model->primary;
        pdev_->model_base = &pdev_->model->base;
        pdev_->settings_block = static_cast<BYTE*>(HeapAlloc(pdev_->heap, HEAP_ZERO_MEMORY, kSettingsBlockSize));
        ASSERT_TRUE(LoadSettingsBlock(printer_, pdev_->settings_block, pdev_->model));
        BuildDefaultDevmode(pdev_->model, pdev_->settings_image, nullptr, u"Office Colour");
        pdev_Sign(pdev_);
    }
    void TearDown() override
    {
        pdev_Free(pdev_);
        dmb_Unbind();
        if (printer_)
            ClosePrinter(printer_);
        DriverDirectory::TearDown();
    }
    void set(WORD func_id, LONG value)
    {
        ASSERT_TRUE(dm_WriteNumber(func_id, pdev_->settings_image, pdev_->settings_block, value)) << func_id;
    }
    void set_text(WORD func_id, const std::u16string& text)
    {
        const WCHAR* p = text.c_str();
        ASSERT_EQ(dm_SetValue(func_id, pdev_->settings_image, pdev_->settings_block, VALUE_WTEXT,
                              static_cast<LONG>((text.size() + 1) * 2), &p),
                  0)
            << func_id;
    }
    LONG get(WORD func_id) { return pdev_Number(pdev_, func_id); }
    // Adds a user's form to the spooler (sizes and area in 0.001 mm).
    void add_form(const std::u16string& name, SIZEL size, RECTL area)
    {
        std::u16string n = name;
        FORM_INFO_1W form{FORM_USER, n.data(), size, area};
        ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    }

    HANDLE printer_ = nullptr;
    PDEV* pdev_ = nullptr;
};

}  // namespace render_test
