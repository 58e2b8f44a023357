// The status window's own helpers, linked in: placement on the monitors, the job counts of a
// queue value, the key name of a printer and the move of its settings on a rename.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "status_window/psw_context.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui.h"
#include "platform/win32/state_dir.h"
#include "status_window/tests/registry_values.h"

namespace {

// Checks placement, queue counting, registry settings, the queue command and the refresh client by
// calling the helpers directly and comparing with figures worked out by hand. Monitors, the state
// directory and the recorded shell calls are shared by the whole process, so tests set or empty
// them before use. The manager tests fill a context with plain functions that answer through
// g_fake, which the fixture points at its own scripted object for the length of one test.
TEST(Placement, TheThreeModesOfThePrimaryWorkArea)
{
    ui::set_monitors({});
    struct Case {
        RECT rect;
        int mode;
        RECT placed;
    };
    // Mode 1 halves the spare room: (1024 - 300) / 2 = 362 and (728 - 200) / 2 = 264. Mode 3 takes
    // it all: 1024 - 300 = 724 and 728 - 200 = 528. Mode 2 moves the rectangle only as far as
    // needed; one 1300 wide cannot fit, so it starts at 0 and runs past the right edge.
    const Case cases[] = {
        {{0, 0, 300, 200}, 1, {362, 264, 662, 464}},        // centred in 1024 x 728
        {{10, 10, 310, 210}, 3, {724, 528, 1024, 728}},     // bottom right
        {{900, 700, 1200, 900}, 2, {724, 528, 1024, 728}},  // pulled back in
        {{-50, -20, 250, 180}, 2, {0, 0, 300, 200}},
        {{-50, -20, 1250, 180}, 2, {0, 0, 1300, 200}},      // too wide: the left edge wins
    };
    for (const Case& c : cases) {
        // Placement changes the rectangle in place, so each case works on a copy.
        RECT r = c.rect;
        PlaceInWorkArea(&r, c.mode);
        EXPECT_EQ(r.left, c.placed.left) << c.mode << " " << c.rect.left;
        EXPECT_EQ(r.top, c.placed.top) << c.mode << " " << c.rect.left;
        EXPECT_EQ(r.right, c.placed.right) << c.mode << " " << c.rect.left;
        EXPECT_EQ(r.bottom, c.placed.bottom) << c.mode << " " << c.rect.left;
    }
}

// Leaves everything to the system, so that a move seen in the test below comes from
// KeepCaptionOnScreen.
LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(w, m, wp, lp);
}

TEST(Placement, ACaptionOffEveryMonitorComesBackIntoTheNearestOneSizeKept)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"PlacedStatus";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND w = CreateWindowExW(0, u"PlacedStatus", u"", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Two monitors; the window was on a third one that is gone.
    ui::set_monitors({{{0, 0, 1024, 768}, {0, 0, 1024, 728}}, {{1024, 0, 2048, 768}, {1024, 0, 2048, 728}}});
    // The monitors end at 2048, so this rectangle lies wholly to their right. The second monitor
    // is nearest, and fitting 300 pixels against its right edge gives 2048 - 300 = 1748.
    RECT r{2500, 100, 2800, 300};
    KeepCaptionOnScreen(w, &r);
    EXPECT_EQ(r.left, 1748);
    EXPECT_EQ(r.right - r.left, 300);
    // The helper must move the real window too, not just correct the rectangle it was given.
    RECT moved{};
    GetWindowRect(w, &moved);
    EXPECT_EQ(moved.left, 1748);
    // A caption on a monitor stays where it is, even with the rest of the window off it.
    RECT on{900, 100, 1200, 300};
    KeepCaptionOnScreen(w, &on);
    EXPECT_EQ(on.left, 900);
    // One monitor: a caption below the task bar's edge comes back in.
    ui::set_monitors({});
    // The top at 740 is below the work area's bottom at 728, so the window is lifted until it
    // fits: 728 - 200 = 528.
    RECT low{100, 740, 400, 940};
    KeepCaptionOnScreen(w, &low);
    EXPECT_EQ(low.top, 528);
    DestroyWindow(w);
    // A class can be unregistered only once its last window is gone, hence after DestroyWindow.
    UnregisterClassW(u"PlacedStatus", nullptr);
}

