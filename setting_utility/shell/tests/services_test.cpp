// The utility's shared services: the command line, the user-interface language and its
// help file, texts in exactly one language, the registry key, the version probe, the dual
// string, the printer context and the key filter of modal loops.
#include <gmock/gmock.h>

#include <cstring>

#include "platform/win32/resource.h"
#include "platform/win32/system_info.h"
#include "setting_utility/shell/dual_string.h"
#include "setting_utility/shell/os_version.h"
#include "setting_utility/shell/printer_context.h"
#include "setting_utility/shell/registry_key.h"
#include "setting_utility/shell/resource_loader.h"
#include "setting_utility/shell/utility_ids.h"
#include "utility_fixture.h"

namespace {

// Tests the parts that the utility's windows share, each one alone and without a dialog. The plain
// tests need no stored state, while those on Services use the fixture's temporary registry and
// module. Many results depend on one another through the registry: the model's key gives the
// language, and the language picks the resources and the help file. Tests that change the emulated
// Windows version or the registry's write permission put it back.
TEST(CommandLine, SwitchValuesAreFoundInAnyCaseAndCutAsTyped)
{
    struct Case {
        const char16_t* line;
        const char16_t* switch_text;
        const char16_t* value;
    };
    // A value starts right after its switch and ends at the next blank followed by a slash, so
    // "/G:QUARN QX-M470 /T:1" gives "QUARN QX-M470" with its inner blank. A missing switch and one
    // without a value both give an empty text, so the result can't tell them apart.
    const Case cases[] = {
        {u"/G:QUARN QX-M470 /T:1 /D:107", u"/G:", u"QUARN QX-M470"},
        {u"/g:Model x /t:1 /d:107", u"/T:", u"1"},
        {u"/G:m /T:1 /D:107", u"/D:", u"107"},
        {u"/G:m /T: /D:", u"/T:", u""},
        {u"/G:m /T:   /D:5", u"/T:", u""},  // trailing blanks go
        {u"/G:  spaced  /T:1", u"/G:", u"  spaced"},  // leading blanks stay
        {u"/G:a/b /T:1", u"/G:", u"a/b"},  // a slash without a blank before it is the value's
        {u"/G:m", u"/T:", u""},
        {u"", u"/P:", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtilityApp::GetSwitchValue(c.line, c.switch_text), c.value) << win32::wide_to_utf8(c.line);
}

TEST(CommandLine, ThePrinterIsEverythingAfterTheFirstThreeCharacters)
{
    struct Case {
        const char16_t* line;
        bool found;
        const char16_t* printer;
    };
    // The name is cut by position, not by where the switch was found: "x/P:late" loses "x/P" and
    // leaves ":late". The return value separates a switch without a name, "/P:", from a line
    // without the switch, since the name is empty in both.
    const Case cases[] = {
        {u"/p:My Queue", true, u"My Queue"},
        {u"/P:q /T:1", true, u"q /T:1"},
        {u"/P:", true, u""},
        {u"/G:model /T:1", false, u""},
        {u"x/P:late", true, u":late"},  // "/P:" is expected at the start
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        CString printer;
        EXPECT_EQ(CUtilityApp::PrinterNameOf(c.line, &printer) != FALSE, c.found) << win32::wide_to_utf8(c.line);
        EXPECT_EQ(printer, c.printer) << win32::wide_to_utf8(c.line);
    }
}

// Gives these tests the machine under a suite name of their own; GoogleTest doesn't allow TEST and
// TEST_F to share one suite name.
class Services : public UtilityMachine {};

TEST_F(Services, TheLanguageComesFromTheModelKeyThenTheGlobalKey)
{
    const std::u16string global = u"SOFTWARE\\QUARN_P2\\Status Monitor";
    struct Case {
        const char* what;
        // The two negative values differ in what is written before the lookup: -1 creates the key
        // without a LangID, -2 leaves the key out.
        int model_value;   // -1: no value, -2: no model key
        int global_value;  // -1: no value
        LANGID language;
        const char16_t* help;
    };
    // The global key counts only if the model key exists but has no LangID. A value that is there
    // decides even when it is of no use: 0x10000 has zero in its low 16 bits and gives 1033, not
    // the global 1041. 0x10411 is cut to 0x0411, which is 1041.
    const Case cases[] = {
        {"model 1041", 1041, -1, 1041, u"K731411.CHM"},
        {"model 1036, not one of ours", 1036, 1041, 1033, u"K731409.CHM"},
        {"no model key: 1033 whatever the global key says", -2, 1041, 1033, u"K731409.CHM"},
        {"a model key without a value: the global key's", -1, 1041, 1041, u"K731411.CHM"},
        {"low 16 bits only", 0x10411, -1, 1041, u"K731411.CHM"},
        {"low 16 bits zero", 0x10000, 1041, 1033, u"K731409.CHM"},
        {"nothing at all", -1, -1, 1033, u"K731409.CHM"},
    };
    for (const Case& c : cases) {
        // Each case starts without the whole tree, or keys from the case before would answer for
        // missing ones.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2");
        if (c.model_value >= 0)
            set_machine_value(model_key(), u"LangID", static_cast<DWORD>(c.model_value));
        else if (c.model_value == -1)
            set_machine_text(model_key(), u"Other", u"x");
        if (c.global_value >= 0)
            set_machine_value(global, u"LangID", static_cast<DWORD>(c.global_value));
        EXPECT_EQ(ReadUiLanguage(u"QUARN QX-M470"), c.language) << c.what;
        EXPECT_EQ(std::u16string(HelpFileName(ReadUiLanguage(u"QUARN QX-M470"))), c.help) << c.what;
    }
}

TEST_F(Services, TemplatesAndTextsComeInExactlyTheLoadersLanguage)
{
    // Only this model gets a language; "another driver" below has no key and therefore loads in
    // 1033.
    set_machine_value(model_key(), u"LangID", 1041);
    CResourceLoader japanese(u"QUARN QX-M470");
    ASSERT_EQ(japanese.GetLanguage(), 1041);
    for (UINT id : {utility::kTemplateMain, utility::kTemplateFunctionList, utility::kTemplateProgress,
                    utility::kTemplateSelectPrinter}) {
        HRSRC in_1041 = FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(id), 1041);
        HRSRC in_1033 = FindResourceExW(module_, RT_DIALOG, MAKEINTRESOURCEW(id), 1033);
        ASSERT_NE(in_1041, nullptr) << id;
        ASSERT_NE(in_1033, nullptr) << id;
        // Comparing addresses rather than contents shows which language's resource was taken, even
        // if the templates were alike.
        EXPECT_EQ(japanese.LoadDialogTemplate(id), LockResource(LoadResource(module_, in_1041))) << id;
        EXPECT_EQ(CResourceLoader(u"another driver").LoadDialogTemplate(id),
                  LockResource(LoadResource(module_, in_1033)))
            << id;
    }
    WCHAR text[64];
    // The buffer size is given in bytes and the result is in characters without the terminator.
    EXPECT_EQ(japanese.LoadString(5430, text, sizeof text), 23);
    EXPECT_EQ(std::u16string(text), u"Printer Setting Utility");
    // The last argument replaces the loader's own language for this call.
    EXPECT_EQ(japanese.LoadString(5430, text, sizeof text, 1036), 0) << "no other language stands in";
    EXPECT_EQ(text[0], 0);
    // 23 characters and the terminator need 48 bytes.
    EXPECT_EQ(japanese.LoadString(5430, text, 48), 23);
    // Filled with other bytes first, so the zero checked below must come from the failed call. 46
    // bytes hold the 23 characters but not the terminator.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(japanese.LoadString(5430, text, 46), 0) << "too long for the buffer";
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(japanese.LoadString(4999, text, sizeof text), 0) << "no such string";
    char narrow[64];
    EXPECT_EQ(japanese.LoadNarrowString(5440, narrow, sizeof narrow), 51);
    EXPECT_STREQ(narrow, "Supported printers are not installed in the system.");
    // The terminator needs a byte of its own: 51 characters fail in 51 bytes and fit in 52.
    EXPECT_EQ(japanese.LoadNarrowString(5440, narrow, 51), 0) << "a text of the buffer's length";
    EXPECT_EQ(japanese.LoadNarrowString(5440, narrow, 52), 51);
}

TEST_F(Services, AKeyOpenedForWritingUnderTheMachineIsWrittenDirectlyOrRefused)
{
    const std::u16string path = u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\Colour Laser";
    // The key has to exist beforehand, so that the refusal below is about access and not about a
    // missing key.
    set_machine_value(path, u"Seed", 1);
    win32::registry_set_machine_writable(false);
    CRegistryKey refused;
    EXPECT_EQ(refused.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WRITE), ERROR_ACCESS_DENIED)
        << "no way around the registry's check";
    // The failed Open left no key in the object, so writing through it reports an invalid handle.
    EXPECT_EQ(refused.SetDword(7, u"Written"), ERROR_INVALID_HANDLE);
    DWORD disposition = 0;
    EXPECT_EQ(refused.Create(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, 0, KEY_WRITE, nullptr, &disposition),
              ERROR_ACCESS_DENIED);
    CRegistryKey reader;
    ASSERT_EQ(reader.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ), 0);
    DWORD value = 0;
    // The refused attempts must have left nothing behind in the key.
    EXPECT_NE(reader.ReadDword(&value, u"Written"), 0);
    // Given back before the writer below asks for full access.
    win32::registry_set_machine_writable(true);

    CRegistryKey writer;
    ASSERT_EQ(writer.Create(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, 0, KEY_ALL_ACCESS, nullptr, &disposition), 0);
    // Create on a key that is already there opens it and keeps its values; the disposition tells
    // the two outcomes apart.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(writer.SetDword(7, u"Written"), 0);
    EXPECT_EQ(writer.SetString(u"C:\\Help\\", u"HELPPATH"), 0);
    const BYTE blob[3] = {1, 2, 3};
    EXPECT_EQ(writer.SetBinary(blob, u"Blob", 3), 0);
    // The reader was opened before the value was written and sees it through the same handle.
    EXPECT_EQ(reader.ReadDword(&value, u"Written"), 0);
    EXPECT_EQ(value, 7u);
    WCHAR text[16] = {};
    // In bytes, on the way in and out: eight characters and the terminator are 9 * 2 = 18.
    DWORD size = sizeof text;
    EXPECT_EQ(reader.ReadString(text, u"HELPPATH", &size), 0);
    EXPECT_EQ(std::u16string(text), u"C:\\Help\\");
    EXPECT_EQ(size, 18u) << "with its terminator";
    WCHAR name[64] = {};
    // Counted in characters here, unlike the byte size for ReadString.
    DWORD chars = 64;
    CRegistryKey parent;
    ASSERT_EQ(parent.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers", KEY_READ), 0);
    EXPECT_EQ(parent.EnumSubKey(0, name, &chars, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(name), u"Colour Laser");
}

TEST(OsVersion, PredicatesHoldOnlyOnTheirPlatform)
{
    struct Case {
        DWORD platform, major, minor;
        bool win2000_or_later, xp_or_later, win98, nt4;
    };
    // The version numbers alone don't decide: NT 4.0 and Windows 98 (4.10) share major version 4
    // and differ by platform, while 5.0 and 5.1 are separated by the minor number.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_NT, 6, 2, true, true, false, false},
        {VER_PLATFORM_WIN32_NT, 5, 0, true, false, false, false},
        {VER_PLATFORM_WIN32_NT, 5, 1, true, true, false, false},
        {VER_PLATFORM_WIN32_NT, 4, 0, false, false, false, true},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, false, false, true, false},
    };
    // The emulated version outlasts this test, so it is saved here and set again after the loop.
    const win32::VersionSettings saved = win32::version();
    for (const Case& c : cases) {
        win32::VersionSettings v = saved;
        v.platform = c.platform;
        v.major = c.major;
        v.minor = c.minor;
        win32::set_version(v);
        // Made after set_version in each round, so that it meets the case's version.
        COsVersion os;
        EXPECT_EQ(os.IsWin2000OrLater(), c.win2000_or_later) << c.major << "." << c.minor;
        EXPECT_EQ(os.IsXPOrLater(), c.xp_or_later) << c.major << "." << c.minor;
        EXPECT_EQ(os.IsWin98(), c.win98);
        EXPECT_EQ(os.IsNT4(), c.nt4);
    }
    win32::set_version(saved);
}

