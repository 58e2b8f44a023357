// A machine for the setting utility's tests: a state directory of its own with the status
// monitor's keys, printers and ports, and the utility's resource module.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/spooler/printer_store.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "setting_utility/shell/utility_app.h"

// Gives each test a machine of its own in a temporary directory that holds the registry and the
// printer store. SetUp creates the directory and finds the utility's module, the helpers then add
// ports, printers and registry values, and TearDown removes the lot. Derived fixtures that
// override SetUp must call this one before they add anything. The helpers return void because
// GoogleTest's ASSERT macros need that; a failed one leaves the helper, not the test that called
// it.
class UtilityMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("utility");
        win32::set_state_directory(dir_);
        // Must follow set_state_directory, so that the store is read from the new directory and
        // not from the last test's.
        spooler::store_reload();
        // With the FROM_ADDRESS flag the name argument is an address inside the wanted module,
        // here that of UtilityMain. The reference count stays unchanged, so no FreeLibrary is due.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&UtilityMain), &module_);
        ASSERT_NE(module_, nullptr);
        AfxSetResourceHandle(module_);
        // The results are thrown away: records from an earlier test must not be counted in this
        // one.
        win32::message_box_take();
        ui::unexpected_windows_take();
    }
    void TearDown() override
    {
        AfxSetResourceHandle(nullptr);
        // Changed before the tree goes, so that the setting doesn't name a deleted directory.
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    void add_port(const std::u16string& name, const std::u16string& monitor, const std::u16string& address = u"",
                  const std::u16string& host = u"")
    {
        // A port with neither address nor host name is allowed; tests use one for the lookups that
        // must fail.
        spooler::PortRecord port;
        port.name = name;
        port.monitor = monitor;
        port.address = address;
        port.host_name = host;
        ASSERT_TRUE(spooler::store_put_port(port));
    }
    void add_printer(const std::u16string& name, const std::u16string& port,
                     const std::u16string& driver = u"QUARN QX-M470")
    {
        spooler::PrinterRecord printer;
        printer.name = name;
        printer.port = port;
        printer.driver = driver;
        ASSERT_TRUE(spooler::store_put_printer(printer));
    }
    // A DWORD or a text under HKEY_LOCAL_MACHINE.
    static void set_machine_value(const std::u16string& key_path, const std::u16string& name, DWORD value)
    {
        HKEY key = nullptr;
        // Creates missing parent keys as well and opens the key if it exists, so a second call can
        // add or replace a value.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  0);
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    static void set_machine_text(const std::u16string& key_path, const std::u16string& name, const std::u16string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  0);
        // The size is in bytes and includes the terminator: a text of one character is stored as 4
        // bytes.
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * 2));
        RegCloseKey(key);
    }
    static std::u16string model_key(const std::u16string& driver = u"QUARN QX-M470")
    {
        return u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\" + driver;
    }

    std::string dir_;
    HMODULE module_ = nullptr;
};
