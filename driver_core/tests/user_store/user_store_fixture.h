// Shared fixture of the per-user store tests: a fresh state directory, two printers and our model's context.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_resource.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace user_store_test {

// Without the environment variable the path is relative, so the tests then depend on the directory
// they are started from.
inline std::filesystem::path bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir ? dir : "bin";
}

inline std::u16string wide(const std::string& text) { return win32::utf8_to_wide(text); }

// Two queues whose names share their first half.
inline const char16_t* const kFirstPrinter = u"Office Colour A";
inline const char16_t* const kSecondPrinter = u"Office Colour B";

// SetUp points the store at a new directory, registers two printers there, then opens both and the
// model context. Tests work through those handles, and may call restart() to drop what is kept in
// memory. TearDown releases everything and puts the process-wide switches back.
class UserStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("user_store");
        // A failed ASSERT here skips the test body but still runs TearDown, which is why the
        // handles start as null and are tested before closing.
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
        // The records must be in the store before open() can find the printers by name.
        for (const char16_t* name : {kFirstPrinter, kSecondPrinter}) {
            spooler::PrinterRecord printer;
            printer.name = name;
            printer.driver = u"QX-M470";
            printer.port = u"LPT1:";
            spooler::store_put_printer(printer);
        }
        printer = open(kFirstPrinter);
        other = open(kSecondPrinter);
        ASSERT_NE(printer, nullptr);
        ASSERT_NE(other, nullptr);
        ddd_SetModuleDirectory(wide(bin_dir().string()));
        std::u16string path = wide((bin_dir() / "DVC5200.DDD").string());
        context = ddd_OpenContextForFile(path.c_str());
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        // Tests may leave several references to the resource module. They are dropped until the
        // count is zero, before the driver module that names it is freed.
        while (rt_ResourceModuleReferences() > 0)
            ReleaseResourceModule();
        // The stored module handle is cleared first, so it never refers to a freed library.
        SetModuleHandle(nullptr);
        if (driver_)
            FreeLibrary(driver_);
        if (context)
            ddd_CloseContext(context);
        if (printer)
            ClosePrinter(printer);
        if (other)
            ClosePrinter(other);
        // These switches are global, and a test that changed one would otherwise affect the tests
        // after it.
        win32::registry_set_machine_writable(true);
        spooler::set_user_is_administrator(true);
        spooler::printer_data_fail_write(0);
        // The store is detached from the directory before the directory is deleted.
        win32::set_state_directory("");
        std::filesystem::remove_all(dir_);
    }
    static HANDLE open(const char16_t* name, DWORD access = PRINTER_ALL_ACCESS)
    {
        // OpenPrinterW takes a writable string, so the name is copied. Callers pass a smaller
        // access, such as PRINTER_ACCESS_USE, to act as a user without full rights; a failed open
        // gives null.
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE handle = nullptr;
        return OpenPrinterW(n.data(), &handle, &defaults) ? handle : nullptr;
    }
    // The process starting again: state kept in memory is read back from the files.
    void restart() { win32::set_state_directory(dir_); }
    // On a printer that has no identity yet, asking for the path also makes one, so call this only
    // where that is acceptable.
    std::u16string key_path(HANDLE h, const WCHAR* subkey = nullptr)
    {
        WCHAR path[kKeyPathChars] = {};
        EXPECT_EQ(usr_GetKeyPath(h, context, subkey, 1, path, kKeyPathChars), 1);
        return path;
    }

    // Our resource module in a driver directory, with a stand-in driver module that names it.
    void use_resource_module()
    {
        // The locks are set up before the first call that uses the resource module.
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        // This directory under the state directory is what c:\driver means to the load call below.
        const std::filesystem::path driver = std::filesystem::path(dir_) / "drives/c/driver";
        std::filesystem::create_directories(driver);
        std::filesystem::copy_file(bin_dir() / "dorvkzir.xrs", driver / "dorvkzir.xrs");
        win32::ResourceItem name;
        name.type = win32::kResourceTypeString;
        name.name = RT_STR_RESOURCE_MODULE_NAME;
        for (char16_t c : std::u16string(u"dorvkzir.xrs")) {
            // Each character is stored low byte first, so 'd' becomes 64 00. The 12 characters
            // make 24 bytes, with no terminator.
            name.data.push_back(static_cast<BYTE>(c & 0xFF));
            name.data.push_back(static_cast<BYTE>(c >> 8));
        }
        const std::string bytes = win32::resource_table_build({name});
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is loaded.
        std::ofstream(driver / "dorvkziu.xrs", std::ios::binary).write(bytes.data(),
                                                                      static_cast<std::streamsize>(bytes.size()));
        driver_ = LoadLibraryExW(u"c:\\driver\\dorvkziu.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(driver_, nullptr);
        // The driver module must be set before GetResourceInstance, which finds the resource
        // module through the name stored in it.
        SetModuleHandle(driver_);
        ASSERT_NE(GetResourceInstance(), nullptr);
    }

    std::string dir_;
    HMODULE driver_ = nullptr;
    HANDLE printer = nullptr;
    HANDLE other = nullptr;
    DddContext* context = nullptr;
};

}  // namespace user_store_test