// A queue value: a count, then 580-byte entries with the owner at 512.
std::vector<BYTE> queue(DWORD count, const std::vector<std::u16string>& owners)
{
    // The count is written as given, independent of the number of owners, so a case can claim more
    // entries than it holds. The vector starts zeroed, which supplies the terminator after a short
    // owner name.
    std::vector<BYTE> bytes(4 + 580 * owners.size());
    std::memcpy(bytes.data(), &count, 4);
    // An owner of 34 characters takes 68 bytes and fills the entry exactly from 512 to 580,
    // leaving no terminator.
    for (std::size_t i = 0; i < owners.size(); ++i)
        std::memcpy(bytes.data() + 4 + 580 * i + 512, owners[i].data(), std::min<std::size_t>(owners[i].size(), 34) * 2);
    return bytes;
}

TEST(JobCounts, OwnJobsCompareTheUserIgnoringCaseAndStayInsideTheValue)
{
    struct Case {
        std::vector<BYTE> value;
        int all;
        int own;
    };
    // Two entries make 4 + 2 * 580 = 1164 bytes. With 1163 the second is incomplete and must not
    // be read, so only the first is counted.
    std::vector<BYTE> cut = queue(2, {u"alice", u"ALICE"});
    cut.resize(cut.size() - 1);  // the second entry is one byte short
    // Expected numbers are all jobs, then those of the user, who is asked for as Alice. In the
    // first case alice and ALICE match and Bob does not, giving 3 and 2.
    const Case cases[] = {
        {queue(3, {u"alice", u"Bob", u"ALICE"}), 3, 2},
        {queue(0, {}), 0, 0},
        {queue(50, {u"alice"}), 1, 1},  // a count past the entries given reads only those
        {cut, 1, 1},
        {queue(1, {std::u16string(34, u'a')}), 1, 0},  // no terminator inside the entry
        {{1, 0}, 0, 0},                                // shorter than the count itself
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a call which fails to write the count shows up, even where 0 is
        // expected.
        int own = -1;
        EXPECT_EQ(CountQueueJobs(c.value.data(), c.value.size(), u"Alice", &own), c.all);
        EXPECT_EQ(own, c.own);
    }
    int own = -1;
    // A missing value counts as an empty queue, and the own count is still written.
    EXPECT_EQ(CountQueueJobs(nullptr, 0, u"alice", &own), 0);
    EXPECT_EQ(own, 0);
}

TEST(Settings, KeyNamesAndTheirMoveOnARename)
{
    WCHAR name[260];
    // A backslash separates registry keys, so each one in a printer name becomes a comma to keep
    // the name a single key.
    PrinterKeyName(u"\\\\srv\\q", name, 260);
    EXPECT_EQ(std::u16string(name), u",,srv,q");
    // The room includes the terminator: 4 places hold three characters and the end.
    PrinterKeyName(u"abcdef", name, 4);
    EXPECT_EQ(std::u16string(name), u"abc") << "cut to the room given";

    const std::string dir = win32::create_temporary_directory("status_window_settings");
    win32::set_state_directory(dir);
    const std::u16string root = u"Software\\QUARN_P2\\Status Monitor";
    // Old has only the PSW key beneath it, while Kept also has another subkey; this decides below
    // whether the printer key itself goes.
    psw_test::set_dword(HKEY_CURRENT_USER, root + u"\\Old\\PSW", u"WatchPrinter", 1);
    psw_test::set_dword(HKEY_CURRENT_USER, root + u"\\Kept\\PSW", u"WatchPrinter", 1);
    psw_test::set_dword(HKEY_CURRENT_USER, root + u"\\Kept\\Other", u"Something", 1);
    for (const char16_t* old_name : {u"Old", u"Kept"}) {
        auto* context = new StatusWindowContext;
        std::u16string fresh = std::u16string(u"New ") + old_name;
        std::memcpy(context->printer, fresh.c_str(), (fresh.size() + 1) * 2);
        // These values exist only in the context, not under the old key. Finding them under the
        // new name shows that the move writes the current settings instead of copying the old key.
        context->settings.popup_condition = 4;
        context->x = 10;
        context->y = 20;
        MovePrinterSettings(context, old_name);
        DWORD value = 0;
        EXPECT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, root + u"\\" + fresh + u"\\PSW", u"PopUpCondition", &value));
        EXPECT_EQ(value, 4u);
        EXPECT_TRUE(psw_test::read_dword(HKEY_CURRENT_USER, root + u"\\" + fresh + u"\\PSW", u"PSWPosY", &value));
        EXPECT_EQ(value, 20u);
        // The old PSW key must be gone in both rounds, whether or not its parent stays.
        EXPECT_FALSE(psw_test::read_dword(HKEY_CURRENT_USER, root + u"\\" + old_name + u"\\PSW", u"WatchPrinter", &value));
        delete context;
    }
    HKEY key = nullptr;
    // Old lost its last subkey in the move, so the printer key is removed with it.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (root + u"\\Old").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (root + u"\\Kept").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << "a printer key with other subkeys stays";
    RegCloseKey(key);
    win32::set_state_directory("");
    win32::remove_directory_tree(dir);
}