TEST(DualString, OneFormIsMadeFromTheOtherOnFirstRequest)
{
    CDualString s;
    // With neither form set, both getters give null and not an empty text.
    EXPECT_EQ(s.GetNarrow(), nullptr);
    EXPECT_EQ(s.GetWide(), nullptr);
    // The conversions need a code page; in 1252 the byte 0xFC is ü and 0xE9 is é.
    s.SetCodePage(1252);
    s.SetWide(u"Drucker für Büro");
    EXPECT_STREQ(s.GetNarrow(), "Drucker f\xFCr B\xFCro");
    s.SetNarrow("Caf\xE9");
    EXPECT_EQ(std::u16string(s.GetWide()), u"Café") << "setting one form drops the other";
}

TEST(PrinterContext, StartsEmptyAndForgetsTheRepliesOfAnotherQueue)
{
    CPrinterContext context;
    EXPECT_EQ(context.panelLockState.load(), -1);
    EXPECT_EQ(context.portKind.load(), kPortUsb);
    EXPECT_EQ(context.mainWindow.load(), nullptr);
    // Stands for a reply from the previous queue, which must not be taken for the next queue's
    // answer.
    context.optionsReply = u"IPV6 MPC";
    context.ResetCachedReplies();
    EXPECT_TRUE(context.optionsReply.IsEmpty());
}

