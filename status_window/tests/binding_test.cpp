// The results of creation when the status manager lacks an entry point or refuses the printer:
// a "QOTRAZ.DLL" of the test's own, found before the file system.
#include <gtest/gtest.h>

#include "status_window/tests/host_fixture.h"

namespace {

int fake_open(LPCWSTR, LPCWSTR, DWORD, HANDLE* manager)
{
    *manager = nullptr;
    return SM_ERROR;
}
int fake_close(HANDLE) { return SM_OK; }
int fake_any() { return SM_ERROR; }

FARPROC as_proc(auto* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

// The entries in binding order; a test blanks one out by giving it another name.
win32::BuiltinExport g_exports[] = {
    {"OpenManagerExW", as_proc(&fake_open)},
    {"CloseManager", as_proc(&fake_close)},
    {"GetPrinterStatusW", as_proc(&fake_any)},
    {"SetPrinterStatusDirectW", as_proc(&fake_any)},
    {"SetReqPrinterStatusMsgW", as_proc(&fake_any)},
    {"ResSetPrinterStatus", as_proc(&fake_any)},
    {"UpdatePrinterStatusW", as_proc(&fake_any)},
    {"SetNotificationMsgW", as_proc(&fake_any)},
    {"SetNotificationMsgExW", as_proc(&fake_any)},
    {"KillNotificationMsg", as_proc(&fake_any)},
    {nullptr, nullptr},
};

class Binding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { win32::register_builtin_module("QOTRAZ.DLL", g_exports); }
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("status_window_binding");
        win32::set_state_directory(dir_);
        ASSERT_TRUE(exports_.load());
    }
    void TearDown() override
    {
        FreeLibrary(exports_.module);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    std::string dir_;
    psw_test::StatusWindowExports exports_;
};

TEST_F(Binding, AMissingEntryGivesItsPlaceAndARefusedPrinterSixteenWithTheWindowMade)
{
    struct Case {
        int missing;  // index into the entries, -1 none
        int result;
    };
    const Case cases[] = {{4, 6}, {1, 3}, {9, 11}, {-1, 16}};
    for (const Case& c : cases) {
        const char* kept = c.missing >= 0 ? g_exports[c.missing].name : nullptr;
        if (c.missing >= 0)
            g_exports[c.missing].name = "Missing";
        HWND window = nullptr, second = nullptr;
        HACCEL keys = nullptr;
        int unused = 0;
        EXPECT_EQ(exports_.initialize("Colour Laser", 0, 1, &window, &second, &keys, &unused), c.result) << c.missing;
        ASSERT_NE(window, nullptr) << "the host destroys what was made";
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(exports_.destroy(window), 0);
        EXPECT_FALSE(IsWindow(window));
        if (c.missing >= 0)
            g_exports[c.missing].name = kept;
    }
}

}  // namespace
