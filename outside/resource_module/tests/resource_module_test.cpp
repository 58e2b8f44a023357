// The built resource module holds the strings the driver reads, and the numbers read as numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

TEST(ResourceModule, HoldsTheStringsTheDriverReads)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    for (UINT id : {16u, 17u, 18u, 5146u, 9374u, 9377u, 9378u, 9379u, 5139u, 5140u, 5141u, 5142u, 5143u, 5144u, 7u, 12u}) {
        WCHAR text[64];
        EXPECT_GT(LoadStringW(module, id, text, 64), 0) << id;
    }
    // The language ids and the emboldening number are decimal numbers.
    for (UINT id : {17u, 18u, 5146u}) {
        WCHAR text[8];
        const int n = LoadStringW(module, id, text, 8);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(text[i] >= u'0' && text[i] <= u'9') << id;
    }
    FreeLibrary(module);
}

TEST(ResourceModule, HoldsThePageHelpersTexts)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    for (UINT id : {9363u, 9364u, 9365u, 372u, 373u, 460u, 461u, 441u, 442u, 748u, 749u}) {
        WCHAR text[160];
        EXPECT_GT(LoadStringW(module, id, text, 160), 0) << id;
    }
    // The composer reads these as single characters and short parts.
    struct Part {
        UINT id;
        const char16_t* text;
    };
    for (const Part& p : {Part{5188, u"&"}, Part{466, u":"}, Part{9241, u"."}, Part{9214, u"(&W)"}, Part{9213, u"(&L)"}}) {
        WCHAR text[16];
        ASSERT_GT(LoadStringW(module, p.id, text, 16), 0) << p.id;
        EXPECT_EQ(std::u16string(text), p.text) << p.id;
    }
    // The slot list fills the size texts with two strings.
    for (UINT id : {9254u, 9255u}) {
        WCHAR text[64];
        ASSERT_GT(LoadStringW(module, id, text, 64), 0) << id;
        const std::u16string format(text);
        EXPECT_NE(format.find(u"%1s"), std::u16string::npos) << id;
        EXPECT_NE(format.find(u"%2s"), std::u16string::npos) << id;
    }
    FreeLibrary(module);
}
