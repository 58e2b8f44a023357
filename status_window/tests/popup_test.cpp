// The window opening, minimising, restoring and hiding itself as jobs come and go and errors
// appear, and its beeps.
#include <array>

#include "status_window/tests/host_fixture.h"
#include "platform/ui/sound.h"

namespace {

using Words = std::array<DWORD, 6>;

constexpr char16_t kUserMonitorKey[] = u"Software\\QUARN_P2\\Status Monitor";
constexpr Words kReady = {0, 0, 0x1, 0x8, 0, 0};
constexpr Words kCoverOpen = {0, 0, 0x8000, 0x8, 0, 0};  // an error row
constexpr Words kPaperJam = {0, 0, 0x10000, 0x8, 0, 0};  // another error row

class PopUp : public psw_test::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ui::beep_calls_take();
    }
    void set_setting(const char16_t* name, DWORD value)
    {
        psw_test::set_dword(HKEY_CURRENT_USER, std::u16string(kUserMonitorKey) + u"\\Colour Laser\\PSW", name, value);
    }
    void set_sound(DWORD value)
    {
        psw_test::set_dword(HKEY_CURRENT_USER, std::u16string(kUserMonitorKey) + u"\\PSW", u"SoundSetting", value);
    }
    void publish_words(const Words& words) { publish(u"CurrentStatus", words.data(), sizeof words); }
    // Ready, watched, the monitor polling by itself, no job: the window is made hidden.
    void start()
    {
        publish_watched();
        publish_dword(u"LMStatus", 1);
        publish_words(kReady);
        publish_queue(u"PrinterQueue", {});
        publish_queue(u"SpoolerQueue", {});
        ASSERT_EQ(create(), 0);
        drain();
        ASSERT_FALSE(IsWindowVisible(window_));
    }
    bool visible() { return IsWindowVisible(window_) != FALSE; }
    // Waits a little for the window to become visible, or shows that it stays hidden.
    bool shows() { return pump_until([&] { return visible(); }, 500); }
    std::vector<ui::BeepCall> beeps_after(int milliseconds)
    {
        std::vector<ui::BeepCall> all;
        pump_until(
            [&] {
                for (const ui::BeepCall& b : ui::beep_calls_take())
                    all.push_back(b);
                return false;
            },
            milliseconds);
        return all;
    }
};

TEST_F(PopUp, TheDefaultsOpenTheWindowOnTheUsersFirstJobOnly)
{
    start();
    publish_queue(u"PrinterQueue", {u"bob"});
    EXPECT_FALSE(shows()) << "another user's job";
    publish_queue(u"PrinterQueue", {u"bob", u"Alice"});
    EXPECT_TRUE(shows()) << "the user's first job";
    EXPECT_FALSE(IsIconic(window_));
}

TEST_F(PopUp, MinimisedWithoutAnErrorAndNormalWithOne)
{
    struct Case {
        const char* what;
        Words words;
        bool iconic;
    } cases[] = {
        {"no error: minimised", kReady, true},
        {"an error: normal", kCoverOpen, false},
    };
    set_setting(u"PopUpCondition", 0x10002);
    for (const Case& c : cases) {
        start();
        publish_words(c.words);
        drain();
        publish_queue(u"PrinterQueue", {u"alice"});
        ASSERT_TRUE(shows()) << c.what;
        EXPECT_EQ(IsIconic(window_) != FALSE, c.iconic) << c.what;
        exports_.destroy(window_);
        drain();
    }
    // A shown window is restored on an error and minimised when it clears.
    start();
    publish_queue(u"PrinterQueue", {u"alice"});
    ASSERT_TRUE(shows());
    ASSERT_TRUE(IsIconic(window_));
    publish_words(kCoverOpen);
    EXPECT_TRUE(pump_until([&] { return !IsIconic(window_); }, 1000)) << "restored on the error";
    publish_words(kReady);
    EXPECT_TRUE(pump_until([&] { return IsIconic(window_) != FALSE; }, 1000)) << "minimised when it clears";
}

TEST_F(PopUp, AWindowTheUserClosedStaysClosedUntilTheirJobsAreGone)
{
    start();
    publish_queue(u"PrinterQueue", {u"alice"});
    ASSERT_TRUE(shows());
    ASSERT_EQ(exports_.close(window_, 1), 0);  // the user closes the window that popped up
    // The job moves back to the spooler's queue and comes again: still closed.
    publish_queue(u"SpoolerQueue", {u"alice"});
    drain();
    publish_queue(u"PrinterQueue", {});
    drain();
    publish_queue(u"PrinterQueue", {u"alice"});
    EXPECT_FALSE(shows()) << "a job of the user while one was left";
    // All gone, then a new one: the window opens again.
    publish_queue(u"PrinterQueue", {});
    publish_queue(u"SpoolerQueue", {});
    drain();
    publish_queue(u"PrinterQueue", {u"alice"});
    EXPECT_TRUE(shows());
}

TEST_F(PopUp, WatchPrinterOffKeepsEveryRuleSilent)
{
    set_setting(u"WatchPrinter", 0);
    set_setting(u"PopUpCondition", 0x4);
    start();
    publish_queue(u"PrinterQueue", {u"alice"});
    publish_words(kCoverOpen);
    EXPECT_FALSE(shows());
}

TEST_F(PopUp, OneBeepWhenTheLastOwnJobLeavesWithoutAnError)
{
    set_sound(1);
    start();
    publish_queue(u"PrinterQueue", {u"alice", u"bob"});
    drain();
    publish_queue(u"PrinterQueue", {u"bob"});
    const std::vector<ui::BeepCall> beeps = beeps_after(400);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].type, 0xFFFFFFFFu);
    // No more jobs of the user to leave, and none while in error.
    publish_queue(u"PrinterQueue", {});
    EXPECT_TRUE(beeps_after(300).empty());
}

TEST_F(PopUp, FiveBeepsApartWhenAnErrorStopsTheUsersJobsAndANewStartCutsThemShort)
{
    set_sound(2);
    start();
    publish_queue(u"PrinterQueue", {u"alice"});
    drain();
    publish_words(kCoverOpen);
    const std::vector<ui::BeepCall> series = beeps_after(1400);
    ASSERT_EQ(series.size(), 5u);
    for (std::size_t i = 1; i < series.size(); ++i) {
        EXPECT_GE(series[i].tick - series[i - 1].tick, 190u) << i;
        EXPECT_LT(series[i].tick - series[i - 1].tick, 600u) << i;
    }
    // A second error while the first series beeps: it ends, and the new one beeps five times.
    publish_words(kReady);
    drain();
    publish_words(kPaperJam);
    ASSERT_TRUE(pump_until([&] { return !ui::beep_calls_take().empty(); }, 1000));
    publish_words(kCoverOpen);
    const std::vector<ui::BeepCall> rest = beeps_after(1800);
    EXPECT_GE(rest.size(), 5u);
    EXPECT_LT(rest.size(), 9u) << "the first series was cut short";
}

}  // namespace
