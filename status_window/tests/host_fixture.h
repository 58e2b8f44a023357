// A status-monitor host for the tests: the status window loaded by name and driven from the
// test's thread, with the real status manager beside it and the test as the language monitor.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "outside/status_manager/status_manager.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/ui/ui.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "status_window/tests/registry_values.h"

namespace psw_test {

using InitializeFn = int (*)(LPCSTR, ULONG_PTR, ULONG_PTR, HWND*, HWND*, HACCEL*, int*);
using WindowFn = int (*)(HWND, ULONG_PTR);
using DestroyFn = int (*)(HWND);

// The exports of the status window as a host binds them.
struct StatusWindowExports {
    HMODULE module = nullptr;
    InitializeFn initialize = nullptr;
    WindowFn display = nullptr;
    WindowFn close = nullptr;
    DestroyFn destroy = nullptr;

    bool load()
    {
        module = LoadLibraryW(u"K604ZZZ.dll");
        if (module == nullptr)
            return false;
        initialize = win32::proc_as<InitializeFn>(GetProcAddress(module, "InitializeStatusWindowEx"));
        display = win32::proc_as<WindowFn>(GetProcAddress(module, "DisplayStatusWindow"));
        close = win32::proc_as<WindowFn>(GetProcAddress(module, "CloseStatusWindow"));
        destroy = win32::proc_as<DestroyFn>(GetProcAddress(module, "DestroyStatusWindow"));
        return initialize && display && close && destroy;
    }
};

// The first descendant with the id.
inline HWND find_control(HWND top, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        top,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (GetDlgCtrlID(w) == s->id) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A fresh machine with the printer "Colour Laser" on USB001 and its driver.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("status_window");
        win32::set_state_directory(dir_);
        win32::set_user_name(u"alice");
        spooler::DriverRecord driver;
        driver.name = u"Colour Laser Driver";
        ASSERT_TRUE(spooler::store_put_driver(driver));
        add_printer(u"Colour Laser");
        ui::set_monitors({});
        ASSERT_TRUE(exports_.load());
        // One reference held for the whole run: the manager makes its request router once and
        // keeps it, which the leak check would count as lost were the library unloaded.
        static const HMODULE held = LoadLibraryW(u"QOTRAZ.DLL");
        (void)held;
        manager_ = LoadLibraryW(u"QOTRAZ.DLL");
        ASSERT_NE(manager_, nullptr);
        open_ = win32::proc_as<decltype(&OpenManagerExW)>(GetProcAddress(manager_, "OpenManagerExW"));
        update_ = win32::proc_as<decltype(&UpdatePrinterStatusW)>(GetProcAddress(manager_, "UpdatePrinterStatusW"));
        close_manager_ = win32::proc_as<decltype(&CloseManager)>(GetProcAddress(manager_, "CloseManager"));
        set_router_ = win32::proc_as<decltype(&StatusManagerSetRouter)>(GetProcAddress(manager_, "StatusManagerSetRouter"));
        ASSERT_TRUE(open_ && update_ && close_manager_ && set_router_);
        ASSERT_EQ(open_(u"Colour Laser", u"\\\\.\\wjlmon", SM_MODE_PROVIDER, &provider_), SM_OK);
        ui::shell_calls_take();
        ui::help_calls_take();
    }
    void TearDown() override
    {
        if (window_ != nullptr && IsWindow(window_))
            exports_.destroy(window_);
        drain();
        set_router_(nullptr, nullptr);
        close_manager_(provider_);
        FreeLibrary(manager_);
        FreeLibrary(exports_.module);
        ui::set_monitors({});
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    void add_printer(const std::u16string& name)
    {
        spooler::PrinterRecord printer;
        printer.name = name;
        printer.port = u"USB001";
        printer.driver = u"Colour Laser Driver";
        ASSERT_TRUE(spooler::store_put_printer(printer));
    }

    // A value as the language monitor writes it.
    void publish(const char16_t* name, const void* data, DWORD size)
    {
        ASSERT_EQ(update_(provider_, name, static_cast<const BYTE*>(data), size), SM_OK);
    }
    void publish_dword(const char16_t* name, DWORD value) { publish(name, &value, sizeof value); }
    // A queue value: a count, then 580-byte entries with the job's owner at 512.
    void publish_queue(const char16_t* name, const std::vector<std::u16string>& owners)
    {
        std::vector<BYTE> bytes(4 + owners.size() * 580, 0);
        const DWORD count = static_cast<DWORD>(owners.size());
        std::memcpy(bytes.data(), &count, 4);
        for (std::size_t i = 0; i < owners.size(); ++i)
            std::memcpy(bytes.data() + 4 + i * 580 + 512, owners[i].c_str(), owners[i].size() * 2);
        publish(name, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    // "CurrentStatus": six words, numbered 1 to 6.
    void publish_status(DWORD word4)
    {
        DWORD words[6] = {0, 0, 0, word4, 0, 0};
        publish(u"CurrentStatus", words, sizeof words);
    }

    // Watched through the second connection of the monitor (status word 4 bit 0x8 and DualLM)
    // and allowed to be seen by the user.
    void publish_watched()
    {
        publish_dword(u"UserAuthority", 1);
        publish_dword(u"DualLM", 1);
        publish_dword(u"PrinterExtStatus", 0);
        publish_status(0x8);
    }

    int create(const char* printer = "Colour Laser")
    {
        HWND second = nullptr;
        return exports_.initialize(printer, 0, 1, &window_, &second, &accelerators_, &result_);
    }

    // Runs the thread's messages until the condition holds or the time is up.
    bool pump_until(const std::function<bool()>& done, int milliseconds = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        MSG msg;
        for (;;) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quit_code_ = static_cast<int>(msg.wParam);
                    continue;
                }
                if (!TranslateAcceleratorW(window_, accelerators_, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void drain() { pump_until([] { return false; }, 50); }

    // A key press of the host's message loop, through the window's accelerators.
    int press(WPARAM key)
    {
        MSG msg{window_, WM_KEYDOWN, key, 0, 0, {0, 0}, 0};
        return TranslateAcceleratorW(window_, accelerators_, &msg);
    }

    std::string dir_;
    StatusWindowExports exports_;
    HMODULE manager_ = nullptr;
    decltype(&OpenManagerExW) open_ = nullptr;
    decltype(&UpdatePrinterStatusW) update_ = nullptr;
    decltype(&CloseManager) close_manager_ = nullptr;
    decltype(&StatusManagerSetRouter) set_router_ = nullptr;
    HANDLE provider_ = nullptr;
    HWND window_ = nullptr;
    HACCEL accelerators_ = nullptr;
    int result_ = 0;
    int quit_code_ = -1;
};

}  // namespace psw_test
