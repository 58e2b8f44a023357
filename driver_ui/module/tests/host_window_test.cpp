// ClassifyHostWindow over real window chains, its pattern rule, and the system printer
// interface's title from printui.dll or its MUI fallback.
#include <gtest/gtest.h>

#include <string>

#include "driver_ui/common/host_window.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/ui/window.h"

namespace {

using namespace shell_test;

// Builds real window chains and checks which class ClassifyHostWindow gives them from the window
// title, the printer's name, the kind and the module that owns the top window. The fixture
// supplies a stand-alone shell32 module as that owner, and each test rebuilds the chain when it
// needs another title or owner. Titles come from fixed lists first, then from the system printer
// interface's resources, which depend on the user's language in the registry. The last test takes
// the pattern rule alone, without windows.
const win32::BuiltinExport kNoExports[] = {{nullptr, nullptr}};

// The first two kinds go on to title matching in the cases below; the third is turned down even
// when the title matches.
constexpr DWORD kPreferencesSheet = 0x11;
constexpr DWORD kPrinterProperties = 0x12;
constexpr DWORD kApplicationDocument = 0x21;

class HostWindow : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        // The module needs no exports: its handle serves as the instance that marks a window as
        // the shell's.
        win32::register_builtin_module("SHELL32.DLL", kNoExports);
        shell = LoadLibraryW(u"shell32.dll");
        ASSERT_NE(shell, nullptr);
    }
    void TearDown() override
    {
        // The innermost window goes first, because destroying a parent or owner also destroys what
        // hangs on it and would leave the remaining handles stale.
        for (HWND w : {sheet, middle, host})
            if (w != nullptr)
                DestroyWindow(w);
        FreeLibrary(shell);
        ShellServices::TearDown();
    }
    // The shell's window, the dialog that hosts the sheet (titled), and the sheet inside it.
    HWND chain(const std::u16string& title, HINSTANCE host_instance)
    {
        // Windows of an earlier call are destroyed first, so a test can call this repeatedly and
        // handles from the previous chain are no longer valid.
        for (HWND w : {sheet, middle, host})
            if (w != nullptr)
                DestroyWindow(w);
        // The instance given to this top window is what the tests vary to make the host the shell
        // or something else.
        host = CreateWindowExW(0, u"STATIC", u"Printers", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr, host_instance,
                               nullptr);
        // As a popup this window is owned by the host, while the sheet is a true child of this
        // one; the walk upwards has to cross both kinds of link.
        middle = CreateWindowExW(0, u"STATIC", title.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 400, 300, host, nullptr,
                                 nullptr, nullptr);
        sheet = CreateWindowExW(0, u"STATIC", u"Layout", WS_CHILD, 0, 0, 300, 200, middle, nullptr, nullptr, nullptr);
        return sheet;
    }
    // Writes the language as a hexadecimal string into the current user's desktop key. The value
    // stays until the next call, so the order of calls within a test matters.
    void set_user_language(const char16_t* id)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        std::u16string value = id;
        RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(key);
    }
    HMODULE shell = nullptr;
    HWND host = nullptr, middle = nullptr, sheet = nullptr;
};

TEST_F(HostWindow, TitlesDecideTheClass)
{
    struct Case {
        const char16_t* printer;
        const char16_t* title;
        DWORD kind;
        WORD expected;
    };
    // Matching respects case, so "printing preferences" in small letters is unmatched, and the
    // printer's name may stand before or after the words. "Printing Defaults" is recognised too
    // but gives a class of its own.
    const Case cases[] = {
        {u"Office Colour", u"Office Colour Printing Preferences", kPreferencesSheet, HOST_PREFERENCES_TITLE},
        {u"Office Colour", u"Office Colour Printing Defaults", kPreferencesSheet, HOST_DRIVER_TITLE},
        {u"Office Colour", u"Office Colour \u5370\u5237\u8a2d\u5b9a", kPreferencesSheet, HOST_PREFERENCES_TITLE},
        {u"Office Colour", u"\u200F\u200F\u0627\u0646\u062e\u0641\u0627\u0636 \u0645\u0633\u062d\u0648\u0642 "
                           u"\u0627\u0644\u062d\u0628\u0631 Office Colour",
         kPreferencesSheet, HOST_PREFERENCES_TITLE},
        {u"Office Colour", u"Office Colour \u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438 "
                           u"\u0434\u0440\u0443\u043a\u0443",
         kPreferencesSheet, HOST_PREFERENCES_TITLE},
        {u"Office Colour", u"Office Colour printing preferences", kPreferencesSheet, HOST_UNMATCHED},
        {u"Office Colour", u"Office Colour Document Properties", kPreferencesSheet, HOST_UNMATCHED},
        {u"Office Colour", u"Office Colour Printing Preferences", kPrinterProperties, HOST_PREFERENCES_TITLE},
        {u"Office Colour", u"Office Colour Printing Preferences", kApplicationDocument, HOST_NOT_PREFERENCES},
        // A printer whose name holds the words: they must come a second time.
        {u"Printing Preferences Office", u"Printing Preferences Office Printing Preferences", kPreferencesSheet,
         HOST_PREFERENCES_TITLE},
        {u"Printing Preferences Office", u"Printing Preferences Office Properties", kPreferencesSheet,
         HOST_UNMATCHED},
    };
    for (const Case& c : cases) {
        HWND window = chain(c.title, shell);
        EXPECT_EQ(ClassifyHostWindow(window, c.printer, c.kind), c.expected) << win32::wide_to_utf8(c.title);
    }
    // The title is that of the window just below the top: the sheet's own and the shell's do not count.
    HWND window = chain(u"Office Colour", shell);
    // The words now stand in the windows above and below, while the middle one holds just the
    // printer's name.
    SetWindowTextW(sheet, u"Printing Preferences");
    SetWindowTextW(host, u"Printing Preferences");
    EXPECT_EQ(ClassifyHostWindow(window, u"Office Colour", kPreferencesSheet), HOST_UNMATCHED);
}