TEST(PrintQueue, AQuoteInThePrinterNameCannotEndItsArgument)
{
    auto* context = new StatusWindowContext;
    const std::u16string name = u"Laser\" /dl";
    std::memcpy(context->printer, name.c_str(), (name.size() + 1) * 2);
    // Empties the record of earlier shell calls, so that the count below covers this call alone.
    ui::shell_calls_take();
    ShowPrintQueue(context);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    // The backslash keeps the name's quote from closing the argument; otherwise /dl would reach
    // printui as a switch of its own.
    EXPECT_EQ(calls[0].parameters, u"printui.dll,PrintUIEntry /o /n\"Laser\\\" /dl\"");
    delete context;
}

// A manager of the test's own: answers reads from a script and records requests.
struct FakeManager {
    // The read counter is the index into this list, so a test that sets a new script also sets
    // reads back to 0.
    std::vector<int> read_results;  // one a read attempt, then 0
    // Four little-endian bytes, read back as the DWORD 7.
    std::vector<BYTE> value{7, 0, 0, 0};
    int reads = 0;
    std::vector<std::u16string> requests;
};
// The manager's entry points carry no argument for the test's own data, so the fakes reach the
// current fixture through this pointer. It is valid only between SetUp and TearDown.
FakeManager* g_fake = nullptr;

// Each call uses up one scripted result, even without a buffer. The size is reported on failure
// too, but bytes are copied only on success and never beyond the buffer.
int fake_get(HANDLE, LPCWSTR, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    const int result = g_fake->reads < static_cast<int>(g_fake->read_results.size()) ? g_fake->read_results[g_fake->reads] : 0;
    ++g_fake->reads;
    *needed = static_cast<DWORD>(g_fake->value.size());
    if (result == 0 && buffer != nullptr)
        std::memcpy(buffer, g_fake->value.data(), std::min<std::size_t>(size, g_fake->value.size()));
    return result;
}
int fake_request(HANDLE, LPCWSTR, const BYTE* data, DWORD size, HWND, UINT, LPDWORD cookie)
{
    // The size is in bytes and includes the terminator: a two-character text arrives as 6 bytes,
    // and 6 / 2 - 1 = 2. A size below 2 would make the length wrap.
    g_fake->requests.emplace_back(reinterpret_cast<const char16_t*>(data), size / 2 - 1);
    *cookie = 5;
    return 0;
}
int fake_finish(HANDLE, DWORD, LONG* result)
{
    *result = 0;
    return 0;
}

// Gives each test a context whose manager calls end in the fakes, with its own copy of the item
// table and no window.
class ManagerClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fake = &fake;
        context = new StatusWindowContext;
        context->items = CopyStatusItemTable();
        // Any value other than null will do as a handle, since the fakes ignore it.
        context->manager.handle = reinterpret_cast<HANDLE>(1);
        context->manager.get_status = fake_get;
        context->manager.request_status = fake_request;
        context->manager.finish_request = fake_finish;
    }
    void TearDown() override
    {
        // There is no window here to run the usual teardown, so the fixture itself releases what
        // the context holds. The items go before the context that points to them.
        if (context->polling_mutex != nullptr)
            CloseHandle(context->polling_mutex);
        FreeStatusItems(context);
        delete context;
        g_fake = nullptr;
    }
    FakeManager fake;
    StatusWindowContext* context = nullptr;
};

