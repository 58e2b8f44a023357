// The sheet session as the property-sheet host drives it: what INIT makes, the header, where
// each result is stored, and what a failed INIT leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/device_info/status_monitor.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/session/sheet_session.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/spooler/printer_data.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/registry.h"
#include "settings_items/user_setting_info.h"

namespace {

using namespace shell_test;

constexpr WORD FUNC_DOC_PROP_FILE = 374;
constexpr WORD FUNC_DOC_PROP_PER_USER = 439;
constexpr WORD FUNC_STATUS_MONITOR_LINK = 5199;
constexpr WORD FUNC_EXTENSION_ITEM = 1796;  // a 16-bit item of the DevmodeExtension
// Fills the output buffer of a cancelled sheet, so a byte the driver writes there shows up as a
// difference.
constexpr BYTE kCanary = 0xA5;

// A host that does what the common property-sheet host does, one reason at a time, and
// refuses the pages after the first `accepted`.
struct ScriptedHost {
    // Holds the pages this host has taken over. Only these are destroyed by the destructor; a page
    // that was refused never enters the list.
    std::vector<HPROPSHEETPAGE> pages;
    int accepted = 100;
    // Has the signature of pfnComPropSheet. The host argument is the hComPropSheet value that
    // info_for sets, which is why it can be cast back to the object.
    static LONG_PTR function(HANDLE host, UINT call, LPARAM first, LPARAM)
    {
        auto* self = static_cast<ScriptedHost*>(host);
        // Any request other than adding a page is refused as well. With accepted at 1, the first
        // page finds an empty list and is stored, and the second finds a size of 1 and gets 0, the
        // failure answer.
        if (call != CPSFUNC_ADD_HPROPSHEETPAGE || static_cast<int>(self->pages.size()) >= self->accepted)
            return 0;
        self->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(first));
        // The answer must not be zero and differs for each page: the first page gets 16, the
        // second 32.
        return static_cast<LONG_PTR>(self->pages.size()) * 16;
    }
    // Runs when the host leaves its scope, which in these tests is after the DESTROY call, so the
    // session ends before its pages do.
    ~ScriptedHost()
    {
        for (HPROPSHEETPAGE page : pages)
            DestroyPropertySheetPage(page);
    }
};