TEST_F(Services, KeysOfTheMainWindowAskTheShownPageToScrollToTheFocus)
{
    CUtilityApp app;
    HWND main = CreateWindowExW(0, u"STATIC", u"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"EDIT", u"", WS_CHILD, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Set by hand, because no dialog runs here to fill it in.
    app.m_hMainWindow = main;
    struct Case {
        HWND to;
        UINT message;
        bool forwarded;
    };
    // Only key messages for the main window or its child are passed on. WM_CHAR is not, although
    // it goes to the same child as the forwarded WM_KEYDOWN.
    const Case cases[] = {
        {child, WM_KEYDOWN, true}, {main, WM_SYSCHAR, true}, {child, WM_CHAR, false}, {other, WM_KEYDOWN, false},
    };
    for (const Case& c : cases) {
        MSG msg{c.to, c.message, 'A', 0, 0, {0, 0}, 0};
        EXPECT_FALSE(app.ProcessMessageFilter(MSGF_DIALOGBOX, &msg)) << "the key itself goes on";
        MSG posted{};
        // The range names a single message, and PM_REMOVE takes it off the queue, so a post from
        // one case can't be found by the next.
        const bool found = PeekMessageW(&posted, main, utility::WM_FORWARD_TO_PAGE, utility::WM_FORWARD_TO_PAGE,
                                        PM_REMOVE) != FALSE;
        EXPECT_EQ(found, c.forwarded) << c.message;
        if (found) {
            // The posted message is an envelope: its wParam holds the message meant for the shown
            // page.
            EXPECT_EQ(posted.wParam, utility::WM_PAGE_SCROLL_TO_FOCUS);
            EXPECT_EQ(posted.lParam, 0);
        }
    }
    DestroyWindow(other);
    // Destroys the child window along with it.
    DestroyWindow(main);
}

}  // namespace