TEST_F(ManagerClient, AReadTriesTwiceAndAFailedOneKeepsWhatWasReadBefore)
{
    ASSERT_EQ(ReadStatusItem(context, kItemDualLM), 0);
    EXPECT_EQ(ItemDword(context, kItemDualLM), 7u);
    fake.value = {9, 0, 0, 0};
    fake.reads = 0;
    // The first attempt fails and the second succeeds, so the call as a whole reports 0 and the
    // new value 9 replaces 7.
    fake.read_results = {-19, 0};  // fails once, then works
    EXPECT_EQ(ReadStatusItem(context, kItemDualLM), 0);
    EXPECT_EQ(fake.reads, 2) << "a second attempt";
    EXPECT_EQ(ItemDword(context, kItemDualLM), 9u);
    fake.value = {3, 0, 0, 0};
    fake.reads = 0;
    // Two different errors show which attempt's result is returned: -38 from the second, not -19
    // from the first.
    fake.read_results = {-19, -38};
    EXPECT_EQ(ReadStatusItem(context, kItemDualLM), -38) << "the last attempt's result";
    EXPECT_EQ(fake.reads, 2) << "no third attempt";
    EXPECT_EQ(ItemDword(context, kItemDualLM), 9u) << "the old value stays";
    // A value never read successfully reads as zero bytes of its size.
    fake.reads = 0;
    // The fake still holds 3, but both attempts fail, so the item must show zeros of its declared
    // size and not the manager's bytes.
    fake.read_results = {-19, -19};
    ReadStatusItem(context, kItemErrHWError);
    std::size_t size = 0;
    ASSERT_NE(ItemBytes(context, kItemErrHWError, &size), nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(ItemDword(context, kItemErrHWError), 0u);
}

TEST_F(ManagerClient, OneRefreshAtATimeAndAnAbandonedMutexCountsAsTaken)
{
    // Another holder went away without giving the mutex back.
    std::thread([] {
        // The handle stays open, so the named mutex outlives its thread. The next wait reports it
        // as abandoned, which still grants ownership, and join makes sure the thread has ended by
        // then.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"TKMNPSP:PollingMutex");
        (void)mutex;  // ends owned: abandoned
    }).join();
    EXPECT_EQ(RequestStatusRefresh(context, 1), 0);
    ASSERT_EQ(fake.requests.size(), 1u) << "the abandoned mutex was taken";
    EXPECT_EQ(fake.requests[0], u"PrinterExtStatus;CurrentStatus;SpoolerStatus");
    // Returns 0 although nothing is sent, so a caller cannot tell from the result whether a new
    // request went out.
    EXPECT_EQ(RequestStatusRefresh(context, 2), 0);
    EXPECT_EQ(fake.requests.size(), 1u) << "pending: nothing more is asked";
    // Ends the pending state; without it the next request would be swallowed like the one before.
    FinishStatusRefresh(context);
    EXPECT_EQ(context->refresh_pending, 0);
    EXPECT_EQ(RequestStatusRefresh(context, 2), 0);
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[1], u"PrinterExtStatus;CurrentStatus;SpoolerStatus");
    FinishStatusRefresh(context);
    // Free again for others.
    bool free = false;
    // Checked from another thread because the owner of a mutex can take it again: on the test's
    // own thread the wait would succeed even if it had never been released.
    std::thread([&] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"TKMNPSP:PollingMutex");
        // A zero timeout asks without waiting. WAIT_OBJECT_0 also rules out an abandoned mutex, so
        // it was given back properly.
        free = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
        if (free)
            ReleaseMutex(mutex);
        CloseHandle(mutex);
    }).join();
    EXPECT_TRUE(free);
}

}  // namespace
