// The device-access library as the driver uses it: loaded by path for each call through the
// functions looked up in kernel32, answering from the device the test describes and
// recording every call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/device_access/device_access.h"
#include "outside/device_access/device_access_testing.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Drives the device-access library through a fixture whose call() loads it by path, looks up one
// function, runs it and frees the library again. The small wrappers below it fix the arguments the
// tests do not vary. A second route, test_, describes the simulated device, sets failures and
// reads back the recorded calls; it is bound apart from those loads. Since connections and records
// live on between loads, SetUp and TearDown reset them so that tests stay independent. A
// connection needs its mode set, then a successful selection, before values can be read.
std::string bin_dir()
{
    // Without the variable the library is looked for in the current directory.
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

// Loads the library, calls one function and frees it again, as the driver does for each call.
class DeviceAccess : public ::testing::Test {
public:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests may rely on the bound
    // library and the loader functions.
    void SetUp() override
    {
        ASSERT_TRUE(device_access_testing::bind(bin_dir() + "/tqzkmv.so", test_));
        test_.reset();
        HMODULE kernel32 = GetModuleHandleW(u"KERNEL32");
        ASSERT_NE(kernel32, nullptr);
        // The loader functions come from the emulated kernel32 by name, the way the driver gets
        // them, so the tests go through the same lookup.
        load_ = win32::proc_as<decltype(&LoadLibraryExA)>(GetProcAddress(kernel32, "LoadLibraryExA"));
        free_ = win32::proc_as<decltype(&FreeLibrary)>(GetProcAddress(kernel32, "FreeLibrary"));
        lookup_ = win32::proc_as<decltype(&GetProcAddress)>(GetProcAddress(kernel32, "GetProcAddress"));
        // LoadLibraryExA takes a narrow string, so the Windows form of the path is turned into
        // UTF-8 once and kept for the loads.
        path_ = win32::wide_to_utf8(win32::windows_path(bin_dir() + "/tqzkmv.dll"));
    }
    void TearDown() override { test_.reset(); }

    // Function must be named by the caller, as a looked-up address carries no type; Args are
    // deduced and passed by value. EXPECT is used because GoogleTest's ASSERT macros need a
    // function that returns void.
    template <typename Function, typename... Args>
    auto call(const char* name, Args... args)
    {
        HMODULE library = load_(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        EXPECT_NE(library, nullptr);
        auto function = win32::proc_as<Function>(lookup_(library, name));
        EXPECT_NE(function, nullptr) << name;
        // The result is held in a local because the function's address must not be used once the
        // library is freed.
        auto result = function(args...);
        free_(library);
        return result;
    }
    HANDLE open() { return call<TqzkmvOpenDeviceFunction>("TQZKMV_OpenDevice", "dvsetup.exe", "dvutil.exe", DWORD{0}); }
    // The value is an untyped pointer and the attribute decides how it is read: the mode is a
    // two-byte WORD, the community name a zero-terminated text.
    DWORD set(HANDLE device, const char* attribute, const void* value)
    {
        return call<TqzkmvSetAttributeFunction>("TQZKMV_SetAttribute", device, attribute, value);
    }
    DWORD select(HANDLE device)
    {
        return call<TqzkmvSelectDeviceFunction>("TQZKMV_SelectDevice", device, kWindow, "USB001", "QX-M470", "/PRINTER");
    }
    DWORD integer(HANDLE device, const char* attribute, WORD index, LONG* value)
    {
        return call<TqzkmvGetValueIntegerFunction>("TQZKMV_GetValueInteger", device, attribute, index, value);
    }
    // An integer read whose value is not looked at.
    DWORD integer_read(HANDLE device, const char* attribute, WORD index)
    {
        LONG value = 0;
        return integer(device, attribute, index, &value);
    }
    // The buffer must have room for TQZKMV_STRING_BUFFER_BYTES, since an unterminated text fills
    // it to the end.
    DWORD text(HANDLE device, const char* attribute, WORD index, char* buffer)
    {
        return call<TqzkmvGetValueStringFunction>("TQZKMV_GetValueString", device, attribute, index, buffer);
    }
    DWORD close(HANDLE device) { return call<TqzkmvCloseDeviceFunction>("TQZKMV_CloseDevice", device); }

    // An open connection in `mode` with its device selected.
    HANDLE selected(WORD mode = TQZKMV_MODE_QUERY)
    {
        // The mode has to come before the selection, which is refused without one. The three steps
        // leave three records, so tests that look at positions in the log must count them.
        HANDLE device = open();
        EXPECT_EQ(set(device, TQZKMV_ATTR_MODE, &mode), TQZKMV_OK);
        EXPECT_EQ(select(device), TQZKMV_OK);
        return device;
    }

    // Gives the device the values the query test expects. Two trays make NumberOfInputTray 2, with
    // valid tray indexes 0 and 1.
    void describe_device()
    {
        TqzkmvDevice device{};
        std::strcpy(device.address, "192.168.10.25");
        std::strcpy(device.community, "kervin");
        device.snmp_version = 2;
        test_.set_device(&device);
        // The two trays share the length 297000 in different fields: it is the second size of tray
        // 0 and the first size of tray 1. The query test reads both, so a swapped field or a wrong
        // index shows up as 210000 or 420000.
        TqzkmvTray trays[2] = {{1, 1, 210000, 297000, 250, "stationery", "PF-250(L)"},
                               {2, 2, 297000, 420000, 500, "recycled", "PF-500"}};
        test_.set_trays(trays, 2);
        test_.set_value("DuplexUnitInstalled", 0, TQZKMV_KIND_BOOLEAN, 1, nullptr);
        test_.set_value("MemorySizeInMByte", 0, TQZKMV_KIND_UNSIGNED, 512, nullptr);
        // Set at index 1 and nowhere else, which lets the refusal test ask for index 0 and find no
        // value.
        test_.set_value("FirmwareVersion", 1, TQZKMV_KIND_INTEGER, 2, nullptr);
    }

    // A made-up handle value; the tests compare it with the recorded one and do not use it as a
    // window. It is const and not constexpr because reinterpret_cast is not allowed in a constant
    // expression.
    static inline HWND const kWindow = reinterpret_cast<HWND>(0x5150);
    device_access_testing::Library test_;
    decltype(&LoadLibraryExA) load_ = nullptr;
    decltype(&FreeLibrary) free_ = nullptr;
    decltype(&GetProcAddress) lookup_ = nullptr;
    std::string path_;
};

// Built from the recorded size and not as a C string, so zero bytes inside the value and the
// terminator of a text take part in the comparison.
std::string bytes_of(const TqzkmvCall& call) { return std::string(reinterpret_cast<const char*>(call.value), call.value_size); }

}  // namespace

// A query as the driver makes it, each call with its own load: the connection and the
// device outlive the library's unloads, and every call is recorded with the bytes it carried.
TEST_F(DeviceAccess, AQueryReadsTheDescribedDeviceAndRecordsEveryCall)
{
    describe_device();
    HANDLE device = open();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"tqzkmv.dll"), nullptr);  // freed after the call
    const WORD language = 1041;
    const WORD mode = TQZKMV_MODE_QUERY;
    EXPECT_EQ(set(device, TQZKMV_ATTR_LANG_ID, &language), TQZKMV_OK);
    EXPECT_EQ(set(device, TQZKMV_ATTR_MODE, &mode), TQZKMV_OK);
    EXPECT_EQ(set(device, TQZKMV_ATTR_COMMUNITY_NAME, "kervin"), TQZKMV_OK);
    EXPECT_EQ(select(device), TQZKMV_OK);

    char buffer[TQZKMV_STRING_BUFFER_BYTES];
    EXPECT_EQ(text(device, TQZKMV_ATTR_NETWORK_ADDRESS, 0, buffer), TQZKMV_OK);
    EXPECT_STREQ(buffer, "192.168.10.25");
    LONG number = 0;
    EXPECT_EQ(integer(device, TQZKMV_ATTR_SNMP_VERSION, 0, &number), TQZKMV_OK);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(integer(device, "NumberOfInputTray", 7, &number), TQZKMV_OK);  // whatever the index
    EXPECT_EQ(number, 2);
    // A null text marks an integer attribute; for text rows the number is not looked at.
    struct TrayValue {
        const char* attribute;
        WORD index;
        LONG number;
        const char* text;
    };
    const TrayValue trays[] = {
        {"InputTrayIndex", 1, 2, nullptr},          {"InputTrayMediaDirection", 0, 1, nullptr},
        {"InputTrayMediaDimFeedDirChosen", 1, 297000, nullptr}, {"InputTrayMediaDimXFeedDirChosen", 0, 297000, nullptr},
        {"InputTrayMaxCapacityInSheets", 1, 500, nullptr},      {"InputTrayMediaType", 0, 0, "stationery"},
        {"InputTrayModelName", 0, 0, "PF-250(L)"},
    };
    // The seven rows make calls 8 to 14 of the record, so adding a row moves the positions checked
    // further down.
    for (const TrayValue& t : trays) {
        SCOPED_TRACE(t.attribute);
        if (t.text != nullptr) {
            EXPECT_EQ(text(device, t.attribute, t.index, buffer), TQZKMV_OK);
            EXPECT_STREQ(buffer, t.text);
        } else {
            EXPECT_EQ(integer(device, t.attribute, t.index, &number), TQZKMV_OK);
            EXPECT_EQ(number, t.number);
        }
    }
    DWORD flag = 0;
    // The index is written WORD{0} so that call() deduces the type the function declares.
    EXPECT_EQ(call<TqzkmvGetValueBooleanFunction>("TQZKMV_GetValueBoolean", device, "DuplexUnitInstalled", WORD{0}, &flag),
              TQZKMV_OK);
    EXPECT_EQ(flag, 1u);
    DWORD memory = 0;
    EXPECT_EQ(call<TqzkmvGetValueUIntegerFunction>("TQZKMV_GetValueUInteger", device, "MemorySizeInMByte", WORD{0}, &memory),
              TQZKMV_OK);
    EXPECT_EQ(memory, 512u);
    // The connection is still open although the library was loaded and freed for each call so far.
    EXPECT_EQ(test_.open_connections(), 1u);
    EXPECT_EQ(close(device), TQZKMV_OK);
    EXPECT_EQ(test_.open_connections(), 0u);

    const std::vector<TqzkmvCall> calls = test_.calls();
    // One open, three sets, one selection, three single reads, seven tray reads, the boolean, the
    // unsigned and the close make 18.
    ASSERT_EQ(calls.size(), 18u);
    EXPECT_STREQ(calls[0].function, "TQZKMV_OpenDevice");
    EXPECT_STREQ(calls[0].texts[0], "dvsetup.exe");
    EXPECT_STREQ(calls[0].texts[1], "dvutil.exe");
    EXPECT_EQ(calls[0].device, reinterpret_cast<UINT_PTR>(device));
    // A successful open is recorded as 1, whereas the calls that return a status record 0 for
    // success.
    EXPECT_EQ(calls[0].result, 1);
    struct Recorded {
        std::size_t at;
        const char* function;
        const char* attribute;
        std::string value;
    };
    // Expected bytes are little-endian: 1041 is 0x0411, stored as 11 04, and 512 is 0x200, stored
    // as 00 02 00 00. Texts count their terminator, so "kervin" has 7 bytes and the address 14.
    // The explicit lengths keep the zeros that a plain literal would end at.
    const Recorded recorded[] = {
        {1, "TQZKMV_SetAttribute", "_TQZKMV_LangId", std::string("\x11\x04", 2)},
        {2, "TQZKMV_SetAttribute", "_TQZKMV_Mode", std::string("\x01\x00", 2)},
        {3, "TQZKMV_SetAttribute", "_TQZKMV_CommunityName", std::string("kervin", 7)},
        {5, "TQZKMV_GetValueString", "_TQZKMV_NetworkAddress", std::string("192.168.10.25", 14)},
        {6, "TQZKMV_GetValueInteger", "_TQZKMV_SNMPVersion", std::string("\x02\x00\x00\x00", 4)},
        {16, "TQZKMV_GetValueUInteger", "MemorySizeInMByte", std::string("\x00\x02\x00\x00", 4)},
    };
    for (const Recorded& r : recorded) {
        SCOPED_TRACE(r.attribute);
        EXPECT_STREQ(calls[r.at].function, r.function);
        EXPECT_STREQ(calls[r.at].texts[0], r.attribute);
        EXPECT_EQ(bytes_of(calls[r.at]), r.value);
        EXPECT_EQ(calls[r.at].result, 0);
    }
    EXPECT_STREQ(calls[4].function, "TQZKMV_SelectDevice");
    EXPECT_EQ(calls[4].window, reinterpret_cast<UINT_PTR>(kWindow));
    EXPECT_STREQ(calls[4].texts[0], "USB001");
    EXPECT_STREQ(calls[4].texts[1], "QX-M470");
    EXPECT_STREQ(calls[4].texts[2], "/PRINTER");
    EXPECT_EQ(calls[7].number, 7u);  // the index as passed
    EXPECT_STREQ(calls[17].function, "TQZKMV_CloseDevice");
}

