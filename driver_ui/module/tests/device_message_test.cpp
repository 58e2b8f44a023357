// FormatDeviceMessage: its directives, the cut at the buffer's end, and the count of what the
// whole text needs.
#include <gtest/gtest.h>

#include <string>

#include "driver_ui/module/device_message.h"
#include "driver_ui/module/tests/shell_fixture.h"

namespace {

using namespace shell_test;

// Formats messages against a small resource module and compares the text, the returned length and
// the reported size. The fixture writes a module holding string 42 and loads it as a data file, so
// that a directive can fetch a string by number. The module is loaded after the base fixture is up
// and freed before it goes down.
class DeviceMessage : public ShellState {
protected:
    void SetUp() override
    {
        ShellState::SetUp();
        write_container("drives/c/driver/strings.xrs", {win32::resource_string_item(42, u"tray 2")});
        resources = LoadLibraryExW(u"c:\\driver\\strings.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(resources, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(resources);
        ShellState::TearDown();
    }
    HMODULE resources = nullptr;
};

TEST_F(DeviceMessage, ExpandsEachDirective)
{
    WCHAR out[128];
    DWORD needed = 0;
    // A null string prints as one space, %! loads the string whose number is the next argument (42
    // gives "tray 2"), an unknown directive keeps its letter (%q gives q), and a lone % at the end
    // is dropped.
    const int written = FormatDeviceMessage(resources, out, 128, &needed, u"%s|%s|%d|%u|%x|%X|%c|%!|%q%%|end%",
                                            u"name", nullptr, -5, 4000000000u, 0xbeefu, 0xbeefu, u'Z', 42u);
    const std::u16string expected = u"name| |-5|4000000000|beef|BEEF|Z|tray 2|q%|end";
    EXPECT_EQ(std::u16string(out), expected);
    EXPECT_EQ(written, static_cast<int>(expected.size()));
    EXPECT_EQ(needed, expected.size() + 1);
}

TEST_F(DeviceMessage, StopsBeforeTheEndOfTheBufferAndCountsOnOnlyWhenAsked)
{
    struct Case {
        DWORD capacity;
        bool count;
        std::u16string text;
        int written;
        DWORD needed;
    };
    // The text has 26 characters, so 27 are needed with the terminator. A capacity of 10 leaves
    // room for 9 characters, while the count still reports 27.
    const Case cases[] = {
        {10, true, u"Invalid D", 9, 27},
        {27, true, u"Invalid DEVMODE structure.", 26, 27},
        {1, true, u"", 0, 27},
        {10, false, u"Invalid D", 9, 0},
    };
    for (const Case& c : cases) {
        WCHAR out[64];
        std::fill(std::begin(out), std::end(out), u'#');
        DWORD needed = 0;
        const int written = FormatDeviceMessage(resources, out, c.capacity, c.count ? &needed : nullptr,
                                                u"Invalid DEVMODE structure.");
        EXPECT_EQ(std::u16string(out), c.text) << c.capacity;
        EXPECT_EQ(written, c.written) << c.capacity;
        EXPECT_EQ(needed, c.needed) << c.capacity;
        EXPECT_EQ(out[c.capacity], u'#') << "nothing past the buffer";
    }
    DWORD needed = 0;
    // "12 items" has 8 characters, and the terminator makes 9.
    EXPECT_EQ(FormatDeviceMessage(resources, nullptr, 0, &needed, u"%d items", 12), 0);
    EXPECT_EQ(needed, 9u) << "a size query writes nothing";
}

}  // namespace
