// Loading modules by an ANSI path with an altered search path, and the built-in kernel32
// that code looks the module functions up in.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

std::string helper_path(const char* file)
{
    return win32::wide_to_utf8(win32::windows_path(std::string(WIN32_TEST_HELPER_DIR) + "/" + file));
}

TEST(ModuleLoading, Kernel32IsBuiltInWithTheModuleFunctions)
{
    HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
    ASSERT_NE(kernel32, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"kernel32.dll"), kernel32);
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\KERNEL32.DLL"), kernel32);
    EXPECT_TRUE(FreeLibrary(kernel32));
    EXPECT_TRUE(FreeLibrary(kernel32));  // never unloaded
    EXPECT_EQ(GetModuleHandleW(u"KERNEL32"), kernel32);

    using LoadEx = HMODULE (*)(LPCSTR, HANDLE, DWORD);
    using Free = BOOL (*)(HMODULE);
    using Lookup = FARPROC (*)(HMODULE, LPCSTR);
    auto load = win32::proc_as<LoadEx>(GetProcAddress(kernel32, "LoadLibraryExA"));
    auto free = win32::proc_as<Free>(GetProcAddress(kernel32, "FreeLibrary"));
    auto lookup = win32::proc_as<Lookup>(GetProcAddress(kernel32, "GetProcAddress"));
    ASSERT_EQ(load, &LoadLibraryExA);
    ASSERT_EQ(free, &FreeLibrary);
    ASSERT_EQ(lookup, &GetProcAddress);
    // Through the looked-up functions alone, as a caller that resolved them once does.
    HMODULE module = load(helper_path("altered_path_neighbour.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << GetLastError();
    auto value = win32::proc_as<int (*)()>(lookup(module, "altered_path_neighbour_value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    EXPECT_TRUE(free(module));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel32, "CreateFileA"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

// The altered search path lets a module's DllMain find the neighbours of its own directory by
// their bare names; without it they are looked for beside the program.
TEST(ModuleLoading, AlteredSearchPathFindsTheModulesNeighbours)
{
    struct Case {
        DWORD flags;
        int found;
    };
    const std::string path = helper_path("altered_path_module.dll");
    for (const Case& c : {Case{LOAD_WITH_ALTERED_SEARCH_PATH, 1}, Case{0, 0}, Case{LOAD_WITH_ALTERED_SEARCH_PATH, 1}}) {
        SCOPED_TRACE(c.flags);
        HMODULE module = LoadLibraryExA(path.c_str(), nullptr, c.flags);
        ASSERT_NE(module, nullptr) << GetLastError();
        auto* found = reinterpret_cast<int*>(GetProcAddress(module, "altered_path_neighbour_found"));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, c.found);
        EXPECT_EQ(GetModuleHandleW(u"altered_path_neighbour.dll") != nullptr, c.found == 1);
        EXPECT_TRUE(FreeLibrary(module));
        // Its neighbour went with it.
        EXPECT_EQ(GetModuleHandleW(u"altered_path_neighbour.dll"), nullptr);
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExA(nullptr, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