// Plays the spooler's side of a sheet: it fills the document or device header, wraps it in a
// PROPSHEETUI_INFO and sends the reasons one by one. INIT stores the session in UserData,
// SET_RESULT and GET_INFO_HEADER work on it, and DESTROY ends it, so one info object has to serve
// the whole run.
class SheetSession : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a printer and context that may not have been set up.
        if (HasFatalFailure())
            return;
        // Both headers point into this string's buffer, so it is a member and must not be changed
        // while a sheet is open.
        name_ = kPrinter;
        // The printer's identity, as its initialisation makes it: the user's records are kept by it.
        WCHAR key[kKeyPathChars] = {};
        ASSERT_TRUE(usr_GetKeyPath(printer, context, nullptr, 1, key, kKeyPathChars));
        // DM_OUT_BUFFER is requested here although pdmOut is still null; a test that wants the
        // result sets pdmOut before INIT.
        document_ = DOCUMENTPROPERTYHEADER{sizeof document_, 0, printer, name_.data(), nullptr, nullptr, 0,
                                           DM_IN_PROMPT | DM_OUT_BUFFER};
        device_ = DEVICEPROPERTYHEADER{sizeof device_, 0, printer, name_.data()};
        // Drops whatever the setup recorded, so a test sees only the shell calls and message boxes
        // of its own sheets.
        ui::shell_calls_take();
        win32::message_box_take();
    }
    // Builds the block as it stands before INIT, with UserData and Result zero. It keeps the
    // address of the host, so the host must outlive every call made with the block.
    PROPSHEETUI_INFO info_for(ScriptedHost& host, void* header)
    {
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof info;
        info.Version = PROPSHEETUI_INFO_VERSION;
        info.hComPropSheet = &host;
        info.pfnComPropSheet = ScriptedHost::function;
        info.lParamInit = reinterpret_cast<LPARAM>(header);
        return info;
    }
    // Changes only the reason, so the UserData left by INIT reaches the next call unchanged.
    static LONG call(PFNPROPSHEETUI callback, PROPSHEETUI_INFO& info, WORD reason, LPARAM lparam)
    {
        info.Reason = reason;
        return callback(&info, lparam);
    }
    // The sheet from INIT to DESTROY, with the result the sheet reports.
    LONG run_document(LRESULT reported, std::vector<BYTE>* out, const void* in = nullptr)
    {
        ScriptedHost host;
        // Without an output buffer pdmOut is set to null, which also clears a pointer left by an
        // earlier run.
        document_.pdmOut = out != nullptr ? reinterpret_cast<DEVMODEW*>(out->data()) : nullptr;
        // The cast is needed only because the header's field is not const.
        document_.pdmIn = static_cast<DEVMODEW*>(const_cast<void*>(in));
        PROPSHEETUI_INFO info = info_for(host, &document_);
        // A failed INIT ends the run without a DESTROY. Its -1 is also what a failed SET_RESULT
        // returns, so callers compare with 1 to know that both worked.
        if (call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit) != 1)
            return -1;
        SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, &host, reported};
        const LONG stored = call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_SET_RESULT,
                                 reinterpret_cast<LPARAM>(&result));
        // The callback has to pass the host's result on in info.Result, whether or not anything
        // was stored.
        EXPECT_EQ(static_cast<LRESULT>(info.Result), reported);
        EXPECT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0), 1);
        return stored;
    }
    // Returns 0xFFFFFFFF when the value cannot be read or is not four bytes long, which lets a
    // test tell a counter that was never written from one that is back at 0.
    DWORD counter()
    {
        BYTE* data = nullptr;
        DWORD size = 0;
        DWORD value = 0xFFFFFFFF;
        if (ReadBidiLink(printer, &data, &size, u"ReferenceCounter") == BIDI_LINK_READ && size == sizeof value)
            std::memcpy(&value, data, sizeof value);
        // The buffer comes from ReadBidiLink and belongs to the caller. It stays null if nothing
        // was read, and free accepts that.
        std::free(data);
        return value;
    }
    // Loads the whole block, changes one number and saves it again, so the other settings keep
    // their values. Call it before INIT if the sheet is to see the change. A failed assertion
    // leaves only this helper; the calling test goes on.
    void store_setting(WORD func_id, LONG value)
    {
        std::vector<BYTE> block(kSettingsBlockSize, 0);
        ASSERT_TRUE(LoadSettingsBlock(printer, block.data(), context));
        ASSERT_TRUE(dm_WriteNumber(func_id, nullptr, block.data(), value));
        ASSERT_TRUE(SaveSettingsBlock(printer, block.data(), context, 1));
    }
    std::u16string name_;
    DOCUMENTPROPERTYHEADER document_{};
    DEVICEPROPERTYHEADER device_{};
};

