// Shared fixture of the shell's tests: a fresh machine state with our printer installed on the
// driver of the build's bin directory, and the system printer interface's title container.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace shell_test {

// Without PACKAGE_BIN_DIR the path is relative, so the tests then depend on the directory they are
// started in.
inline std::filesystem::path bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir ? dir : "bin";
}

// Gives the path in Windows form, as the spooler and loader calls below expect it.
inline std::u16string in_bin(const char* file)
{
    return win32::windows_path((bin_dir() / file).string());
}

inline const char16_t* const kPrinter = u"Office Colour";
inline const char16_t* const kDriver = u"QX-M470";

// The machine state alone: for the module as the spooler loads it.
class ShellState : public ::testing::Test {
protected:
    // The order matters: the state directory has to be in place before the driver, the printer and
    // the container are written, since they belong to it. The assertion stops the setup if no
    // temporary directory could be made.
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("driver_ui_shell");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        install_driver(kDriver, in_bin("DVC5200.DDD"));
        add_printer(kPrinter, kDriver);
        // The system printer interface: its printing-preferences title is string 15380.
        write_container("drives/c/Windows/System32/printui.dll",
                        {win32::resource_string_item(15380, u"Printing Preferences")});
    }
    // Also undoes switches that hold for the whole process, so a test that fails halfway cannot
    // pass a simulated write failure on to the next one. The state directory is detached before it
    // is deleted.
    void TearDown() override
    {
        spooler::set_user_is_administrator(true);
        spooler::printer_data_fail_write(0);
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    void install_driver(const std::u16string& name, const std::u16string& data_file)
    {
        // The structure takes pointers to writable text, so every string is copied into a local
        // that lives until the call returns. The same DLL serves as the driver and as its
        // configuration file.
        std::u16string n = name, env = u"Windows x64", driver = in_bin("dorvkziu.dll"), data = data_file;
        DRIVER_INFO_2W info{3, n.data(), env.data(), driver.data(), data.data(), driver.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    }
    void add_printer(const std::u16string& name, const std::u16string& driver)
    {
        // Puts the record straight into the simulated store instead of calling the spooler's
        // function for adding a printer.
        spooler::PrinterRecord record;
        record.name = name;
        record.driver = driver;
        record.port = u"LPT1:";
        spooler::store_put_printer(record);
    }
    // A resource container at a path below the state directory.
    void write_container(const std::string& relative, const std::vector<win32::ResourceItem>& items)
    {
        const std::filesystem::path path = std::filesystem::path(state_) / relative;
        // An ofstream does not create missing directories, so they are made first.
        std::filesystem::create_directories(path.parent_path());
        const std::string bytes = win32::resource_table_build(items);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Returns null when the printer cannot be opened. The caller owns the handle and has to close
    // it.
    static HANDLE open(const char16_t* name, DWORD access = PRINTER_ALL_ACCESS)
    {
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE handle = nullptr;
        return OpenPrinterW(n.data(), &handle, &defaults) ? handle : nullptr;
    }
    // A printer-data value as bytes, empty when missing.
    static std::vector<BYTE> value(HANDLE printer, const char16_t* name, DWORD* type = nullptr)
    {
        std::u16string n = name;
        DWORD needed = 0, t = 0;
        // Asks for the size with no buffer, which a value that has data answers with
        // ERROR_MORE_DATA. Missing and zero-length values both come back empty, and type is then
        // left untouched.
        if (GetPrinterDataW(printer, n.data(), &t, nullptr, 0, &needed) != ERROR_MORE_DATA || needed == 0)
            return {};
        std::vector<BYTE> out(needed);
        GetPrinterDataW(printer, n.data(), &t, out.data(), needed, &needed);
        if (type)
            *type = t;
        return out;
    }
    static std::u16string text_value(HANDLE printer, const char16_t* name)
    {
        std::vector<BYTE> bytes = value(printer, name);
        std::u16string out;
        // Joins two bytes into one character, low byte first: 0x41 0x00 becomes 'A'. An odd last
        // byte is dropped.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        // Removes the stored terminators, so the result compares equal to a plain literal.
        while (!out.empty() && out.back() == 0)
            out.pop_back();
        return out;
    }
    // A string of the resource module in the build's bin directory.
    static std::u16string resource_string(UINT id)
    {
        // Loaded as data only, so none of the module's code runs.
        HMODULE resources = LoadLibraryExW(in_bin("dorvkzir.xrs").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Starts out as zeros, so a missing module or string gives an empty text and not an error.
        WCHAR text[261] = {};
        if (resources != nullptr) {
            LoadStringW(resources, id, text, 261);
            FreeLibrary(resources);
        }
        return text;
    }
    std::string state_;
};

}  // namespace shell_test
