// Loading code and data modules, their exports, entry points, file names and resources.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Checks module loading from four sides: a shared object with code, a container holding only
// resources, loads that must fail, and a module registered from a table inside the program. Files
// under TEST_MODULE_DIR are named through windows_name, so the loader is handed Windows-form
// paths, and module_file_name reads a loaded module's path back for comparison. Tests that check
// an error code clear the last error first or read it straight after the failing call, because a
// later call could replace it.
std::u16string windows_name(const std::string& file)
{
    return win32::windows_path(std::string(TEST_MODULE_DIR) + "/" + file);
}

std::u16string module_file_name(HMODULE module)
{
    // The returned length leaves out the terminator, so the string is built from the count and not
    // by searching for a zero.
    WCHAR buf[1024];
    const DWORD n = GetModuleFileNameW(module, buf, 1024);
    return std::u16string(buf, n);
}

TEST(Module, DllNameLoadsTheSharedObjectAndRunsItsEntryPoint)
{
    // The expected file name further down ends in .so, so this .dll name also checks that the
    // loader maps one to the other.
    const std::u16string name = windows_name("win32_test_module.dll");
    ASSERT_EQ(name.find(u'/'), std::u16string::npos);
    HMODULE module = LoadLibraryW(name.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();

    // GetProcAddress returns the address of data as well as of functions. This pointer reads the
    // module's live counter, so the check after the second load sees any further attach.
    auto* attached = reinterpret_cast<int*>(GetProcAddress(module, "test_module_attached"));
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(*attached, 1);
    auto add = win32::proc_as<int (*)(int, int)>(GetProcAddress(module, "test_module_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // A decorated name comes from the module's export table.
    EXPECT_EQ(win32::proc_as<int (*)(int, int)>(GetProcAddress(module, "?test_module_add@@YAHHH@Z")), add);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "no_such_export"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(module, "?no_such_export@@YAHXZ"), nullptr);

    // A second load shares the module; the entry point runs once.
    HMODULE again = LoadLibraryW(name.c_str());
    // Two loads now hold two references, and GetModuleHandleW adds none, so exactly two
    // FreeLibrary calls are due below.
    EXPECT_EQ(again, module);
    EXPECT_EQ(*attached, 1);
    EXPECT_EQ(GetModuleHandleW(u"WIN32_TEST_MODULE.DLL"), module);

    // The module finds its own handle from an address, and its file name in Windows form.
    auto self = win32::proc_as<HMODULE (*)()>(GetProcAddress(module, "test_module_self"));
    EXPECT_EQ(self(), module);
    EXPECT_EQ(module_file_name(module), windows_name("win32_test_module.so"));

    WCHAR text[16];
    EXPECT_EQ(LoadStringW(module, 1, text, 16), 5);
    EXPECT_EQ(std::u16string(text), u"first");
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(300));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(SizeofResource(module, res), 4u);
    EXPECT_EQ(static_cast<BYTE*>(LockResource(LoadResource(module, res)))[0], 0xde);

    // The count is kept in the test because the module's own variables are gone once it is
    // unloaded, which is just when detach has to be observed.
    int detached = 0;
    *reinterpret_cast<int**>(GetProcAddress(module, "test_module_detach_counter")) = &detached;
    // The first call takes the references from 2 to 1 and must not run the entry point; the second
    // reaches 0 and does.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(detached, 0);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(detached, 1);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Module, DataModuleGivesResourcesAndRunsNothing)
{
    const std::u16string name = windows_name("test_data.xrs");
    HMODULE data = LoadLibraryExW(name.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(data, nullptr) << GetLastError();
    EXPECT_EQ(GetProcAddress(data, "anything"), nullptr);

    // The capacity counts the terminator and the answer does not: capacity 4 leaves room for three
    // characters and gives 3.
    struct Case {
        UINT id;
        int capacity;
        int answer;
        std::u16string text;
    };
    const Case cases[] = {
        {16, 32, 6, u"Custom"},
        {16, 4, 3, u"Cus"},  // cut to the capacity and terminated
        {17, 32, 14, u"caf\u00e9 \"quoted\"\n"},
        {20, 32, 0, u""},  // empty counts as missing
        {99, 32, 0, u""},
    };
    for (const Case& c : cases) {
        // Starting with 'x' proves that a missing string still writes a terminator; an untouched
        // buffer would compare as "x".
        WCHAR buf[32] = {u'x'};
        EXPECT_EQ(LoadStringW(data, c.id, buf, c.capacity), c.answer) << c.id;
        EXPECT_EQ(std::u16string(buf), c.text) << c.id;
    }
    // With capacity 0 LoadStringW stores a pointer to the resource's own characters instead of
    // copying them. The returned length, 6, has to bound the read, since no terminator is promised
    // there.
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(data, 16, reinterpret_cast<LPWSTR>(&direct), 0), 6);
    EXPECT_EQ(std::u16string(direct, 6), u"Custom");

    HRSRC glyphs = FindResourceW(data, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(260));
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(SizeofResource(data, glyphs), 6u);
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(data, glyphs))), 6), "GLYPHS");

    // A language other than 0 finds only its own resource; 0 finds any.
    auto text_in = [&](WORD language) -> std::u16string {
        HRSRC found = FindResourceExW(data, RT_STRING, MAKEINTRESOURCEW(30), language);
        if (found == nullptr)
            return u"(none)";
        const auto* chars = static_cast<const WCHAR*>(LockResource(LoadResource(data, found)));
        return std::u16string(chars, SizeofResource(data, found) / sizeof(WCHAR));
    };
    EXPECT_EQ(text_in(1033), u"English");
    EXPECT_EQ(text_in(1041), u"Japanese");
    EXPECT_EQ(text_in(1036), u"(none)");
    // Reads the error left by the failed lookup of 1036 just above, so no other call may come
    // between them.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(text_in(0), u"English");
    // FindResourceExW takes the type before the name, the reverse of FindResourceW, so this is the
    // same GLYPHS resource that was found above.
    EXPECT_EQ(FindResourceExW(data, MAKEINTRESOURCEW(260), MAKEINTRESOURCEW(6), 1033), nullptr)
        << "a neutral resource is not one of a language";
    EXPECT_TRUE(FreeLibrary(data));
}