// Runs INIT, GET_INFO_HEADER and DESTROY for both sheets. In the last case the device header has
// no name, yet the title must still be the printer's name, so it has to come from somewhere other
// than the header.
TEST_F(SheetSession, TheHeaderNamesThePrinterForBothSheets)
{
    struct Case {
        const char* what;
        PFNPROPSHEETUI callback;
        bool document;
        bool named;
    };
    const Case cases[] = {
        {"printing preferences", DrvDocumentPropertySheets, true, true},
        {"printer properties", DrvDevicePropertySheets, false, true},
        {"printer properties without a name", DrvDevicePropertySheets, false, false},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        device_.pszPrinterName = c.named ? name_.data() : nullptr;
        PROPSHEETUI_INFO info = info_for(host, c.document ? static_cast<void*>(&document_) : &device_);
        ASSERT_EQ(call(c.callback, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1) << c.what;
        EXPECT_NE(info.UserData, 0u) << c.what;
        EXPECT_FALSE(host.pages.empty()) << c.what;
        PROPSHEETUI_INFO_HEADER header{};
        header.cbSize = sizeof header;
        ASSERT_EQ(call(c.callback, info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)), 1);
        EXPECT_EQ(header.Flags, 6) << c.what;
        EXPECT_EQ(header.IconID, 64082u) << c.what;
        EXPECT_EQ(header.hInst, GetResourceInstance()) << c.what;
        ASSERT_NE(header.pTitle, nullptr) << c.what;
        EXPECT_EQ(std::u16string(header.pTitle), name_) << c.what;
        if (c.named) {
            // Compares addresses, not text: the title is the caller's own string and not a copy,
            // so that string must live as long as the header is in use.
            EXPECT_EQ(header.pTitle, name_.data()) << c.what << ": the header's own text";
        }
        EXPECT_EQ(call(c.callback, info, PROPSHEETUI_REASON_DESTROY, 0), 1) << c.what;
        // A cleared UserData keeps a later call with the same block from reaching the freed
        // session.
        EXPECT_EQ(info.UserData, 0u) << c.what;
    }
    // Checked after all three passes, since a reference kept by any one of them would leave the
    // count above 1.
    EXPECT_EQ(rt_ResourceModuleReferences(), 1) << "every sheet gave its reference back";
}

