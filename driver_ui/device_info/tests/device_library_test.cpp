// The device-access library as the pages reach it for a network printer: the connection's
// parameters and attributes, what refuses a connection, the texts the library writes, and the
// library loaded by one fixed path for each call alone.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/tests/device_fixture.h"
#include "platform/win32/module.h"

using namespace device_test;

namespace {

std::string call_text(const TqzkmvCall& call, int n) { return call.texts[n]; }

std::string call_value(const TqzkmvCall& call)
{
    return std::string(reinterpret_cast<const char*>(call.value), call.value_size);
}

class LibraryConnection : public DeviceInfoTest {
protected:
    // The connection's calls after TQZKMV_OpenDevice, as "function attribute=value".
    std::vector<std::string> attribute_calls() const
    {
        std::vector<std::string> out;
        for (const TqzkmvCall& c : library.calls()) {
            const std::string f = c.function;
            if (f == "TQZKMV_SetAttribute")
                out.push_back("set " + call_text(c, 0) + "=" + call_value(c));
            else if (f == "TQZKMV_SelectDevice")
                out.push_back("select " + call_text(c, 0) + "|" + call_text(c, 1) + "|" + call_text(c, 2));
            else if (f == "TQZKMV_CloseDevice")
                out.push_back("close");
        }
        return out;
    }
    static std::string word(WORD w) { return std::string(reinterpret_cast<const char*>(&w), 2); }
};

}  // namespace

// The parameters: the printer's port, model and device names, the library beside the driver
// (the newer file name with model flag 60), the model's two files and its device text.
TEST_F(LibraryConnection, ParametersNameTheLibraryBesideTheDriver)
{
    DeviceParameters p = parameters();
    EXPECT_STREQ(p.text[0], "IP_192.0.2.7");
    EXPECT_STREQ(p.text[1], "QX-M470");
    EXPECT_STREQ(p.text[2], "Office Colour");
    WCHAR* directory = GetDriverDirectory(printer);
    ASSERT_NE(directory, nullptr);
    const std::u16string wide_directory = directory;
    std::free(directory);
    EXPECT_EQ(std::string(p.text[3]), std::string(wide_directory.begin(), wide_directory.end()) + "tqzkmv.dll");
    EXPECT_STREQ(p.text[4], "dvsetup.exe");
    EXPECT_STREQ(p.text[5], "dvutil.exe");
    EXPECT_STREQ(p.text[6], "/PRINTER");
    FreeDeviceParameters(&p);
    for (char* text : p.text)
        EXPECT_EQ(text, nullptr);
    // No model, no parameters.
    EXPECT_EQ(BuildDeviceParameters(printer, nullptr, u"IP_192.0.2.7", u"QX-M470", u"Office Colour", &p), 0);
}

// A query connection: the model's files to open with, the user-interface language, the mode and
// the stored community, then the device selected with the page as its window.
TEST_F(LibraryConnection, AQueryConnectionSetsLanguageModeAndCommunityThenSelects)
{
    set_text(FUNC_SNMP_COMMUNITY, u"s3cret");
    DeviceParameters p = parameters();
    HANDLE connection = OpenDeviceConnection(page, &p, TQZKMV_MODE_QUERY, nullptr);
    ASSERT_NE(connection, nullptr);
    const std::vector<TqzkmvCall> calls = library.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_STREQ(calls[0].function, "TQZKMV_OpenDevice");
    EXPECT_EQ(call_text(calls[0], 0), "dvsetup.exe");
    EXPECT_EQ(call_text(calls[0], 1), "dvutil.exe");
    const std::vector<std::string> expected = {
        "set _TQZKMV_LangId=" + word(1033),
        "set _TQZKMV_Mode=" + word(1),
        std::string("set _TQZKMV_CommunityName=s3cret") + '\0',
        "select IP_192.0.2.7|QX-M470|/PRINTER",
    };
    EXPECT_EQ(attribute_calls(), expected);
    EXPECT_EQ(calls.back().window, reinterpret_cast<DWORD64>(page));
    EXPECT_EQ(library.open_connections(), 1u);
    CloseDeviceConnection(connection);
    EXPECT_EQ(library.open_connections(), 0u);
    EXPECT_EQ(attribute_calls().back(), "close");
    FreeDeviceParameters(&p);
}

// A look-up connection also hands the address to try and the stored SNMP version over.
TEST_F(LibraryConnection, ALookUpConnectionTriesTheStoredAddressAndVersion)
{
    set_text(FUNC_SNMP_COMMUNITY, u"");
    set_number(FUNC_SNMP_VERSION, 3);
    DeviceParameters p = parameters();
    HANDLE connection = OpenDeviceConnection(page, &p, TQZKMV_MODE_BY_ADDRESS, "192.0.2.7");
    ASSERT_NE(connection, nullptr);
    const std::vector<std::string> expected = {
        "set _TQZKMV_LangId=" + word(1033),
        "set _TQZKMV_Mode=" + word(2),
        std::string("set _TQZKMV_EWSTryAddress=192.0.2.7") + '\0',
        "set _TQZKMV_SNMPVersion=" + std::string(1, '\3'),
        std::string("set _TQZKMV_CommunityName=") + '\0',
        "select IP_192.0.2.7|QX-M470|/PRINTER",
    };
    EXPECT_EQ(attribute_calls(), expected);
    CloseDeviceConnection(connection);
    FreeDeviceParameters(&p);
}

