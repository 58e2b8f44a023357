// The device options tab that follows our printer's device tab: which entries of a printer's
// answer reach the settings, and what a failed question leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver_ui/device_info/tests/device_fixture.h"
#include "driver_ui/module/tab_lists.h"
#include "driver_ui/pages/device/tests/device_fixture.h"
#include "driver_ui/pages/device_options/device_options.h"
#include "platform/spooler/port_requests.h"
#include "platform/spooler/printer_store.h"
#include "settings_items/item_types.h"

namespace {

using json = ddd_writer::json;

// The first three are device options that an answer may write. The orientation is a print setting
// of the right shape, so a refusal of it comes from which setting it is and not from its type or
// size.
constexpr WORD FUNC_DUPLEX_UNIT = 4097, FUNC_OPTIONAL_TRAY = 4098, FUNC_HARD_DISK = 4099, FUNC_ORIENTATION = 7;
constexpr WORD FUNC_DOCUMENT_TEXT = 375;  // a text of the DEVMODE, no device option

// Builds device answers by hand for the tests that call ApplyDeviceAnswer or IsDeviceOptionEntry
// directly, and serves a scripted language monitor for the test that presses the button. The
// scripted answers are shared between tests, so TearDown clears them.
class DeviceOptions : public device_test::DeviceFixture {
protected:
    // An entry of the setting's own type and size holding `value`.
    SettingEntry number_entry(WORD func_id, LONG value, LONG size_change = 0)
    {
        // Type and size are asked of dm_GetValue instead of being written down here, so an entry
        // matches its setting unless the caller bends it. The value read into the cell is dropped.
        // With size_change 0 the entry fits; with 1 or 2 it differs from its setting in size
        // alone.
        SettingEntry entry{};
        WORD type = 0;
        LONG size = 0;
        alignas(8) BYTE cell[8] = {};
        EXPECT_EQ(dm_GetValue(func_id, record->current.devmode, record->current.settings, &type, &size, cell),
                  ITEM_DONE)
            << func_id;
        entry.func_id = func_id;
        entry.value_type = type;
        entry.value_size = size + size_change;
        std::memcpy(entry.value, &value, sizeof value);
        return entry;
    }
    // The entry holds a pointer to the text and no copy of it, so the text must outlive the entry;
    // the tests pass literals. The size is in bytes and includes the terminator: u"x" gives (1 +
    // 1) * 2 = 4.
    static SettingEntry text_entry(WORD func_id, const char16_t* text)
    {
        SettingEntry entry{};
        entry.func_id = func_id;
        entry.value_type = VALUE_WTEXT;
        entry.value_size = static_cast<LONG>((std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
        // Copies the pointer itself into the value bytes, hence the address of the parameter and
        // not the characters it points to.
        std::memcpy(entry.value, &text, sizeof text);
        return entry;
    }
    const CtrlInfo* row(int id) { return FindCtrlInfo(page, kDeviceOptionsTab, id); }
    // The port is withdrawn first, while the monitor and the token it was registered with are
    // still alive. The flag is needed because most tests register no port.
    void TearDown() override
    {
        if (served_)
            spooler::served_port_remove(&served_token_);
        device_test::monitor_answers().clear();
        DeviceFixture::TearDown();
    }
    // Our printer on a bidirectional USB port whose language monitor answers what the test says.
    void serve_monitor()
    {
        // The stored record is copied, changed and put back. If the printer is not found the
        // assertion leaves this function early, served_ stays false and TearDown removes no port.
        std::optional<spooler::PrinterRecord> found = spooler::store_find_printer(u"Office Colour");
        ASSERT_TRUE(found.has_value());
        spooler::PrinterRecord moved = *found;
        // Must be the same port name that is registered below, or the printer would not be found
        // on the served port.
        moved.port = u"USB001";
        moved.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
        spooler::store_put_printer(moved);
        // The callbacks not set here stay null; the data question is the one entry point this
        // monitor offers.
        monitor_ = MONITOR2{};
        monitor_.cbSize = sizeof monitor_;
        monitor_.pfnGetPrinterDataFromPort = device_test::scripted_monitor;
        spooler::served_port_add(u"USB001", &monitor_, &served_token_);
        served_ = true;
    }

    // The port registration is given the address of this monitor, so it has to live until
    // served_port_remove. The address of served_token_ names the registration, and adding and
    // removing must use the same one.
    MONITOR2 monitor_{};
    int served_token_ = 0;
    bool served_ = false;
};

TEST_F(DeviceOptions, TheDeviceSheetShowsTheOptionsTabAfterTheDeviceTab)
{
    state->kind_flags = SHEET_KIND_DEVICE;
    const WndInfo* list[kMaxTabs] = {};
    int count = 0;
    ASSERT_TRUE(local_SetWndInfoList(SHEET_DEVICE, 1, 0, &count, list));
    // Checked with ASSERT because the two comparisons below mean nothing unless both places of the
    // list were filled.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], &kTabDevice);
    EXPECT_EQ(list[1], &kTabInstalledOptions);
}

// Each tray of the tray list brings its own paper, feed direction and paper type into the three
// lists beside it, usable and showing the tray's current choices; a paper chosen for one tray
// is that tray's alone.
TEST_F(DeviceOptions, EachTrayShowsItsOwnPaperFeedDirectionAndPaperType)
{
    struct Case {
        LONG tray;
        WORD paper, feed, media;
    };
    // The FuncIDs do not follow the tray numbers: tray 2 is bound to 6147 and tray 3 to 6146.
    // Computing them from the tray number would go wrong there, so they are spelled out.
    const Case trays[] = {{1, 6145, 6160, 6175}, {2, 6147, 6162, 6177}, {3, 6146, 6161, 6176}, {257, 6148, 6163, 6178}};
    open_device_tab(&kTabInstalledOptions);
    // Reads the chosen entry of a combo box. Without a selection CB_GETCURSEL gives a negative
    // result and the text stays empty, which fails the comparisons below.
    auto shown = [this](int id) {
        HWND list = GetDlgItem(page, id);
        const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        WCHAR text[128] = {};
        if (at >= 0)
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return std::u16string(text);
    };
    for (const Case& c : trays) {
        SCOPED_TRACE(testing::Message() << "tray " << c.tray);
        // For the first tray nothing is changed, so that pass checks the lists as the tab opens
        // them, before any refresh.
        if (current(FUNC_TRAY_MODEL) != c.tray)  // the tab opens on the first tray
            change_number(kTrayModelList, c.tray);
        EXPECT_EQ(bound(kTrayPaperList), c.paper);
        EXPECT_EQ(bound(kTrayFeedList), c.feed);
        EXPECT_EQ(bound(kTrayMediaList), c.media);
        for (int id : {kTrayPaperList, kTrayFeedList, kTrayMediaList}) {
            EXPECT_TRUE(enabled(id)) << id;
            EXPECT_GT(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0), 1) << id;
        }
        EXPECT_EQ(shown(kTrayPaperList), u"Letter");
        EXPECT_EQ(shown(kTrayFeedList), u"Long Edge");
        EXPECT_EQ(shown(kTrayMediaList), u"Plain Paper");
    }
    change_number(kTrayModelList, 2);
    // The paper list is bound to 6147 after the switch to tray 2, so the 9 lands there and 6145 of
    // tray 1 must keep its 1.
    change_number(kTrayPaperList, 9);
    EXPECT_EQ(current(6147), 9) << "tray 2 takes A4";
    EXPECT_EQ(shown(kTrayPaperList), u"A4");
    EXPECT_EQ(current(6145), 1) << "tray 1 keeps Letter";
}

// Every installable option of the list shows its value beside its name, the memory its size.
TEST_F(DeviceOptions, TheInstallableOptionsListShowsEachOptionsValue)
{
    open_device_tab(&kTabInstalledOptions);
    HWND list = GetDlgItem(page, kOptionSelector);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    ASSERT_GT(count, 0);
    std::vector<std::u16string> entries;
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[128] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
        // An entry is the name, a tab and the value. In "Printer Memory\t1024 MB" the tab is at 14
        // and the length is 22, so 15 < 22 holds; with nothing after the tab it would be 15 < 15
        // and fail.
        const std::size_t tab = entries.back().find(u'\t');
        ASSERT_NE(tab, std::u16string::npos) << win32::wide_to_utf8(entries.back());
        EXPECT_LT(tab + 1, entries.back().size()) << win32::wide_to_utf8(entries.back()) << " has no value";
    }
    EXPECT_NE(std::find(entries.begin(), entries.end(), u"Printer Memory\t1024 MB"), entries.end());
}

// Mixes good and bad entries in both lists to show that a bad one is skipped by itself: the good
// entry in the second list is still written after the refusals in the first.
TEST_F(DeviceOptions, OnlyDeviceOptionsOfTheirOwnTypeAndSizeAreWrittenFromAnAnswer)
{
    // Starting from 0 makes a later 1 proof of a write, and a remaining 0 proof of a skip.
    set_current(FUNC_DUPLEX_UNIT, 0);
    set_current(FUNC_OPTIONAL_TRAY, 0);
    set_current(FUNC_HARD_DISK, 0);
    const LONG orientation = current(FUNC_ORIENTATION);
    const std::u16string device_name = current_text(FUNC_DEVICE_NAME);
    const std::u16string document_text = current_text(FUNC_DOCUMENT_TEXT);
    open_device_tab(&kTabInstalledOptions);

    std::vector<SettingEntry> list_a = {
        number_entry(FUNC_DUPLEX_UNIT, 1),
        // Settings that are no device option: the device name and the orientation.
        text_entry(FUNC_DEVICE_NAME, u"Renamed by the device"),
        text_entry(FUNC_DOCUMENT_TEXT, u"Written by the device"),
        number_entry(FUNC_ORIENTATION, orientation + 1),
        // A device option in another size than its own.
        number_entry(FUNC_OPTIONAL_TRAY, 1, 2),
        SettingEntry{},
    };
    std::vector<SettingEntry> list_b = {number_entry(FUNC_HARD_DISK, 1), number_entry(FUNC_ORIENTATION, 7)};
    DeviceQuery answer{};
    answer.address = text_entry(FUNC_DEVICE_ADDRESS, u"192.0.2.7");
    // The count covers all six places, including the refused entries and the empty one at the end.
    // The answer points into the vectors, so they must stay alive and unresized until it has been
    // applied.
    answer.list_a_count = static_cast<DWORD>(list_a.size());
    answer.list_a = list_a.data();
    answer.list_b_count = static_cast<DWORD>(list_b.size());
    answer.list_b = list_b.data();
    auto context = page_context(page, kDeviceOptionsTab);
    // The result is 1 although some entries are refused; skipping an entry does not make the whole
    // answer fail.
    ASSERT_EQ(ApplyDeviceAnswer(context.get(), row(kGetInfoButton), &answer), 1);

    EXPECT_EQ(current(FUNC_DUPLEX_UNIT), 1);
    EXPECT_EQ(current(FUNC_HARD_DISK), 1);
    EXPECT_EQ(current_text(FUNC_DEVICE_ADDRESS), u"192.0.2.7");
    EXPECT_EQ(current(FUNC_OPTIONAL_TRAY), 0) << "the wrong size is skipped";
    EXPECT_EQ(current_text(FUNC_DEVICE_NAME), device_name);
    EXPECT_EQ(current_text(FUNC_DOCUMENT_TEXT), document_text);
    EXPECT_EQ(current(FUNC_ORIENTATION), orientation);
}

TEST_F(DeviceOptions, AnAnswerNamingTheDeviceNameOrADocumentTextWritesNothing)
{
    use_model("community_and_version", [](json& model) {
        add_flag(model, kFlagCommunityEntry & 0xFFFF);
        add_flag(model, kFlagSnmpVersionEntry & 0xFFFF);
    });
    open_device_tab(&kTabInstalledOptions);
    // Every place of the answer names a setting that is no device option: the written ones and
    // those that go through the rules.
    std::vector<SettingEntry> names = {text_entry(FUNC_DEVICE_NAME, u"Renamed"),
                                       text_entry(FUNC_DOCUMENT_TEXT, u"Written")};
    DeviceQuery answer{};
    answer.address = text_entry(FUNC_DEVICE_NAME, u"Renamed");
    answer.community = text_entry(FUNC_DOCUMENT_TEXT, u"Written");
    answer.snmp_version = text_entry(FUNC_DEVICE_NAME, u"Renamed");
    // The same two entries serve as all three lists, so every list meets both refused names.
    answer.list_a_count = answer.tray_count = answer.list_b_count = static_cast<DWORD>(names.size());
    answer.list_a = answer.trays = answer.list_b = names.data();
    // Both blocks are copied whole before the answer is applied. Comparing all bytes afterwards
    // also catches a stray write to a setting that the test does not name.
    const std::vector<BYTE> devmode(static_cast<const BYTE*>(record->current.devmode),
                                    static_cast<const BYTE*>(record->current.devmode) + kSheetDevmodeBytes);
    const std::vector<BYTE> settings(static_cast<const BYTE*>(record->current.settings),
                                     static_cast<const BYTE*>(record->current.settings) + kSheetSettingsBytes);
    auto context = page_context(page, kDeviceOptionsTab);
    ASSERT_EQ(ApplyDeviceAnswer(context.get(), row(kGetInfoButton), &answer), 1);
    EXPECT_TRUE(std::equal(devmode.begin(), devmode.end(), static_cast<const BYTE*>(record->current.devmode)));
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), static_cast<const BYTE*>(record->current.settings)));
}