// DM_USER_DEFAULT changes the kind of the sheet, while the two no-permission flags only make it
// read-only and leave the kind as it was.
TEST_F(SheetSession, TheKindAndEditableFlagsFollowTheRequest)
{
    struct Case {
        bool document;
        DWORD mode_or_flags;
        WORD kind;
        int editable;
    };
    const Case cases[] = {
        {true, DM_IN_PROMPT, SHEET_KIND_APPLICATION, 1},
        {true, DM_IN_PROMPT | DM_USER_DEFAULT, SHEET_KIND_USER_DEFAULT, 1},
        {true, DM_IN_PROMPT | DM_NOPERMISSION, SHEET_KIND_APPLICATION, 0},
        {false, 0, SHEET_KIND_DEVICE, 1},
        {false, DPS_NOPERMISSION, SHEET_KIND_DEVICE, 0},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        // Each case puts its number into both headers, but only the header handed to info_for
        // reaches the callback, so the value in the other one has no effect.
        document_.fMode = c.mode_or_flags;
        device_.Flags = static_cast<WORD>(c.mode_or_flags);
        PROPSHEETUI_INFO info = info_for(host, c.document ? static_cast<void*>(&document_) : &device_);
        PFNPROPSHEETUI callback = c.document ? DrvDocumentPropertySheets : DrvDevicePropertySheets;
        ASSERT_EQ(call(callback, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
        // UserData holds the address of the SheetRecord, which lets the tests look into an open
        // session. The pointer is good only until DESTROY.
        const auto* record = reinterpret_cast<const SheetRecord*>(info.UserData);
        EXPECT_EQ(record->state->kind_flags, c.kind) << c.mode_or_flags;
        EXPECT_EQ(record->state->editable, c.editable) << c.mode_or_flags;
        EXPECT_NE(record->state->framework, nullptr);
        EXPECT_NE(record->state->favorites, nullptr);
        // The session's own count must match the pages the host really took.
        EXPECT_EQ(record->state->page_count, static_cast<int>(host.pages.size()));
        call(callback, info, PROPSHEETUI_REASON_DESTROY, 0);
    }
}

// Only CPSUI_OK may fill the output DEVMODE. Cancelling, or a result such as CPSUI_RESTARTWINDOWS,
// still makes SET_RESULT succeed with 1, but none of the 1576 bytes may change.
TEST_F(SheetSession, ACancelledSheetLeavesTheOutputAlone)
{
    for (LRESULT reported : {CPSUI_CANCEL, CPSUI_RESTARTWINDOWS}) {
        std::vector<BYTE> out(1576, kCanary);
        EXPECT_EQ(run_document(reported, &out), 1) << reported;
        EXPECT_EQ(out, std::vector<BYTE>(1576, kCanary)) << reported;
    }
}

TEST_F(SheetSession, AnApplicationsSheetKeepsItsExtensionInATemporaryFile)
{
    // The first sheet: its file is made, named in the DEVMODE, and holds the extension.
    std::vector<BYTE> first(1576, 0);
    // The reasons are sent by hand here instead of through run_document, because the test has to
    // change the session between INIT and SET_RESULT.
    ScriptedHost host;
    document_.pdmOut = reinterpret_cast<DEVMODEW*>(first.data());
    PROPSHEETUI_INFO info = info_for(host, &document_);
    ASSERT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
    auto* record = reinterpret_cast<SheetRecord*>(info.UserData);
    // Stands in for a change made on a page: it goes straight into the session's current DEVMODE,
    // which SET_RESULT then stores.
    ASSERT_TRUE(dm_WriteNumber(FUNC_EXTENSION_ITEM, record->current.devmode, nullptr, 0x2468));
    SETRESULT_INFO ok{sizeof(SETRESULT_INFO), 0, &host, CPSUI_OK};
    EXPECT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&ok)), 1);
    // The session is closed before the file is looked at, so the checks below also show that the
    // file outlives the session that made it.
    call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0);

    const std::u16string path = dm_TextOf(FUNC_DOC_PROP_FILE, first.data(), nullptr);
    EXPECT_TRUE(IsOwnDocPropFile(path.c_str())) << win32::wide_to_utf8(path);
    EXPECT_EQ(dm_NumberOf(FUNC_DOC_PROP_PER_USER, first.data(), nullptr), 1);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // The next sheet for that DEVMODE reads the extension back from the file.
    SheetRecord* next = CreateSheetSession(printer, reinterpret_cast<DEVMODEW*>(first.data()));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(dm_NumberOf(FUNC_EXTENSION_ITEM, next->current.devmode, nullptr), 0x2468);
    // The second session goes on using the file it was given and does not make a new one.
    EXPECT_EQ(dm_TextOf(FUNC_DOC_PROP_FILE, next->current.devmode, nullptr), path);
    FreeSheetSession(next);
}

TEST_F(SheetSession, ADevmodeNamingAnotherFileNeitherReadsNorWritesIt)
{
    // A DEVMODE from a document names a file of its choice: a file outside the temporary
    // directory, and one in it that this driver did not make.
    WCHAR temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::u16string foreign[] = {u"c:\\settings.dat", std::u16string(temp) + u"notes.tmp"};
    for (const std::u16string& target : foreign) {
        // The handle is closed again before the sheet runs. If it stayed open with a share mode of
        // 0, the sheet could fail to write the file merely because it was locked, and the test
        // would prove nothing.
        HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "keep", 4, &written, nullptr);
        CloseHandle(file);

        std::vector<BYTE> in(1576, 0);
        std::vector<BYTE> devmode, settings;
        load_settings(printer, context, devmode, settings);
        // Starts from the printer's real settings and changes nothing but the file name, so the
        // name is the only thing that sets this DEVMODE apart.
        std::memcpy(in.data(), devmode.data(), 1576);
        ASSERT_TRUE(dm_WriteText(FUNC_DOC_PROP_FILE, in.data(), nullptr, target.c_str()));
        std::vector<BYTE> out(1576, 0);
        ASSERT_EQ(run_document(CPSUI_OK, &out, in.data()), 1);
        const std::u16string kept = dm_TextOf(FUNC_DOC_PROP_FILE, out.data(), nullptr);
        // The sheet still succeeds, but the result names a file of the driver's own in place of
        // the one asked for.
        EXPECT_NE(kept, target);
        EXPECT_TRUE(IsOwnDocPropFile(kept.c_str())) << win32::wide_to_utf8(kept);

        HANDLE check = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(check, INVALID_HANDLE_VALUE);
        char bytes[16] = {};
        DWORD read = 0;
        // Reads up to 16 bytes although only 4 were written, so text added behind "keep" would be
        // noticed too.
        ReadFile(check, bytes, sizeof bytes, &read, nullptr);
        CloseHandle(check);
        EXPECT_EQ(std::string(bytes, read), "keep") << win32::wide_to_utf8(target);
    }
}