TEST_F(HostWindow, TheSystemInterfacesOwnTitleComesLast)
{
    // A title of the system printer interface that no list holds.
    write_container("drives/c/Windows/System32/printui.dll", {win32::resource_string_item(15380, u"Druckoptionen")});
    // The word is taken from string 15380 written above, so the match has to come from the module
    // and not from the built-in titles.
    HWND window = chain(u"Office Colour Druckoptionen", shell);
    EXPECT_EQ(ClassifyHostWindow(window, u"Office Colour", kPreferencesSheet), HOST_PRINTUI_TITLE);

    // With a user interface language, the title comes from the MUI fallback file.
    set_user_language(u"0407");
    write_container("drives/c/Windows/MUI/Fallback/0407/printui.dll.mui",
                    {win32::resource_string_item(15380, u"Druckvorgaben")});
    WCHAR title[261] = {};
    ASSERT_TRUE(LoadPrintUiTitle(title, 261));
    EXPECT_EQ(std::u16string(title), u"Druckvorgaben");
    // The window still says "Druckoptionen", but the system title is now "Druckvorgaben", so the
    // earlier match is gone.
    EXPECT_EQ(ClassifyHostWindow(window, u"Office Colour", kPreferencesSheet), HOST_UNMATCHED);
    // Five characters of room give four letters and the terminator; a title cut this way still
    // counts as loaded.
    WCHAR cut[5] = {};
    ASSERT_TRUE(LoadPrintUiTitle(cut, 5));
    EXPECT_EQ(std::u16string(cut), u"Druc");

    set_user_language(u"0411");  // no such fallback file
    // Once a language is set, its missing file is a failure: the title in System32's printui.dll
    // is not used instead, although the window still carries it.
    EXPECT_FALSE(LoadPrintUiTitle(title, 261));
    EXPECT_EQ(ClassifyHostWindow(window, u"Office Colour", kPreferencesSheet), HOST_UNMATCHED);
}

TEST_F(HostWindow, BeforeWindowsXPOnlyTheShellHostsPreferences)
{
    win32::VersionSettings windows2000;
    windows2000.major = 5;
    windows2000.minor = 0;
    win32::set_version(windows2000);
    // The version is cached, so the cache has to be cleared after each change, here and when the
    // default is restored below; otherwise the checks would run with the earlier version.
    rt_ResetVersionCache();
    HWND window = chain(u"Office Colour Printing Preferences", shell);
    EXPECT_EQ(ClassifyHostWindow(window, u"Office Colour", kApplicationDocument), HOST_PREFERENCES_TITLE)
        << "the kind flags are not asked";
    // The title still matches, but the top window no longer belongs to the shell, and that alone
    // decides the result.
    window = chain(u"Office Colour Printing Preferences", nullptr);
    EXPECT_EQ(ClassifyHostWindow(window, u"Office Colour", kPreferencesSheet), HOST_NOT_PREFERENCES);
    EXPECT_EQ(ClassifyHostWindow(nullptr, u"Office Colour", kPreferencesSheet), HOST_NOT_PREFERENCES);

    win32::set_version({});
    rt_ResetVersionCache();
    // The same null window that was refused under version 5.0 now counts as unmatched, so the two
    // versions take different paths even without a window.
    EXPECT_EQ(ClassifyHostWindow(nullptr, u"Office Colour", kPreferencesSheet), HOST_UNMATCHED);
}

TEST(TitlePattern, ASecondOccurrenceIsNeededWhenTheNameHoldsThePattern)
{
    struct Case {
        const char16_t* title;
        const char16_t* pattern;
        const char16_t* name;
        bool found;
    };
    // When the name holds the pattern, the search goes on after the end of the first hit. In "bbb"
    // the first "bb" ends at 2 and one letter is left, so nothing is found; in "bbbb" the second
    // starts at 2. A null name asks for a single occurrence.
    const Case cases[] = {
        {u"abc", u"b", u"xyz", true},
        {u"abc", u"d", u"xyz", false},
        {u"b a b", u"b", u"b", true},
        {u"b a", u"b", u"b", false},
        {u"bbb", u"bb", u"bb", false},  // the second must follow the first, not overlap it
        {u"bbbb", u"bb", u"bb", true},
        {u"abc", u"", u"xyz", false},  // an empty pattern is never found
        {u"abc", u"b", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleContainsPattern(c.title, c.pattern, c.name), c.found) << win32::wide_to_utf8(c.title);
    int count = 0;
    // The list has no separate length; a null pointer ends it, and the loop relies on that.
    for (const WCHAR* const* t = PrintingPreferencesTitles(); *t != nullptr; ++t)
        ++count;
    EXPECT_EQ(count, 30);
}

}  // namespace

