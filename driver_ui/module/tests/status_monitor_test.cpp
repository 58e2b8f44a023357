// The status monitor's links: its configuration in the user's registry, the reference
// counter, the values read back, and its start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/device_info/status_monitor.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "platform/ui/shell.h"
#include "platform/win32/registry.h"

namespace {

using namespace shell_test;

// Checks how the driver hands its configuration to the status monitor through values under the
// user's registry, and how it starts that program. The printer's data holds a base key from which
// the registry path is built, so the tests look values up by the same two steps. Writes go through
// the driver's functions and are read back here with plain registry calls, type included. Program
// starts and message boxes are recorded by the platform layer, and the tests take them from there.
class StatusMonitor : public ShellServices {
protected:
    // A failed assertion in the base's SetUp returns only from that function, so it is checked for
    // here. Taking the recorded calls and boxes empties both lists, and a test then counts only
    // its own.
    void SetUp() override
    {
        ShellServices::SetUp();
        if (HasFatalFailure())
            return;
        ui::shell_calls_take();
        win32::message_box_take();
    }
    // Works only once a base key has been stored for the printer, so a test has to write something
    // or create the base first.
    std::u16string key_path()
    {
        WCHAR base[kStatusMonitorKeyChars] = {};
        WCHAR path[kStatusMonitorKeyChars] = {};
        EXPECT_TRUE(ReadStatusMonitorBaseKey(printer, base));
        EXPECT_TRUE(BuildStatusMonitorKeyPath(base, path));
        return path;
    }
    // A value of the key: its type and bytes; type 0 when it is missing.
    std::vector<BYTE> stored(const char16_t* name, DWORD* type)
    {
        *type = 0;
        // A key that is missing looks the same to the caller as a value that is missing: type 0
        // and no bytes.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        DWORD size = 0;
        std::vector<BYTE> bytes;
        // The first query gives type and size, the second fills a buffer of that size.
        if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
            bytes.resize(size);
            RegQueryValueExW(key, name, nullptr, type, bytes.data(), &size);
        }
        RegCloseKey(key);
        return bytes;
    }
    std::u16string stored_text(const char16_t* name)
    {
        DWORD type = 0;
        std::vector<BYTE> bytes = stored(name, &type);
        EXPECT_EQ(type, REG_SZ) << win32::wide_to_utf8(name);
        // The size in bytes includes the terminator: "shared" is stored as 14 bytes, 7 characters,
        // and the last is dropped after the check.
        std::u16string text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
        EXPECT_FALSE(text.empty() || text.back() != u'\0') << "the terminator is counted";
        if (!text.empty())
            text.pop_back();
        return text;
    }
    DWORD stored_number(const char16_t* name)
    {
        DWORD type = 0;
        std::vector<BYTE> bytes = stored(name, &type);
        EXPECT_EQ(type, REG_DWORD) << win32::wide_to_utf8(name);
        DWORD value = 0;
        // A value of another size is left as 0 rather than copied in part or read past its end.
        if (bytes.size() == sizeof value)
            std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }
    void write_counter(DWORD value)
    {
        // Also creates the registry key when there is none, which the test of missing values
        // relies on. A failure here ends only this helper, not the test that called it.
        ASSERT_TRUE(WriteStatusMonitorValue(printer, context, &value, sizeof value, REG_DWORD, u"ReferenceCounter"));
    }
};

TEST_F(StatusMonitor, TheConfigurationIsWrittenValueByValue)
{
    std::vector<BYTE> devmode, settings;
    load_settings(printer, context, devmode, settings);
    // As the stored values show, 8213 is the device address, 8212 the community and 8214 the SNMP
    // version.
    ASSERT_TRUE(dm_WriteText(8213, nullptr, settings.data(), u"192.0.2.7"));
    ASSERT_TRUE(dm_WriteText(8212, nullptr, settings.data(), u""));
    ASSERT_TRUE(dm_WriteNumber(8214, nullptr, settings.data(), 2));
    StatusMonitorConfig* config = nullptr;
    ASSERT_TRUE(BuildStatusMonitorConfig(printer, context, devmode.data(), settings.data(), &config));
    EXPECT_EQ(config->community, nullptr) << "no community text";
    // Set by hand so that the second build below has a stored counter other than zero to pick up.
    config->reference_counter = 3;
    ASSERT_TRUE(WriteStatusMonitorConfig(printer, context, config));
    FreeStatusMonitorConfig(config);

    EXPECT_EQ(stored_text(u"DeviceAddress"), u"192.0.2.7");
    DWORD type = 0;
    stored(u"SNMPCNString", &type);
    EXPECT_EQ(type, 0u) << "a missing community is not written";
    EXPECT_FALSE(stored_text(u"DataFileName").empty());
    EXPECT_FALSE(stored_text(u"AmbrelFileName").empty());
    EXPECT_EQ(stored_number(u"PollingInterval"), 3000u);
    EXPECT_EQ(stored_number(u"ReferenceCounter"), 3u);
    EXPECT_EQ(stored_number(u"SNMPVersion"), 2u);

    // A community the printer uses is the status monitor's to read.
    ASSERT_TRUE(dm_WriteText(8212, nullptr, settings.data(), u"shared"));
    ASSERT_TRUE(BuildStatusMonitorConfig(printer, context, devmode.data(), settings.data(), &config));
    EXPECT_EQ(config->reference_counter, 3u) << "the stored counter is where a new record starts";
    ASSERT_TRUE(WriteStatusMonitorConfig(printer, context, config));
    FreeStatusMonitorConfig(config);
    EXPECT_EQ(stored_text(u"SNMPCNString"), u"shared");
}

