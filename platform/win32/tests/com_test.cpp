// COM in process: initialisation per thread, objects made through the registered server's
// class factory, and the errors of a class without one.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win32/com.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/tests/helpers/com_test_adder.h"

namespace {

using namespace com_test;

// These tests drive COM from registration to unloading: the path of a server DLL is written below
// the class key, the thread initialises COM, and CoCreateInstance then loads the DLL and asks it
// for an object. The fixture gives each test a state directory of its own and drops it afterwards.
// Registering comes before creating, and each successful initialisation is paired with a
// CoUninitialize. The last test needs none of this and checks only the text form of a GUID.
constexpr CLSID kUnknownClass = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr const char16_t* kAdderKey = u"CLSID\\{6F1D2C84-3A5B-4E07-9C1D-2B3A4C5D6E7F}\\InprocServer32";

class Com : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("com_test");
        ASSERT_FALSE(dir_.empty());
        win32::set_state_directory(dir_);
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    static void register_server(const std::u16string& path)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kAdderKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        // The path goes into the key's unnamed value. The size is in bytes and counts the
        // terminating zero, hence size() + 1.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    static std::u16string server_path()
    {
        return win32::windows_path(std::string(WIN32_TEST_HELPER_DIR) + "/com_test_server.dll");
    }
    std::string dir_;
};

TEST_F(Com, MakesAnObjectThroughTheRegisteredServer)
{
    register_server(server_path());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated call on the same thread answers S_FALSE but still counts, so this test owes two
    // CoUninitialize calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    Adder* adder = nullptr;
    ASSERT_EQ(CoCreateInstance(kAdderClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, kAdderInterface,
                               reinterpret_cast<void**>(&adder)),
              S_OK);
    ASSERT_NE(adder, nullptr);
    int sum = 0;
    EXPECT_EQ(adder->lpVtbl->Add(adder, 2, 40, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    // The server stays loaded while COM is: its own count of live objects is reachable.
    HMODULE server = GetModuleHandleW(server_path().c_str());
    ASSERT_NE(server, nullptr);
    auto live = win32::proc_as<int (*)()>(GetProcAddress(server, "com_test_live_objects"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live(), 1);
    // Release returns the references left, so 0 means the object is gone, and the server's own
    // count falls from 1 to 0 with it.
    EXPECT_EQ(adder->lpVtbl->Release(adder), 0u);
    EXPECT_EQ(live(), 0);
    // The count of initialisations goes from 2 to 1 here, so the server must stay loaded; the
    // second call ends COM and unloads it.
    CoUninitialize();
    EXPECT_NE(GetModuleHandleW(server_path().c_str()), nullptr);
    CoUninitialize();
    EXPECT_EQ(GetModuleHandleW(server_path().c_str()), nullptr);
}

TEST_F(Com, RefusesWithoutInitialisationRegistrationServerOrInterface)
{
    register_server(server_path());
    // A non-null start value makes the null check below prove that the failing call cleared the
    // pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kAdderClass, nullptr, CLSCTX_INPROC_SERVER, kAdderInterface, &out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_INPROC_SERVER, kAdderInterface, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kAdderClass, nullptr, CLSCTX_LOCAL_SERVER, kAdderInterface, &out), REGDB_E_CLASSNOTREG);
    // The class exists here, and only the interface asked for is unknown; any GUID the object does
    // not implement would do.
    EXPECT_EQ(CoCreateInstance(kAdderClass, nullptr, CLSCTX_INPROC_SERVER, kUnknownClass, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    IUnknown outer{nullptr};
    EXPECT_EQ(CoCreateInstance(kAdderClass, &outer, CLSCTX_INPROC_SERVER, kAdderInterface, &out),
              CLASS_E_NOAGGREGATION);
    // This overwrites the value under the same key, so the class stays registered while its DLL
    // cannot be found.
    register_server(u"c:\\missing\\server.dll");
    EXPECT_EQ(CoCreateInstance(kAdderClass, nullptr, CLSCTX_INPROC_SERVER, kAdderInterface, &out), CO_E_DLLNOTFOUND);
    CoUninitialize();
}

TEST_F(Com, InitialisationBelongsToTheThread)
{
    register_server(server_path());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    HRESULT other = S_OK;
    // The new thread never calls CoInitialize; the initialisation of the thread that started it
    // must not count for it.
    std::thread([&] {
        void* out = nullptr;
        other = CoCreateInstance(kAdderClass, nullptr, CLSCTX_INPROC_SERVER, kAdderInterface, &out);
    }).join();
    EXPECT_EQ(other, CO_E_NOTINITIALIZED);
    CoUninitialize();
    // The argument is reserved and has to be null.
    EXPECT_EQ(CoInitialize(reinterpret_cast<void*>(1)), E_INVALIDARG);
}

TEST(Guid, TextInCapitals)
{
    // The text has 38 characters: 32 digits, 4 hyphens and 2 braces. With the terminator it needs
    // 39, so room for 38 yields 0.
    WCHAR text[39];
    EXPECT_EQ(StringFromGUID2(kAdderClass, text, 38), 0);
    ASSERT_EQ(StringFromGUID2(kAdderClass, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{6F1D2C84-3A5B-4E07-9C1D-2B3A4C5D6E7F}");
}

}  // namespace