TEST_F(SheetSession, DocPropFilesAreOnlyThoseThisDriverMakes)
{
    WCHAR temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::u16string dir = temp;
    struct Case {
        std::u16string path;
        bool own;
    };
    // A file counts as the driver's own when it lies directly in the temporary directory and its
    // name starts with TQF in either case. TQP1A2.tmp fails by its prefix, tqfdp.tmp by its
    // directory, and the "sub" and ".." paths because they lead away from the temporary directory
    // even though they begin with it.
    const Case cases[] = {
        {dir + u"TQF1A2.tmp", true},
        {dir + u"tqf77.tmp", true},
        {dir + u"TQP1A2.tmp", false},
        {dir + u"sub\\TQF1.tmp", false},
        {dir + u"..\\TQF1.tmp", false},
        {u"c:\\tqfdp.tmp", false},
        {u"\\\\host\\share\\TQF1.tmp", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOwnDocPropFile(c.path.c_str()), c.own) << win32::wide_to_utf8(c.path);
    WCHAR made[MAX_PATH + 1] = {};
    ASSERT_TRUE(MakeDocPropFile(made));
    // The maker and the check have to agree; otherwise the next sheet would turn down the file its
    // predecessor made.
    EXPECT_TRUE(IsOwnDocPropFile(made));
}

TEST_F(SheetSession, ThePrinterPropertiesSheetStoresItsBlockUnlessANewerIsKept)
{
    std::vector<BYTE> kept(kSettingsBlockSize, 0);
    ASSERT_TRUE(LoadSettingsBlock(printer, kept.data(), context));

    ScriptedHost host;
    PROPSHEETUI_INFO info = info_for(host, &device_);
    ASSERT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
    auto* record = reinterpret_cast<SheetRecord*>(info.UserData);
    // Changes the session's copy of the block only; the printer's stored block is untouched until
    // SET_RESULT.
    ASSERT_TRUE(dm_WriteNumber(5203, nullptr, record->current.settings, 1));
    SETRESULT_INFO cancel{sizeof(SETRESULT_INFO), 0, &host, CPSUI_CANCEL};
    // Unlike the preferences sheet, this one stores its block even when the host reports
    // CPSUI_CANCEL.
    EXPECT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&cancel)), 1);
    std::vector<BYTE> stored(kSettingsBlockSize, 0);
    ASSERT_TRUE(LoadSettingsBlock(printer, stored.data(), context));
    EXPECT_EQ(dm_NumberOf(5203, nullptr, stored.data()), 1) << "stored whatever the host reports";

    // A block of a newer release is kept: nothing is written, and that is no failure.
    ASSERT_TRUE(dm_WriteNumber(FUNC_BLOCK_VERSION, nullptr, stored.data(), dm_NumberOf(FUNC_BLOCK_VERSION, nullptr,
                                                                                     stored.data()) + 1));
    // Writes the bytes straight to the printer's indexed data instead of going through
    // SaveSettingsBlock, so the raised version number arrives exactly as set.
    ASSERT_TRUE(WriteIndexedBlob(printer, stored.data(), static_cast<DWORD>(stored.size()), BLOB_PRINTER_DATA));
    // Makes the open session differ from the stored block, 0 against 1, so that an overwrite could
    // not go unnoticed.
    ASSERT_TRUE(dm_WriteNumber(5203, nullptr, record->current.settings, 0));
    EXPECT_TRUE(StoreDeviceSettings(record));
    std::vector<BYTE> after(kSettingsBlockSize, 0);
    DWORD size = static_cast<DWORD>(after.size());
    // Size goes in as the room in the buffer. The raw bytes are read, so the comparison covers the
    // whole block and not just item 5203.
    ASSERT_TRUE(ReadIndexedBlob(printer, BLOB_PRINTER_DATA, after.data(), &size));
    EXPECT_EQ(after, stored);
    call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0);
}