TEST_F(StatusMonitor, TheHelpReferenceIsTheFilesNameAndTopic)
{
    // The name is whatever follows the last backslash. A path that ends in one, or no path at all,
    // leaves just the comma and the topic.
    const struct {
        const char16_t* path;
        const char16_t* id;
    } cases[] = {
        {u"c:\\driver\\dvhelp.chm", u"dvhelp.chm,1300"},
        {u"dvhelp.chm", u"dvhelp.chm,1300"},
        {u"c:\\driver\\", u",1300"},
        {nullptr, u",1300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeHelpFileId(c.path), c.id) << (c.path ? win32::wide_to_utf8(c.path) : "none");
}

TEST_F(StatusMonitor, ReleasingAReferenceNeverGoesBelowZero)
{
    // The counter is unsigned: 0xFFFFFFFF is a large count that goes down by one, not a negative
    // number to be held at zero.
    const struct {
        DWORD before;
        DWORD after;
    } cases[] = {{5, 4}, {2, 1}, {1, 0}, {0, 0}, {0xFFFFFFFF, 0xFFFFFFFE}};
    for (const auto& c : cases) {
        write_counter(c.before);
        ASSERT_TRUE(ReleaseStatusMonitorReference(printer, context));
        EXPECT_EQ(stored_number(u"ReferenceCounter"), c.after) << c.before;
    }
}

TEST_F(StatusMonitor, ReadingAValueTellsAMissingBaseFromAMissingValue)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    std::u16string name = resource_string(STR_STATUS_MONITOR_BASE_VALUE);
    // Any base left from set-up is removed, so the first read has none to find. The result is
    // ignored, as there may have been nothing to delete.
    DeletePrinterDataW(printer, name.data());
    EXPECT_EQ(ReadBidiLink(printer, &data, &size, u"BidiLink"), BIDI_LINK_NO_BASE_KEY);
    // The text is not wanted, so null is passed; the base is stored all the same, but the registry
    // key does not exist yet.
    ASSERT_TRUE(CreateStatusMonitorBaseKey(printer, context, nullptr));
    EXPECT_EQ(ReadBidiLink(printer, &data, &size, u"BidiLink"), BIDI_LINK_MISSING) << "no key yet";
    write_counter(1);
    EXPECT_EQ(ReadBidiLink(printer, &data, &size, u"BidiLink"), BIDI_LINK_MISSING) << "no value";
    const WORD enabled = 1;
    ASSERT_TRUE(WriteStatusMonitorValue(printer, context, &enabled, sizeof enabled, REG_BINARY, u"BidiLink"));
    ASSERT_EQ(ReadBidiLink(printer, &data, &size, u"BidiLink"), BIDI_LINK_READ);
    ASSERT_EQ(size, sizeof enabled);
    WORD read = 0;
    std::memcpy(&read, data, sizeof read);
    EXPECT_EQ(read, 1);
    // The data is allocated for the caller, who releases it with free.
    std::free(data);
}

TEST_F(StatusMonitor, TheLinkNeedsTheSettingAndNoModelFlag50)
{
    std::vector<BYTE> devmode, settings;
    load_settings(printer, context, devmode, settings);
    SheetState state{};
    // Marks the flags as loaded, so that the words set in the loop are the ones judged.
    state.model_flags_loaded = 1;
    const struct {
        LONG link;
        DWORD flags_word1;
        // Flag 50 is bit 18 of the second word, as 50 = 32 + 18. The last case sets every other
        // bit of that word to show that none of them turns the link off.
        int enabled;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1u << 18, 0}, {1, ~(1u << 18), 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(dm_WriteNumber(5199, nullptr, settings.data(), c.link));
        state.model_flags[1] = c.flags_word1;
        EXPECT_EQ(StatusMonitorEnabledFor(&state, devmode.data(), settings.data()), c.enabled)
            << c.link << " " << c.flags_word1;
    }
}

TEST_F(StatusMonitor, TheProgramGetsThePrintersNameInQuotes)
{
    EXPECT_EQ(LaunchStatusMonitor(printer, nullptr, 0), 1);
    EXPECT_EQ(LaunchStatusMonitor(printer, nullptr, 1), 1);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 2u);
    WCHAR* directory = GetDriverDirectory(printer);
    ASSERT_NE(directory, nullptr);
    // The directory already ends in its separator, so the program's name is appended directly.
    EXPECT_EQ(calls[0].file, std::u16string(directory) + u"dvstatus");
    std::free(directory);
    EXPECT_EQ(calls[0].parameters, u"\"Office Colour\"");
    EXPECT_EQ(calls[1].parameters, u"\"Office Colour\" -u");
    EXPECT_EQ(calls[0].show, SW_SHOW);
    EXPECT_EQ(calls[0].owner, nullptr);

    // A program that does not start is named in a warning.
    ui::shell_execute_answer(SE_ERR_FNF);
    // The answer is put back straight afterwards, so that later starts succeed again.
    EXPECT_EQ(LaunchStatusMonitor(printer, nullptr, 0), 0);
    ui::shell_execute_answer(kShellExecuteDone);
    const auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"dvstatus.exe"), std::u16string::npos);
    EXPECT_EQ(boxes[0].caption, u"Printer Settings");
}

// The name is passed between quotes, and a quote inside it would end the argument early and leave
// -x to be read as a switch. The start is therefore refused before any shell call is made.
TEST_F(StatusMonitor, APrinterNameWithAQuoteIsNotHandedOn)
{
    add_printer(u"Lab \" -x", kDriver);
    HANDLE odd = open(u"Lab \" -x");
    ASSERT_NE(odd, nullptr);
    ui::shell_calls_take();
    EXPECT_EQ(LaunchStatusMonitor(odd, nullptr, 0), 0);
    EXPECT_TRUE(ui::shell_calls_take().empty());
    ClosePrinter(odd);
}

}  // namespace
