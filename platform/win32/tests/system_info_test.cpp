// Injected user, locale, version and folders, and the recording message box.
#include <gtest/gtest.h>

#include "platform/win32/activation_context.h"
#include "platform/win32/last_error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/system_info.h"

// Checks the queries about user, locale, version and folders, and the recorders for message boxes
// and debug output. Tests inject a setting through the win32 functions, call the Win32 function
// that reads it and compare value, returned size and last error. Injected settings outlive a
// single call, so tests set them again before they end. The recorders are emptied first, so that
// earlier output does not count. Activation contexts are only checked for handing out handles and
// cookies.
TEST(SystemInfo, UserNameSizeProtocolAndFailure)
{
    win32::set_user_name(u"Alice");
    WCHAR buf[8];
    DWORD size = 3;
    SetLastError(0);
    EXPECT_FALSE(GetUserNameW(buf, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // On failure the size needed is stored: five letters and the terminator make 6.
    EXPECT_EQ(size, 6u);
    size = 8;
    EXPECT_TRUE(GetUserNameW(buf, &size));
    EXPECT_EQ(std::u16string(buf), u"Alice");
    win32::set_user_name(u"", true);
    EXPECT_FALSE(GetUserNameW(buf, &size));
    win32::set_user_name(u"");
}

TEST(SystemInfo, LocaleAnswersAndUnreadableLocale)
{
    win32::LocaleSettings japan;
    japan.country = 81;
    japan.measure = 0;
    win32::set_locale(japan);
    WCHAR buf[8];
    // The returned length includes the terminator, so "81" gives 3.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 8), 3);
    EXPECT_EQ(std::u16string(buf), u"81");
    // A null buffer of size 0 only asks for the length: one digit and the terminator.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, nullptr, 0), 2);
    // Two characters hold "81" but not its terminator, so nothing counts as written and 0 is
    // returned.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    japan.readable = false;
    win32::set_locale(japan);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 8), 0);
    win32::set_locale({});
}

TEST(SystemInfo, VersionTestsCompareMajorAndMinorTogether)
{
    struct Case {
        DWORD major, minor;
        bool at_least_5_1, at_least_6_2;
    };
    // 10.0 is the telling case: its minor 0 is below 2, yet it is at least 6.2, because the minor
    // number matters only when the major ones are equal.
    const Case cases[] = {{5, 0, false, false}, {5, 1, true, false}, {6, 1, true, false}, {6, 2, true, true}, {10, 0, true, true}};
    for (const Case& c : cases) {
        win32::VersionSettings v;
        v.major = c.major;
        v.minor = c.minor;
        win32::set_version(v);
        auto at_least = [](DWORD major, DWORD minor) {
            OSVERSIONINFOEXW want{};
            want.dwOSVersionInfoSize = sizeof want;
            want.dwMajorVersion = major;
            want.dwMinorVersion = minor;
            // Each call adds the condition for one field to the mask, so the second must start
            // from the first one's result.
            ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
            mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
            return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
        };
        EXPECT_EQ(at_least(5, 1), c.at_least_5_1) << c.major << "." << c.minor;
        EXPECT_EQ(at_least(6, 2), c.at_least_6_2) << c.major << "." << c.minor;
    }
    win32::VersionSettings broken;
    broken.readable = false;
    win32::set_version(broken);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_FALSE(GetVersionExW(&info));
    // Default settings are readable again and report version 6.2.
    win32::set_version({});
    EXPECT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 2u);
}

TEST(MessageBox, RecordsAndAnswersFromTheScriptThenTheDefaultButton)
{
    win32::message_box_take();
    // The script holds one answer, used up by the first box. The second falls back to its default
    // button, the second of Yes and No, and the third to its first button, OK.
    win32::message_box_script({IDNO});
    EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Driver", MB_YESNO | MB_RTLREADING), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Driver", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Fine", u"Driver", MB_OKCANCEL), IDOK);
    const auto shown = win32::message_box_take();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, u"Sure?");
    EXPECT_EQ(shown[0].style, MB_YESNO | MB_RTLREADING);
    // Taking the records also empties them.
    EXPECT_TRUE(win32::message_box_take().empty());
}

TEST(SystemInfo, FoldersAndDebugOutput)
{
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), u"c:\\Users\\Public\\Documents");
    // An empty path makes the folder lookup fail; the usual path is set again afterwards.
    win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, u"");
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, path), E_FAIL);
    win32::set_folder_path(CSIDL_COMMON_DOCUMENTS, u"c:\\Users\\Public\\Documents");
    win32::debug_output_take();
    OutputDebugStringW(u"line\r\n");
    EXPECT_EQ(win32::debug_output_take(), std::vector<std::u16string>{u"line\r\n"});
}

TEST(SystemInfo, WindowsAndSystemDirectoriesUseTheSizeProtocol)
{
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(path), u"c:\\Windows");
    // On success the length excludes the terminator. The path has 19 characters, so a buffer of 20
    // just fits; with 19 the call returns the 20 it needs instead.
    EXPECT_EQ(GetSystemDirectoryW(path, 20), 19u);
    EXPECT_EQ(std::u16string(path), u"c:\\Windows\\System32");
    EXPECT_EQ(GetSystemDirectoryW(path, 19), 20u) << "no room for the terminator: the size needed";
    // Without a buffer the size needed is returned: 10 characters and the terminator.
    EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), 11u);
    win32::set_folder_path(CSIDL_WINDOWS, u"d:\\Win\\");
    EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 6u) << "without its trailing backslash";
    win32::set_folder_path(CSIDL_WINDOWS, u"");
    // With no folder set the call reports failure as 0.
    EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 0u);
    win32::set_folder_path(CSIDL_WINDOWS, u"c:\\Windows");
}

TEST(ActivationContext, EveryContextIsAcceptedAndChangesNothing)
{
    ACTCTXW request{sizeof(ACTCTXW)};
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ULONG_PTR first = 0, second = 0;
    EXPECT_TRUE(ActivateActCtx(context, &first));
    EXPECT_TRUE(ActivateActCtx(context, &second));
    EXPECT_NE(first, second);
    // Cookies are given back in reverse order, the latest activation first.
    EXPECT_TRUE(DeactivateActCtx(0, second));
    EXPECT_TRUE(DeactivateActCtx(0, first));
    ReleaseActCtx(context);
    EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