// Checks the entry test by itself, without applying an answer. The first row is the accepted
// number, and the next two spoil just its size or its type, so the reason for a refusal is clear.
TEST_F(DeviceOptions, TheEntryCheckTable)
{
    const struct {
        SettingEntry entry;
        int accepted;
        const char* what;
    } cases[] = {
        {number_entry(FUNC_DUPLEX_UNIT, 1), 1, "an installed option"},
        {number_entry(FUNC_DUPLEX_UNIT, 1, 1), 0, "a size of its own"},
        {text_entry(FUNC_DUPLEX_UNIT, u"1"), 0, "a text for a number"},
        {text_entry(FUNC_DEVICE_ADDRESS, u"printer.example"), 1, "the address"},
        {text_entry(1, u"x"), 0, "the device name"},
        {number_entry(FUNC_ORIENTATION, 1), 0, "a print setting"},
        {SettingEntry{}, 0, "an empty slot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDeviceOptionEntry(&c.entry, record->current.devmode, record->current.settings), c.accepted)
            << c.what;
    SettingEntry lying = text_entry(FUNC_DEVICE_ADDRESS, u"192.0.2.7");
    // The text has 9 characters, so its true size is (9 + 1) * 2 = 20 bytes. Declaring 4 must be
    // refused even though the setting and type are right.
    lying.value_size = 4;
    EXPECT_EQ(IsDeviceOptionEntry(&lying, record->current.devmode, record->current.settings), 0)
        << "a text whose size is not its length";
}

// Runs the whole way from the button through the port's monitor to the settings, where the tests
// above hand in a ready answer.
TEST_F(DeviceOptions, GetInformationWritesWhatThePrintersMonitorReports)
{
    using device_test::le_words;
    serve_monitor();
    // The tray answer is a count followed by that many records of eight numbers; the records
    // differ just in their first, which runs from 1 to 4.
    std::string trays = le_words({4});
    for (LONG n = 1; n <= 4; ++n)
        trays += le_words({n, 3, 0, 1, 0, 2970, 2100, 1});
    device_test::monitor_answers()[u"LM_InputTray"] = {trays};
    device_test::monitor_answers()[u"LM_DuplexModule"] = {le_words({1}).substr(0, 2)};
    device_test::monitor_answers()[u"LM_HardDisk"] = {le_words({1}).substr(0, 2)};
    // The options start at 0 so that the values found after the press must come from the monitor.
    set_current(FUNC_DUPLEX_UNIT, 0);
    set_current(FUNC_OPTIONAL_TRAY, 0);
    set_current(FUNC_HARD_DISK, 0);
    set_current(FUNC_ASK_PRINTER, 0);
    open_device_tab(&kTabInstalledOptions);
    press(kGetInfoButton);
    EXPECT_EQ(current(FUNC_DUPLEX_UNIT), 1);
    EXPECT_EQ(current(FUNC_OPTIONAL_TRAY), 1) << "four trays: the second optional tray";
    EXPECT_EQ(current(FUNC_HARD_DISK), 1);
    // A printer on a local port has no address, and the automatic question keeps to one.
    EXPECT_EQ(current_text(FUNC_DEVICE_ADDRESS), u"");
    EXPECT_EQ(current(FUNC_ASK_PRINTER), 0);
}

// The settings start out opposite to what a failure leaves: the question is on and an address is
// set, so both being cleared is visible. The duplex unit starts at 1 to show that installed
// options survive.
TEST_F(DeviceOptions, AFailedQuestionClearsTheAddressAndTheAutomaticQuestion)
{
    set_current(FUNC_ASK_PRINTER, 1);
    set_text(FUNC_DEVICE_ADDRESS, u"192.0.2.7");
    set_current(FUNC_DUPLEX_UNIT, 1);
    open_device_tab(&kTabInstalledOptions);
    // Our printer's port answers nothing: no monitor and no device-access library.
    press(kGetInfoButton);
    EXPECT_EQ(current(FUNC_ASK_PRINTER), 0);
    EXPECT_EQ(current_text(FUNC_DEVICE_ADDRESS), u"");
    EXPECT_EQ(current(FUNC_DUPLEX_UNIT), 1) << "nothing is written";
    // The edit control is checked as well as the setting, since the page must also show the
    // cleared address.
    EXPECT_EQ(text_of(kAddressEdit), u"");
}

}  // namespace