// Any refusal up to the selection gives no connection, and the library's connection is closed;
// the address and version of a look-up and the community are only offers the library may
// decline.
TEST_F(LibraryConnection, ARefusalClosesTheConnection)
{
    struct Case {
        const char* function;
        const char* attribute;
        DWORD selection;
        WORD mode;
        bool opens;
    };
    const Case cases[] = {
        {"TQZKMV_OpenDevice", nullptr, 0, TQZKMV_MODE_QUERY, false},
        {"TQZKMV_SetAttribute", "_TQZKMV_LangId", 0, TQZKMV_MODE_QUERY, false},
        {"TQZKMV_SetAttribute", "_TQZKMV_Mode", 0, TQZKMV_MODE_QUERY, false},
        {"TQZKMV_SetAttribute", "_TQZKMV_CommunityName", 0, TQZKMV_MODE_QUERY, true},
        {nullptr, nullptr, 1, TQZKMV_MODE_QUERY, false},
        {nullptr, nullptr, 1, TQZKMV_MODE_BY_ADDRESS, false},
        {"TQZKMV_SetAttribute", "_TQZKMV_EWSTryAddress", 0, TQZKMV_MODE_BY_ADDRESS, true},
        {"TQZKMV_SetAttribute", "_TQZKMV_SNMPVersion", 0, TQZKMV_MODE_BY_ADDRESS, true},
        {"TQZKMV_SelectDevice", nullptr, 0, TQZKMV_MODE_BY_ADDRESS, false},
    };
    set_text(FUNC_SNMP_COMMUNITY, u"public");
    set_number(FUNC_SNMP_VERSION, 2);
    DeviceParameters p = parameters();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function ? c.function : "selection") + " " + (c.attribute ? c.attribute : "") +
                     " mode " + std::to_string(c.mode));
        library.reset();
        if (c.function != nullptr)
            library.fail(c.function, c.attribute);
        library.set_selection(c.selection);
        HANDLE connection = OpenDeviceConnection(page, &p, c.mode, "192.0.2.7");
        EXPECT_EQ(connection != nullptr, c.opens);
        CloseDeviceConnection(connection);
        EXPECT_EQ(library.open_connections(), 0u);
    }
    // A mode the library does not know is refused, not passed over.
    library.reset();
    EXPECT_EQ(OpenDeviceConnection(page, &p, 7, nullptr), nullptr);
    EXPECT_EQ(library.open_connections(), 0u);
    FreeDeviceParameters(&p);
}