// What the library refuses (1), each case on a fresh device and connection.
TEST_F(DeviceAccess, RefusesWhatItCannotAnswer)
{
    struct Case {
        const char* what;
        void (*prepare)(device_access_testing::Library&);
        // Lambdas without captures convert to these plain pointers, so the fixture comes in as an
        // argument and its helpers have to be public. The library call that is refused must be the
        // last one made, because the loop checks the newest record.
        DWORD (*act)(DeviceAccess&, HANDLE selected);
        DWORD read = 0;  // bytes the library read at the value before it refused
    };
    static const Case cases[] = {
        {"an attribute it does not know is not set", nullptr,
         [](DeviceAccess& t, HANDLE d) { return t.set(d, "_TQZKMV_Colour", "x"); }},
        {"a mode other than 1 or 2", nullptr,
         [](DeviceAccess& t, HANDLE d) {
             // The two bytes are read before the mode is found invalid, hence the 2 expected in
             // the record.
             const WORD mode = 3;
             return t.set(d, TQZKMV_ATTR_MODE, &mode);
         },
         2},
        {"a text without its end in 264 bytes", nullptr,
         [](DeviceAccess& t, HANDLE d) {
             // 300 bytes with no zero among them: longer than the 264 that may be searched, so the
             // search for the end stays inside the vector.
             static const std::string endless(300, 'a');
             std::vector<char> bytes(endless.begin(), endless.end());
             return t.set(d, TQZKMV_ATTR_EWS_TRY_ADDRESS, bytes.data());
         }},
        {"a value of another kind", nullptr,
         [](DeviceAccess& t, HANDLE d) { return t.integer_read(d, "InputTrayMediaType", 0); }},
        {"a tray index at the count", nullptr,
         [](DeviceAccess& t, HANDLE d) { return t.integer_read(d, "InputTrayIndex", 2); }},
        {"an option at another index", nullptr,
         [](DeviceAccess& t, HANDLE d) { return t.integer_read(d, "FirmwareVersion", 0); }},
        {"an unknown handle", nullptr,
         [](DeviceAccess& t, HANDLE) { return t.integer_read(reinterpret_cast<HANDLE>(999), "NumberOfInputTray", 0); }},
        {"values before a selection", nullptr,
         [](DeviceAccess& t, HANDLE) { return t.integer_read(t.open(), "NumberOfInputTray", 0); }},
        {"a selection without a mode", nullptr, [](DeviceAccess& t, HANDLE) { return t.select(t.open()); }},
        {"a refused attribute", [](device_access_testing::Library& l) { l.fail("TQZKMV_SetAttribute", "_TQZKMV_LangId"); },
         [](DeviceAccess& t, HANDLE d) {
             const WORD language = 1041;
             const WORD mode = 2;
             // Only the attribute named is refused.
             EXPECT_EQ(t.set(d, TQZKMV_ATTR_MODE, &mode), TQZKMV_OK);
             return t.set(d, TQZKMV_ATTR_LANG_ID, &language);
         }},
        {"a value the test switched off", [](device_access_testing::Library& l) { l.fail("TQZKMV_GetValueString", nullptr); },
         [](DeviceAccess& t, HANDLE d) {
             char buffer[TQZKMV_STRING_BUFFER_BYTES];
             return t.text(d, TQZKMV_ATTR_NETWORK_ADDRESS, 0, buffer);
         }},
        {"a closed connection", nullptr,
         [](DeviceAccess& t, HANDLE d) {
             // The first close must succeed; the second, on the same handle, is the refusal being
             // tested.
             EXPECT_EQ(t.close(d), TQZKMV_OK);
             return t.close(d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the switches and connections of the previous case, so one case's failure setting
        // cannot reach the next.
        test_.reset();
        describe_device();
        HANDLE device = selected();
        // Runs after the connection is selected, so a switched-off function cannot break the
        // set-up.
        if (c.prepare != nullptr) c.prepare(test_);
        EXPECT_EQ(c.act(*this, device), TQZKMV_REFUSED);
        const std::vector<TqzkmvCall> calls = test_.calls();
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().result, static_cast<LONG>(TQZKMV_REFUSED));  // refusals are recorded too
        EXPECT_EQ(calls.back().value_size, c.read);
    }
}

// The code set for the selection is returned to the caller as it is, and a code other than success
// leaves the connection without a device. The second half checks that opening can be made to fail
// and then restored.
TEST_F(DeviceAccess, TheTestAnswersTheSelectionAndTheOpening)
{
    describe_device();
    test_.set_selection(1223);  // the user cancelled
    HANDLE device = open();
    const WORD mode = TQZKMV_MODE_BY_ADDRESS;
    ASSERT_EQ(set(device, TQZKMV_ATTR_MODE, &mode), TQZKMV_OK);
    EXPECT_EQ(set(device, TQZKMV_ATTR_EWS_TRY_ADDRESS, "192.168.10.20"), TQZKMV_OK);
    EXPECT_EQ(select(device), 1223u);
    char buffer[TQZKMV_STRING_BUFFER_BYTES];
    // After the cancelled selection the values are still refused, though the mode was set.
    EXPECT_EQ(text(device, TQZKMV_ATTR_NETWORK_ADDRESS, 0, buffer), TQZKMV_REFUSED);
    // The same connection can be selected again without being reopened.
    test_.set_selection(0);
    EXPECT_EQ(select(device), TQZKMV_OK);
    EXPECT_EQ(text(device, TQZKMV_ATTR_NETWORK_ADDRESS, 0, buffer), TQZKMV_OK);
    EXPECT_EQ(close(device), TQZKMV_OK);

    test_.fail("TQZKMV_OpenDevice", nullptr);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(test_.calls().back().result, 0);
    // A null function name takes back the failures set before, as the open that follows shows.
    test_.fail(nullptr, nullptr);
    EXPECT_NE(open(), nullptr);
}

// Texts fit the 264-byte buffer with their terminator; a faulty library's texts fill it
// whole, and nothing is ever written past it.
TEST_F(DeviceAccess, TextsStayInsideTheStringBuffer)
{
    struct Case {
        std::size_t length;
        bool unterminated;
        std::size_t written;  // the text's bytes that arrive
    };
    // 263 characters and the terminator fill the 264 bytes exactly; 400 are cut to 263.
    // Unterminated, 264 bytes arrive even for a text of 10.
    for (const Case& c : {Case{263, false, 263}, Case{400, false, 263}, Case{10, true, 264}, Case{400, true, 264}}) {
        SCOPED_TRACE(std::to_string(c.length) + (c.unterminated ? " unterminated" : ""));
        test_.reset();
        const std::string long_text(c.length, 'n');
        test_.set_value("Location", 0, TQZKMV_KIND_TEXT, 0, long_text.c_str());
        test_.unterminated_texts(c.unterminated);
        HANDLE device = selected();
        // The 16 extra bytes hold a pattern the text does not contain, so a write past the buffer
        // changes them.
        std::vector<char> buffer(TQZKMV_STRING_BUFFER_BYTES + 16, '\xEE');
        ASSERT_EQ(text(device, "Location", 0, buffer.data()), TQZKMV_OK);
        // Taken by length, as an unterminated buffer cannot be read as a C string.
        const std::string got(buffer.data(), TQZKMV_STRING_BUFFER_BYTES);
        // Limits the comparison to the text itself: for length 10 with 264 written it is 10, and
        // what fills the rest is checked only for having no zero.
        const std::size_t kept = std::min(c.length, c.written);
        EXPECT_EQ(got.substr(0, kept), long_text.substr(0, kept));
        if (c.unterminated)
            EXPECT_EQ(got.find('\0'), std::string::npos);
        else
            EXPECT_EQ(got[kept], '\0');
        EXPECT_EQ(std::string(buffer.data() + TQZKMV_STRING_BUFFER_BYTES, 16), std::string(16, '\xEE'));
        EXPECT_EQ(test_.calls().back().value_size, c.unterminated ? 264u : kept + 1);
    }
}
