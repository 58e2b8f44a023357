// Shared fixture of the settings tests: the context on our printer's model data (or another
// model file of the build) and item helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/tests/model/ddd_test_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "settings_items/item_engine.h"

namespace dm_test {

class OnModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ddd_SetModuleDirectory(ddd_test::wide(ddd_test::bin_dir().string()));
        std::u16string path = ddd_test::wide((ddd_test::bin_dir() / model_file).string());
        context = ddd_OpenContextForFile(path.c_str());
        ASSERT_NE(context, nullptr);
        devmode.assign(kDevmodeBufferSize, 0);
        settings.assign(kSettingsBlockSize, 0);
    }
    void TearDown() override
    {
        ddd_CloseContext(context);
        win32::set_version({});
    }
    LONG get(WORD id, const void* dm = nullptr)
    {
        LONG v = -12345;
        EXPECT_TRUE(dm_ReadNumber(id, dm ? dm : devmode.data(), settings.data(), &v)) << id;
        return v;
    }
    void set(WORD id, LONG v, void* dm = nullptr)
    {
        EXPECT_TRUE(dm_WriteNumber(id, dm ? dm : devmode.data(), settings.data(), v)) << id;
    }
    // The running Windows by its version code: 257 95, 258 98/Me, 513 NT 4, 514 2000 and later;
    // any other code a system of neither family.
    static void use_system(WORD code)
    {
        win32::VersionSettings v;
        v.platform = code >> 8 == 1 ? VER_PLATFORM_WIN32_WINDOWS : code >> 8 == 2 ? VER_PLATFORM_WIN32_NT : 5;
        v.major = (code & 0xFF) == 1 ? 4 : 5;
        v.minor = code == 258 ? 10 : 0;
        win32::set_version(v);
    }
    // The model's default image; the result is 0 where the model data gives a default that
    // does not fit its item (the groups then end early, as they must).
    int build_default() { return BuildDefaultDevmode(context, devmode.data(), settings.data(), u"Office Colour"); }

    // The model-data file in the build's bin directory; a derived fixture may name another.
    std::string model_file = "DVC5200.DDD";
    DddContext* context = nullptr;
    std::vector<BYTE> devmode;
    std::vector<BYTE> settings;
};

// The model context with the default image and the built resource module loaded as data.
class OnResources : public OnModel {
protected:
    void SetUp() override
    {
        OnModel::SetUp();
        build_default();
        const std::u16string path = win32::windows_path((ddd_test::bin_dir() / "dorvkzir.xrs").string());
        resources = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override
    {
        if (resources)
            FreeLibrary(resources);
        OnModel::TearDown();
    }
    HMODULE resources = nullptr;
};

// The model context plus a spooler printer "Office Colour" of our driver in a fresh state
// directory, opened with full access. A test may give the printer a default DEVMODE first.
class OnPrinterBase : public OnModel {
protected:
    void SetUp() override
    {
        OnModel::SetUp();
        dir_ = win32::create_temporary_directory("dm_printer_state");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        std::u16string name = driver_name, env = u"Windows x64", path = u"c:\\drivers\\dorvkziu.dll",
                       data = u"c:\\drivers\\" + ddd_test::wide(model_file);
        DRIVER_INFO_2W info{3, name.data(), env.data(), path.data(), data.data(), path.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    }
    void add_printer(const std::vector<BYTE>& printer_default = {})
    {
        spooler::PrinterRecord record;
        record.name = u"Office Colour";
        record.driver = driver_name;
        record.port = u"LPT1:";
        record.devmode = printer_default;
        spooler::store_put_printer(record);
        std::u16string printer_name = record.name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printer_name.data(), &printer, &defaults));
    }
    void TearDown() override
    {
        if (printer)
            ClosePrinter(printer);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
        OnModel::TearDown();
    }
    std::u16string driver_name = u"QX-M470";
    HANDLE printer = nullptr;
    std::string dir_;
};

}  // namespace dm_test