// Every secret set in a sheet, each with a text of its own; none may reach data that every
// user of the printer reads, in whatever store the sheet's results go.
TEST_F(SheetSession, NoSecretReachesPrinterWideData)
{
    struct Secret {
        WORD func_id;
        const char16_t* text;
    };
    // The texts all differ, so a failure below tells which secret got out and into which store.
    const Secret secrets[] = {{436, u"#436"},   {1858, u"#1858"}, {5130, u"#130"},
                              {5159, u"#5159"}, {5175, u"#5175"}, {5185, u"#5185"}};
    // Both the DEVMODE and the settings block are handed over, so a secret is set whichever of the
    // two holds it. A failed assertion here leaves only the lambda, not the test.
    auto set_all = [&](SheetRecord* record) {
        for (const Secret& secret : secrets)
            ASSERT_TRUE(dm_WriteText(secret.func_id, record->current.devmode, record->current.settings, secret.text))
                << secret.func_id;
    };
    // Searches the raw bytes at every offset, so the text is found in whatever field it ended up.
    // The terminator is left out: "#436" is 4 characters and is looked for as 8 bytes.
    auto holds = [](const std::vector<BYTE>& bytes, const char16_t* text) {
        const std::size_t n = std::char_traits<char16_t>::length(text) * sizeof(char16_t);
        const auto* pattern = reinterpret_cast<const BYTE*>(text);
        return std::search(bytes.begin(), bytes.end(), pattern, pattern + n) != bytes.end();
    };
    // The first call has no buffer and only asks for the size; the second fills a vector of that
    // size.
    auto indexed = [&](int index) {
        DWORD size = 0;
        EXPECT_TRUE(ReadIndexedBlob(printer, index, nullptr, &size)) << index;
        std::vector<BYTE> bytes(size, 0);
        EXPECT_TRUE(ReadIndexedBlob(printer, index, bytes.data(), &size)) << index;
        return bytes;
    };
    // Shared by both sheets below. Each one sets hSetResult to its own host before sending
    // SET_RESULT.
    SETRESULT_INFO ok{sizeof(SETRESULT_INFO), 0, nullptr, CPSUI_OK};

    // The printer-properties sheet: the printer's settings block; the user keeps his own.
    {
        ScriptedHost host;
        PROPSHEETUI_INFO info = info_for(host, &device_);
        ASSERT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
        set_all(reinterpret_cast<SheetRecord*>(info.UserData));
        ok.hSetResult = &host;
        EXPECT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&ok)), 1);
        call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0);
    }
    const std::vector<BYTE> block = indexed(BLOB_PRINTER_DATA);
    std::vector<BYTE> own(kUserSettingInfoSize, 0);
    ASSERT_TRUE(usr_LoadUserSettingInfo(printer, context, own.data(), USI_SAVE_WHOLE, 0));
    // Shows that the secrets really were set and stored. Without this, finding none of them in the
    // shared stores would prove nothing.
    EXPECT_TRUE(holds(own, u"#5175")) << "the user's own record keeps his secrets";

    // A printing-preferences sheet under a title of no known host: the printer's "N_Dev" and
    // the shared record.
    std::vector<BYTE> out(1576, 0);
    std::vector<BYTE> sheet_devmode;
    {
        ScriptedHost host;
        document_.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
        PROPSHEETUI_INFO info = info_for(host, &document_);
        ASSERT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
        auto* record = reinterpret_cast<SheetRecord*>(info.UserData);
        set_all(record);
        // Must be set before SET_RESULT. The checks after the sheet expect its results in "N_Dev"
        // and the shared record, and a per-user number of 0 in the output.
        record->state->kind_flags |= 0x10;
        ok.hSetResult = &host;
        EXPECT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&ok)),
                  1);
        const auto* whole = static_cast<const BYTE*>(record->current.devmode);
        // Copied while the session is still open, because DESTROY ends the record. It takes the
        // full buffer, secrets included, and serves as the input of the conversion below.
        sheet_devmode.assign(whole, whole + kDevmodeBufferSize);
        call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0);
    }
    EXPECT_EQ(dm_NumberOf(FUNC_DOC_PROP_PER_USER, out.data(), nullptr), 0) << "stored for every user";
    EXPECT_TRUE(holds(out, u"#436")) << "the application's own DEVMODE keeps it";
    BYTE* ndev_bytes = nullptr;
    DWORD ndev_size = 0;
    ASSERT_TRUE(ReadPrinterDataBlob(printer, &ndev_bytes, &ndev_size, u"N_Dev", u"N_DevSize"));
    // ReadPrinterDataBlob hands over a global memory block, so the bytes are copied and the block
    // is released at once.
    const std::vector<BYTE> ndev(ndev_bytes, ndev_bytes + ndev_size);
    GlobalFree(ndev_bytes);
    const std::vector<BYTE> shared = indexed(BLOB_USER_SETTING_INFO);

    // The DEVMODE the printer keeps for every user, as the spooler has the driver convert it.
    std::vector<BYTE> kept(1576, 0);
    std::u16string name = kPrinter;
    // Tells the conversion how much room the output has, in bytes.
    LONG size = static_cast<LONG>(kept.size());
    ASSERT_TRUE(DrvConvertDevMode(name.data(), reinterpret_cast<DEVMODEW*>(sheet_devmode.data()),
                                  reinterpret_cast<DEVMODEW*>(kept.data()), &size, CDM_CONVERT));

    struct Store {
        const char* name;
        const std::vector<BYTE>& bytes;
    };
    const Store stores[] = {{"settings block", block}, {"N_Dev", ndev}, {"shared record", shared},
                            {"printer DEVMODE", kept}};
    for (const Store& store : stores) {
        // An empty store would pass the search below without having been tested, so it counts as a
        // failure.
        EXPECT_FALSE(store.bytes.empty()) << store.name;
        for (const Secret& secret : secrets)
            EXPECT_FALSE(holds(store.bytes, secret.text)) << store.name << " holds " << secret.func_id;
    }
}

