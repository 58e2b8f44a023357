// Locks, the module directory and the resource module's reference count.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/tests/base/runtime_fixture.h"
#include "driver_core/ui_module/ui_services.h"
#include "platform/win32/critical_section.h"
#include "platform/win32/handle.h"
#include "platform/win32/sync.h"

namespace {

using runtime_test::DriverDirectory;
using runtime_test::string_item;

// InitLock checks its index against the current module kind, so index 7 is refused for the user
// interface module and accepted for the rendering module. The same lock name also maps
// differently: locale is 6 in one and 7 in the other, and the item library lock has no index (-1)
// outside rendering. The kind is global state, so it is set back before the reentrancy part
// begins.
TEST(RuntimeLocks, CountFollowsTheModuleAndLocksAreReentrant)
{
    rt_SetModuleKind(RT_MODULE_USER_INTERFACE);
    EXPECT_EQ(InitLock(7), 0);
    EXPECT_EQ(InitLock(-1), 0);
    EXPECT_EQ(rt_LockFor(RT_LOCK_LOCALE), 6);
    EXPECT_EQ(rt_LockFor(RT_LOCK_ITEM_LIBRARY), -1);
    rt_SetModuleKind(RT_MODULE_RENDERING);
    EXPECT_EQ(InitLock(7), 1);
    EXPECT_EQ(rt_LockFor(RT_LOCK_LOCALE), 7);
    EXPECT_EQ(rt_LockFor(RT_LOCK_ITEM_LIBRARY), 4);
    DeleteLock(7);
    rt_SetModuleKind(RT_MODULE_USER_INTERFACE);

    ASSERT_EQ(InitLock(1), 1);
    EXPECT_EQ(InitLock(1), 1) << "created before";
    EnterLock(1);
    EnterLock(1);
    bool other_entered = false;
    // The thread starts while this one holds the lock twice. A plain bool is enough for the result
    // because it is read only after join, which orders the write before the read.
    std::thread other([&] {
        EnterLock(1);
        other_entered = true;
        LeaveLock(1);
    });
    // One leave is needed for each enter. With a single leave this thread would still own the lock
    // and the join below would never return.
    LeaveLock(1);
    LeaveLock(1);
    other.join();
    EXPECT_TRUE(other_entered);
    DeleteLock(1);
    EXPECT_EQ(IsLockCreated(1), 0);
}

TEST(RuntimeLocks, RenderingModuleCreatesEightLocks)
{
    rt_SetModuleKind(RT_MODULE_RENDERING);
    // Locks outlive a test, so all eight are removed first to start from a known state. DeleteLock
    // therefore has to accept an index that was never created.
    for (int i = 0; i < 8; ++i)
        DeleteLock(i);
    // Lock 0 exists beforehand, so rt_CreateLocks needs no new critical section for it and the
    // injected failure falls on lock 1. The loop after the call then expects lock 0 to be gone
    // too: a failed creation rolls back the whole set.
    InitLock(0);
    win32::fail_next_critical_sections(1);  // lock 1
    EXPECT_EQ(rt_CreateLocks(RT_MODULE_RENDERING), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(IsLockCreated(i), 0) << i;
    // The injected failure was good for one critical section, so the same call now succeeds.
    ASSERT_EQ(rt_CreateLocks(RT_MODULE_RENDERING), 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(IsLockCreated(i), 1) << i;
    rt_DeleteLocks();
    EXPECT_EQ(IsLockCreated(7), 0);
    rt_SetModuleKind(RT_MODULE_USER_INTERFACE);
}

TEST_F(DriverDirectory, ModuleDirectoryNeedsRoomFor260Characters)
{
    install({});
    WCHAR buf[260];
    // A marker that shows a refused call leaves the buffer untouched.
    buf[0] = u'x';
    // The size is in bytes: 260 characters of two bytes need 520, so 518 is one character short,
    // even though the directory itself is much shorter.
    EXPECT_EQ(GetModuleDirectory(buf, 518), 0);
    EXPECT_EQ(buf[0], u'x');
    ASSERT_EQ(GetModuleDirectory(buf, 520), 1);
    EXPECT_EQ(std::u16string(buf), u"c:\\driver\\");
}

TEST_F(DriverDirectory, ResourceModuleIsCountedAndUnloadedByTheLastRelease)
{
    install({string_item(16, u"Size12")});
    EXPECT_EQ(rt_ResourceModuleReferences(), 0);
    {
        // Each bracket holds one reference for the length of its scope. Two nested ones give a
        // count of 2, and the module stays loaded until the second destructor has run.
        ResourceBracket outer;
        ResourceBracket inner;
        EXPECT_EQ(rt_ResourceModuleReferences(), 2);
        EXPECT_NE(GetModuleHandleW(u"dorvkzir.xrs"), nullptr);
    }
    EXPECT_EQ(rt_ResourceModuleReferences(), 0);
    EXPECT_EQ(GetModuleHandleW(u"dorvkzir.xrs"), nullptr) << "unloaded";
    ReleaseResourceModule();
    EXPECT_EQ(rt_ResourceModuleReferences(), 0) << "a count of 0 stays 0";

    // With no module loaded, GetResourceModule loads it on demand and takes one reference. Later
    // calls return the same handle and leave the count at 1.
    HMODULE lazy = GetResourceModule();
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(rt_ResourceModuleReferences(), 1) << "the lazy load keeps its reference";
    EXPECT_EQ(GetResourceModule(), lazy);
    EXPECT_EQ(rt_ResourceModuleReferences(), 1);

    WCHAR name[40];
    // The stem comes from string 16: "Size12" loses its digits and becomes "Size", then the index
    // plus one is appended, so index 0 gives "Size1" and index 4 gives "Size5".
    ASSERT_EQ(MakeCustomPaperName(0, name), 1);
    EXPECT_EQ(std::u16string(name), u"Size1") << "trailing digits go before the number";
    MakeCustomPaperName(4, name);
    EXPECT_EQ(std::u16string(name), u"Size5");
    EXPECT_EQ(MakeCustomPaperName(0, nullptr), 0);
}

TEST_F(DriverDirectory, WithoutTheResourceModuleLookupsFallBack)
{
    install({});
    // A load that fails leaves the count at 0, so there is no reference for a caller to give back.
    LoadResourceModule();
    EXPECT_EQ(GetResourceModule(), nullptr);
    EXPECT_EQ(rt_ResourceModuleReferences(), 0);
    WCHAR name[40];
    // With no string to take a stem from, the name falls back to "Custom", and index 2 still
    // becomes 3.
    ASSERT_EQ(MakeCustomPaperName(2, name), 1);
    EXPECT_EQ(std::u16string(name), u"Custom3");
    DWORD language = 0;
    EXPECT_EQ(GetUiLanguage(&language), 0);
    EXPECT_EQ(IsRtlLanguage(), 0);
    WCHAR path[300];
    EXPECT_EQ(GetSpecialFolderPath(0, path, 300), 0);
}

TEST_F(DriverDirectory, RightToLeftLanguagesAndSpecialFolders)
{
    // String 5146 holds the language as decimal text. The folder strings are pieces of the path:
    // 9374 is the common part and 9378 is the subfolder for index 2.
    install({string_item(5146, u"1037"), string_item(9374, u"Pkg"), string_item(9378, u"Stamps")});
    DWORD language = 0;
    ASSERT_EQ(GetUiLanguage(&language), 1);
    EXPECT_EQ(language, 1037u);
    // Empties the record of earlier boxes so that the count below covers this call alone.
    win32::message_box_take();
    ShowMessage(nullptr, u"text", u"caption", MB_OK);
    auto shown = win32::message_box_take();
    ASSERT_EQ(shown.size(), 1u);
    // For a right-to-left language the two layout flags are added to the style the caller passed.
    EXPECT_EQ(shown[0].style, MB_OK | MB_RTLREADING | MB_RIGHT);

    WCHAR path[300];
    ASSERT_EQ(GetSpecialFolderPath(2, path, 300), 1);
    EXPECT_EQ(std::u16string(path), u"c:\\Users\\Public\\Documents\\Pkg\\Stamps");
    EXPECT_EQ(GetSpecialFolderPath(1, path, 300), 0) << "string 9377 is missing";
    EXPECT_EQ(GetSpecialFolderPath(4, path, 300), 0);
    EXPECT_EQ(GetSpecialFolderPath(0, path, 10), 0) << "does not fit the caller's buffer";
    // With no common documents folder the path starts at the root of C: instead. Index 0 adds no
    // subfolder, so only the package name follows.
    win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, u"");
    ASSERT_EQ(GetSpecialFolderPath(0, path, 300), 1);
    EXPECT_EQ(std::u16string(path), u"C:\\Pkg");
    win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, u"c:\\Users\\Public\\Documents");
}

// The module lock is taken by a module's entry point, which runs under the loader's lock: a
// call that holds the module lock while it waits for the loader deadlocks against it.
struct LoaderWaitCase {
    const char* call;
    // A release has something to unload only when a reference exists, so that case loads the
    // module first.
    bool resource_loaded_first;
    void (*run)();
};

const LoaderWaitCase kLoaderWaitCases[] = {
    {"GetModuleDirectory", false,
     [] {
         // sizeof gives 520 bytes here, which is the smallest size the call accepts.
         WCHAR directory[MAX_PATH];
         GetModuleDirectory(directory, sizeof directory);
     }},
    {"LoadResourceModule", false, [] { LoadResourceModule(); }},
    {"ReleaseResourceModule", true, [] { ReleaseResourceModule(); }},
};

// Three threads show the lock order. The holder loads a helper module that keeps the loader busy,
// the caller runs the tested function and gets stuck behind it, and the asker calls a function
// that needs the module lock. If the asker finishes, the caller was not holding that lock while it
// waited.
TEST_F(DriverDirectory, NoCallWaitsForTheLoaderUnderTheModuleLock)
{
    const std::u16string helper =
        win32::windows_path(std::string(DRIVER_CORE_TEST_HELPER_DIR) + "/loader_hold_module.dll");
    for (const LoaderWaitCase& c : kLoaderWaitCases) {
        SCOPED_TRACE(c.call);
        install({string_item(16, u"Size12")});
        if (c.resource_loaded_first) {
            LoadResourceModule();
            ASSERT_EQ(rt_ResourceModuleReferences(), 1);
        }
        // The events exist before the holder thread starts because the test and the helper module
        // meet through their names. Both are manual-reset, so once set they stay set.
        HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, u"loader_hold_entered");
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"loader_hold_release");
        HMODULE held = nullptr;
        std::thread holder([&] { held = LoadLibraryW(helper.c_str()); });
        ASSERT_EQ(WaitForSingleObject(entered, 5000), WAIT_OBJECT_0) << "the helper module holds the loader";
        std::thread caller(c.run);
        Sleep(200);  // the caller now waits for the loader
        std::atomic<bool> module_lock_taken{false};
        std::thread asker([&] {
            GetModuleHandleOfDriver();
            module_lock_taken = true;
        });
        // Polls for at most 300 times 10 ms, about three seconds, and stops early once the lock
        // was taken.
        for (int i = 0; i < 300 && !module_lock_taken; ++i)
            Sleep(10);
        EXPECT_TRUE(module_lock_taken) << "the module lock is held while the loader is waited for";
        // The check above does not abort the test, so this line always follows it. The loader must
        // be released before the joins, since all three threads may be waiting on it.
        SetEvent(release);
        holder.join();
        caller.join();
        asker.join();
        ASSERT_NE(held, nullptr);
        FreeLibrary(held);
        CloseHandle(entered);
        CloseHandle(release);
        // LoadResourceModule leaves a reference behind, so the count is drained before the next
        // case expects to start from zero.
        while (rt_ResourceModuleReferences() > 0)
            ReleaseResourceModule();
        SetModuleHandle(nullptr);
        // Every pass calls install again, so the driver is unloaded here and the handle cleared,
        // leaving no stale handle in the fixture.
        FreeLibrary(driver_);
        driver_ = nullptr;
    }
}

}  // namespace