// Values by kind; a boolean is 0 or 1 whatever the library answers, and a refused attribute
// fails.
TEST_F(LibraryConnection, ValuesByKind)
{
    library.set_value("DuplexModule", 0, TQZKMV_KIND_BOOLEAN, 7, nullptr);
    library.set_value("MemorySizeInMByte", 0, TQZKMV_KIND_INTEGER, -5, nullptr);
    library.set_value("PageCount", 1, TQZKMV_KIND_UNSIGNED, static_cast<LONG>(0xFFFFFFF0u), nullptr);
    library.set_value("SysName", 0, TQZKMV_KIND_TEXT, 0, "QX-M470 colour");
    DeviceParameters p = parameters();
    HANDLE connection = OpenDeviceConnection(page, &p, TQZKMV_MODE_QUERY, nullptr);
    ASSERT_NE(connection, nullptr);
    struct Case {
        WORD kind;
        const char16_t* name;
        WORD index;
        int ok;
        DWORD number;
        std::u16string text;
    };
    const Case cases[] = {
        {DEVICE_KIND_BOOLEAN, u"DuplexModule", 0, 1, 1, u""},
        {DEVICE_KIND_INTEGER, u"MemorySizeInMByte", 0, 1, static_cast<DWORD>(-5), u""},
        {DEVICE_KIND_UNSIGNED, u"PageCount", 1, 1, 0xFFFFFFF0u, u""},
        {DEVICE_KIND_UNSIGNED, u"PageCount", 0, 0, 0, u""},
        {DEVICE_KIND_TEXT, u"SysName", 0, 1, 0, u"QX-M470 colour"},
        {DEVICE_KIND_TEXT, u"NoSuchValue", 0, 0, 0, u""},
        {9, u"SysName", 0, 0, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        alignas(8) WCHAR cell[kDeviceTextChars] = {};
        EXPECT_EQ(GetDeviceValue(c.kind, nullptr, connection, c.name, c.index, cell), c.ok);
        if (c.ok && c.kind == DEVICE_KIND_TEXT) {
            EXPECT_EQ(std::u16string(cell), c.text);
        } else if (c.ok) {
            DWORD number = 0;
            std::memcpy(&number, cell, 4);
            EXPECT_EQ(number, c.number);
        }
    }
    // The index reaches the library.
    bool indexed = false;
    for (const TqzkmvCall& c : library.calls())
        indexed = indexed || (std::string(c.function) == "TQZKMV_GetValueUInteger" && c.number == 1);
    EXPECT_TRUE(indexed);
    CloseDeviceConnection(connection);
    FreeDeviceParameters(&p);
}

// A text is taken only when it ends within the library's 264 bytes and converts to at most 255
// characters; a library that writes no terminator is not read past its buffer.
TEST_F(LibraryConnection, TextsMustEndWithinTheLibrarysBuffer)
{
    struct Case {
        std::size_t length;
        bool unterminated;
        int ok;
    };
    const Case cases[] = {{0, false, 1}, {1, false, 1}, {255, false, 1}, {256, false, 0}, {263, false, 0},
                          {5, true, 0}};
    DeviceParameters p = parameters();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.unterminated ? " unterminated" : ""));
        library.reset();
        const std::string text(c.length, 'T');
        library.set_value("SysName", 0, TQZKMV_KIND_TEXT, 0, text.c_str());
        library.unterminated_texts(c.unterminated ? TRUE : FALSE);
        HANDLE connection = OpenDeviceConnection(page, &p, TQZKMV_MODE_QUERY, nullptr);
        ASSERT_NE(connection, nullptr);
        alignas(8) WCHAR cell[kDeviceTextChars + 8];
        std::fill(std::begin(cell), std::end(cell), u'#');
        EXPECT_EQ(GetDeviceValue(DEVICE_KIND_TEXT, nullptr, connection, u"SysName", 0, cell), c.ok);
        if (c.ok)
            EXPECT_EQ(std::u16string(cell), std::u16string(c.length, u'T'));
        // Nothing is written past the caller's 256 characters.
        for (int i = kDeviceTextChars; i < kDeviceTextChars + 8; ++i)
            EXPECT_EQ(cell[i], u'#');
        CloseDeviceConnection(connection);
    }
    FreeDeviceParameters(&p);
}

// The library is loaded for each call and freed after it, always by the path of the process's
// first connection: a connection naming another library fails without loading it.
TEST_F(LibraryConnection, TheLibraryIsLoadedByOneFixedPathForEachCall)
{
    DeviceParameters p = parameters();
    HANDLE connection = OpenDeviceConnection(page, &p, TQZKMV_MODE_QUERY, nullptr);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"tqzkmv.dll"), nullptr);
    LONG count = 0;
    EXPECT_EQ(GetDeviceValue(DEVICE_KIND_INTEGER, nullptr, connection, u"NumberOfInputTray", 0, &count), 1);
    EXPECT_EQ(GetModuleHandleW(u"tqzkmv.dll"), nullptr);
    CloseDeviceConnection(connection);

    const std::filesystem::path other = std::filesystem::path(state_) / "drives/c/other";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(library_path(), other / "tqzkmv.so");
    char other_path[] = "c:\\other\\tqzkmv.dll";
    DeviceParameters moved = p;
    moved.text[3] = other_path;
    const DWORD calls_before = library.call_count();
    EXPECT_EQ(OpenDeviceConnection(page, &moved, TQZKMV_MODE_QUERY, nullptr), nullptr);
    EXPECT_EQ(library.call_count(), calls_before);
    EXPECT_EQ(dlopen((other / "tqzkmv.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // The first path still serves.
    connection = OpenDeviceConnection(page, &p, TQZKMV_MODE_QUERY, nullptr);
    EXPECT_NE(connection, nullptr);
    CloseDeviceConnection(connection);
    FreeDeviceParameters(&p);
}

// The printer's current address, looked up by the stored one; nothing when the library finds
// no device there.
TEST_F(LibraryConnection, TheNetworkAddressIsLookedUpByTheStoredOne)
{
    describe_device("192.0.2.44", "public", 2, {});
    WCHAR address[kDeviceTextChars] = {};
    ASSERT_EQ(GetDeviceNetworkAddress(page, context, u"IP_192.0.2.7", u"QX-M470", u"Office Colour", u"192.0.2.7",
                                      address),
              1);
    EXPECT_EQ(std::u16string(address), u"192.0.2.44");
    bool tried = false;
    for (const TqzkmvCall& c : library.calls())
        tried = tried || (std::string(c.function) == "TQZKMV_SetAttribute" &&
                          call_text(c, 0) == "_TQZKMV_EWSTryAddress" && call_value(c) == std::string("192.0.2.7") + '\0');
    EXPECT_TRUE(tried);
    EXPECT_EQ(library.open_connections(), 0u);
    library.set_selection(1);
    EXPECT_EQ(GetDeviceNetworkAddress(page, context, u"IP_192.0.2.7", u"QX-M470", u"Office Colour", u"192.0.2.7",
                                      address),
              0);
    EXPECT_EQ(library.open_connections(), 0u);
}