TEST_F(SheetSession, AFailedWriteIsAFailedResult)
{
    ScriptedHost host;
    PROPSHEETUI_INFO info = info_for(host, &device_);
    ASSERT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
    SETRESULT_INFO ok{sizeof(SETRESULT_INFO), 0, &host, CPSUI_OK};
    // The first write is the rendering module's copy, which the block does not need; the
    // second a piece of the block; the last but one a directory-service property.
    for (int n : {2, 11}) {
        // Set again in each pass, so n counts the writes of that one SET_RESULT.
        spooler::printer_data_fail_write(n);
        EXPECT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&ok)),
                  -1)
            << n;
    }
    // Zero switches the failure off. The same session then stores its result, so a failed
    // SET_RESULT leaves it usable for another try.
    spooler::printer_data_fail_write(0);
    EXPECT_EQ(call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&ok)), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    call(DrvDevicePropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0);
}

TEST_F(SheetSession, APageTheHostRefusesEndsTheSessionWithNothingLeft)
{
    // Taken before any sheet is opened, so the check after each failed INIT compares with the true
    // starting count.
    const int references = rt_ResourceModuleReferences();
    // With 0 the very first page is refused; with 1 the session already has a page in the host
    // when it must undo everything.
    for (int accepted : {0, 1}) {
        ScriptedHost host;
        host.accepted = accepted;
        PROPSHEETUI_INFO info = info_for(host, &document_);
        EXPECT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), -1) << accepted;
        EXPECT_EQ(info.UserData, 0u);
        // The accepted page stays with the host, which destroys it; the failed session must not
        // destroy it a second time.
        EXPECT_EQ(static_cast<int>(host.pages.size()), accepted);
        EXPECT_EQ(rt_ResourceModuleReferences(), references) << accepted;
        // The host's DESTROY after a failed INIT finds no session.
        EXPECT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0), -1);
    }
}