TEST(Module, LoadFailures)
{
    const std::string dir = win32::create_temporary_directory("module_test");
    const std::string junk = dir + "/junk.xrs";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a load reads it.
    std::ofstream(junk) << "not a container";
    struct Case {
        std::u16string name;
        DWORD flags;
        DWORD error;
    };
    const Case cases[] = {
        {windows_name("missing.dll"), 0, ERROR_MOD_NOT_FOUND},
        {windows_name("missing.xrs"), LOAD_LIBRARY_AS_DATAFILE, ERROR_MOD_NOT_FOUND},
        {win32::windows_path(junk), LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_FORMAT},
        {win32::windows_path(junk), 0, ERROR_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(c.name.c_str(), nullptr, c.flags), nullptr) << win32::wide_to_utf8(c.name);
        EXPECT_EQ(GetLastError(), c.error) << win32::wide_to_utf8(c.name);
    }
    win32::remove_directory_tree(dir);
}

TEST(Module, BuiltinModulesAndFileNameBuffer)
{
    // The null pair ends the table. Static storage keeps it valid after the test returns, as
    // nothing here unregisters the module.
    static const win32::BuiltinExport exports[] = {
        {"Answer", reinterpret_cast<FARPROC>(+[]() -> INT_PTR { return 42; })},
        {nullptr, nullptr},
    };
    win32::register_builtin_module("builtin_test.dll", exports);
    // Folder and letter case both differ from the registered name, so the match has to rest on the
    // file name alone.
    HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\BUILTIN_TEST.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "Answer")(), 42);
    EXPECT_TRUE(FreeLibrary(module));

    const std::u16string full = module_file_name(nullptr);
    ASSERT_GT(full.size(), 4u);
    WCHAR small[4];
    SetLastError(0);
    // A cut name returns the buffer size, 4, while the buffer holds three characters and a
    // terminator.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(small), full.substr(0, 3));
}

}  // namespace
