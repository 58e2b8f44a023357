// A driver directory for runtime tests: a fresh state directory holding a stand-in driver
// module (a data module with string 32767) and, when asked, the resource module beside it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "platform/win32/module.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"

namespace runtime_test {

inline win32::ResourceItem string_item(DWORD id, const std::u16string& text)
{
    win32::ResourceItem item;
    item.type = win32::kResourceTypeString;
    item.name = id;
    for (char16_t c : text) {
        item.data.push_back(static_cast<BYTE>(c & 0xFF));
        item.data.push_back(static_cast<BYTE>(c >> 8));
    }
    return item;
}

class DriverDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("driver_core_test");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        win32::make_directories(state_ + "/drives/c/driver");
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
    }
    void TearDown() override
    {
        while (rt_ResourceModuleReferences() > 0)
            ReleaseResourceModule();
        SetModuleHandle(nullptr);
        if (driver_ != nullptr)
            FreeLibrary(driver_);
        rt_ResetLocaleCache();
        rt_ResetVersionCache();
        win32::set_locale({});
        win32::set_version({});
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    void write_module(const std::string& name, const std::vector<win32::ResourceItem>& items)
    {
        const std::string bytes = win32::resource_table_build(items);
        std::ofstream(state_ + "/drives/c/driver/" + name, std::ios::binary).write(bytes.data(),
                                                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Installs the stand-in driver module (string 32767 names the resource module) and,
    // unless `strings` is empty, the resource module with those strings.
    void install(const std::vector<win32::ResourceItem>& strings)
    {
        write_module("dorvkziu.xrs", {string_item(32767, u"dorvkzir.xrs")});
        if (!strings.empty())
            write_module("dorvkzir.xrs", strings);
        driver_ = LoadLibraryExW(u"c:\\driver\\dorvkziu.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(driver_, nullptr);
        SetModuleHandle(driver_);
    }
    std::string state_;
    HMODULE driver_ = nullptr;
};

}  // namespace runtime_test