TEST_F(SheetSession, EveryOpenPreferencesSheetCountsForTheStatusMonitor)
{
    store_setting(FUNC_STATUS_MONITOR_LINK, 1);
    // A counter that was never written reads as 0xFFFFFFFF and is taken as 0. Otherwise before + 2
    // would wrap round to 1 and the check below would fail although two sheets are open.
    const DWORD before = counter() == 0xFFFFFFFF ? 0 : counter();
    ScriptedHost first_host, second_host;
    PROPSHEETUI_INFO first = info_for(first_host, &document_);
    PROPSHEETUI_INFO second = info_for(second_host, &document_);
    ASSERT_EQ(call(DrvDocumentPropertySheets, first, PROPSHEETUI_REASON_INIT, first.lParamInit), 1);
    ASSERT_EQ(call(DrvDocumentPropertySheets, second, PROPSHEETUI_REASON_INIT, second.lParamInit), 1);
    EXPECT_EQ(counter(), before + 2);
    const std::vector<ui::ShellCall> launched = ui::shell_calls_take();
    // Each sheet starts the monitor, the second one too, although the first is still open.
    ASSERT_EQ(launched.size(), 2u);
    // The printer's name is passed in quotes because it contains a space and would otherwise be
    // split into two arguments.
    EXPECT_EQ(launched[0].parameters, u"\"Office Colour\"");
    call(DrvDocumentPropertySheets, first, PROPSHEETUI_REASON_DESTROY, 0);
    call(DrvDocumentPropertySheets, second, PROPSHEETUI_REASON_DESTROY, 0);
    // Each DESTROY takes off one reference. If there was no counter at the start, it now exists
    // and reads 0.
    EXPECT_EQ(counter(), before);

    // The printer-properties sheet is no reference.
    ScriptedHost device_host;
    PROPSHEETUI_INFO device = info_for(device_host, &device_);
    ASSERT_EQ(call(DrvDevicePropertySheets, device, PROPSHEETUI_REASON_INIT, device.lParamInit), 1);
    EXPECT_EQ(counter(), before);
    call(DrvDevicePropertySheets, device, PROPSHEETUI_REASON_DESTROY, 0);
    EXPECT_TRUE(ui::shell_calls_take().empty());
}

TEST_F(SheetSession, WithoutTheLinkSettingNothingIsWrittenOrStarted)
{
    store_setting(FUNC_STATUS_MONITOR_LINK, 0);
    ScriptedHost host;
    PROPSHEETUI_INFO info = info_for(host, &document_);
    ASSERT_EQ(call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_INIT, info.lParamInit), 1);
    call(DrvDocumentPropertySheets, info, PROPSHEETUI_REASON_DESTROY, 0);
    EXPECT_TRUE(ui::shell_calls_take().empty());
    // This is the counter's "not readable" answer. A sheet that counted up and down again would
    // leave a 0 behind and fail here.
    EXPECT_EQ(counter(), 0xFFFFFFFFu) << "the status monitor's key was not written";
}

}  // namespace
