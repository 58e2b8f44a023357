// The spooler's restart, stop-and-keep and start over described services on the test clock:
// the order of stops and starts, the waits each wait hint gives, the stop and start limits,
// the tries, and the services started again after a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/services/spooler_control.h"
#include "installer/target_printer.h"
#include "platform/win32/clock.h"
#include "platform/win32/service.h"
#include "platform/win32/state_dir.h"

namespace {

constexpr ULONGLONG kStart = 50000;

struct Request {
    ULONGLONG at;  // since the test began
    std::string service;
    bool start;
    bool operator==(const Request& other) const
    {
        return at == other.at && service == other.service && start == other.start;
    }
};

std::ostream& operator<<(std::ostream& out, const Request& r)
{
    return out << "{" << r.at << " " << r.service << (r.start ? " start}" : " stop}");
}

class SpoolerControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("spooler_control_test");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        win32::test_clock_start(kStart, 0);
        win32::test_clock_set_auto_advance(true);
    }
    void TearDown() override
    {
        win32::test_clock_stop();
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }

    // "Spooler" with "Fax" (quick, no hint), "Net" (hint 8000, stops in 7000) and "Idle"
    // (stopped) depending on it.
    void describe(DWORD net_stop_ms = 7000, LONG spooler_start_refusals = 0)
    {
        win32::ServiceDescription spooler = win32::described_service("Spooler");
        spooler.wait_hint = 300;
        spooler.stop_pending_ms = 500;
        spooler.start_refusals = spooler_start_refusals;
        win32::ServiceDescription fax = win32::described_service("Fax", "", SERVICE_RUNNING, {"Spooler"});
        win32::ServiceDescription net = win32::described_service("Net", "", SERVICE_RUNNING, {"Spooler"});
        net.wait_hint = 8000;
        net.stop_pending_ms = net_stop_ms;
        win32::ServiceDescription idle = win32::described_service("Idle", "", SERVICE_STOPPED, {"Spooler"});
        ASSERT_TRUE(win32::describe_services({spooler, fax, net, idle}));
    }
    // The taken and refused requests since the test began.
    static std::vector<Request> requests()
    {
        std::vector<Request> out;
        for (const win32::ServiceRequest& r : win32::service_requests())
            out.push_back({r.tick - kStart, r.service, r.start});
        return out;
    }
    static ULONGLONG elapsed() { return GetTickCount64() - kStart; }
    static int count(const std::vector<Request>& list, const std::string& service, bool start)
    {
        int n = 0;
        for (const Request& r : list)
            n += r.service == service && r.start == start;
        return n;
    }
    static bool all_running()
    {
        return win32::service_state("Spooler") == SERVICE_RUNNING && win32::service_state("Fax") == SERVICE_RUNNING &&
               win32::service_state("Net") == SERVICE_RUNNING;
    }

    std::string state_;
};

}  // namespace

TEST_F(SpoolerControl, RestartStopsInListOrderAndStartsInReverseOnTheWaitHints)
{
    describe();
    ASSERT_TRUE(inst_RestartSpooler());
    // Fax: a hint of 0 waits 1000. Net: its hint of 8000 waits 5000 twice. Spooler: its hint
    // of 300, twice. Then the pause of 1000, and 1000 after each start request.
    EXPECT_EQ(requests(), (std::vector<Request>{{0, "Fax", false},
                                                 {1000, "Net", false},
                                                 {11000, "Spooler", false},
                                                 {12600, "Spooler", true},
                                                 {13600, "Net", true},
                                                 {14600, "Fax", true}}));
    EXPECT_EQ(elapsed(), 15600u);
    EXPECT_TRUE(all_running());
    EXPECT_EQ(win32::service_state("Idle"), SERVICE_STOPPED);  // a stopped dependant is left alone
}

TEST_F(SpoolerControl, AStopMustEndWithinThirtySecondsOfItsControl)
{
    struct Case {
        DWORD net_stop_ms;
        LONG net_refusals;
        bool restarts;
    } cases[] = {
        {30000, 0, true},    // stopped at the last query, 30000 after the control
        {30001, 0, false},   // still pending then
        {0, -1, false},      // refuses the control: not pending, so no more waiting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net_stop_ms);
        win32::test_clock_start(kStart, 0);
        win32::test_clock_set_auto_advance(true);
        describe(c.net_stop_ms);
        if (c.net_refusals != 0) {
            win32::ServiceDescription spooler = win32::described_service("Spooler");
            win32::ServiceDescription fax = win32::described_service("Fax", "", SERVICE_RUNNING, {"Spooler"});
            win32::ServiceDescription net = win32::described_service("Net", "", SERVICE_RUNNING, {"Spooler"});
            net.stop_refusals = c.net_refusals;
            ASSERT_TRUE(win32::describe_services({spooler, fax, net}));
        }
        win32::clear_service_requests();
        EXPECT_EQ(inst_RestartSpooler(), c.restarts);
        std::vector<Request> made = requests();
        if (c.restarts) {
            EXPECT_TRUE(all_running());
            continue;
        }
        // Net failed: Fax, stopped before it, runs again; the spooler was never stopped.
        EXPECT_EQ(win32::service_state("Fax"), SERVICE_RUNNING);
        EXPECT_EQ(win32::service_state("Spooler"), SERVICE_RUNNING);
        EXPECT_EQ(count(made, "Spooler", false), 0);
        EXPECT_EQ(count(made, "Fax", true), 1);
        EXPECT_EQ(count(made, "Net", true), 0);
        if (c.net_refusals == 0)
            EXPECT_EQ(made.back(), (Request{31000, "Fax", true}));  // six waits of 5000 after 1000
        else
            EXPECT_EQ(made.back(), (Request{2000, "Fax", true}));  // one wait of 1000
    }
}

TEST_F(SpoolerControl, TheStartVariantTriesFifteenTimesTheRestartOnce)
{
    struct Case {
        LONG spooler_refusals;
        bool keep_and_start;  // stop-and-keep then start; else restart
        bool started;
        int spooler_starts;
    } cases[] = {
        {14, true, true, 15},
        {15, true, false, 15},
        {1, false, false, 1},
        {0, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spooler_refusals);
        describe(0, c.spooler_refusals);
        win32::clear_service_requests();
        bool started = false;
        if (c.keep_and_start) {
            KeptServices kept;
            ASSERT_TRUE(inst_StopSpoolerKeep(kept));
            EXPECT_EQ(kept.names, (std::vector<std::string>{"Fax", "Net", "Spooler"}));
            EXPECT_EQ(win32::service_state("Spooler"), SERVICE_STOPPED);
            started = inst_StartKeptServices(kept);
            EXPECT_TRUE(kept.names.empty());
        } else {
            started = inst_RestartSpooler();
        }
        EXPECT_EQ(started, c.started);
        std::vector<Request> made = requests();
        EXPECT_EQ(count(made, "Spooler", true), c.spooler_starts);
        // The first service that does not start ends the list.
        EXPECT_EQ(count(made, "Net", true), c.started ? 1 : 0);
        EXPECT_EQ(all_running(), c.started);
    }
}

TEST_F(SpoolerControl, AStartMayStayPendingJustUnderThirtySeconds)
{
    // A hint of 617 puts a query 29999 after the start request (1000 + 47 * 617).
    for (auto [start_ms, started] : {std::pair{29999u, true}, std::pair{30000u, false}}) {
        SCOPED_TRACE(start_ms);
        win32::ServiceDescription spooler = win32::described_service("Spooler");
        spooler.wait_hint = 617;
        spooler.start_pending_ms = start_ms;
        win32::ServiceDescription net = win32::described_service("Net", "", SERVICE_RUNNING, {"Spooler"});
        ASSERT_TRUE(win32::describe_services({spooler, net}));
        EXPECT_EQ(inst_RestartSpooler(), started);
        EXPECT_EQ(win32::service_state("Net"), started ? SERVICE_RUNNING : SERVICE_STOPPED);
    }
}

TEST_F(SpoolerControl, AFailedFlowStartsTheKeptListAndKeepsItsFailure)
{
    describe(0);
    KeptServices kept;
    ASSERT_TRUE(inst_StopSpoolerKeep(kept));
    // A warning is no failure: the services stay down for the flow to go on.
    EXPECT_EQ(inst_RestartAfterFailure(INSTALL_RESTART_NEEDED, kept), INSTALL_RESTART_NEEDED);
    EXPECT_EQ(kept.names.size(), 3u);
    EXPECT_EQ(win32::service_state("Spooler"), SERVICE_STOPPED);

    InstallResult failure = INSTALL_FAIL_COPY | INSTALL_RESTART_NEEDED;
    EXPECT_EQ(inst_RestartAfterFailure(failure, kept), failure);
    EXPECT_TRUE(kept.names.empty());
    EXPECT_TRUE(all_running());
}

TEST_F(SpoolerControl, WithoutASpoolerServiceNothingIsStopped)
{
    ASSERT_TRUE(win32::describe_services({win32::described_service("Other")}));
    KeptServices kept;
    EXPECT_FALSE(inst_StopSpoolerKeep(kept));
    EXPECT_TRUE(kept.names.empty());
    EXPECT_FALSE(inst_RestartSpooler());
    EXPECT_EQ(win32::service_state("Other"), SERVICE_RUNNING);
    EXPECT_TRUE(requests().empty());
}

TEST_F(SpoolerControl, TheInstallerObjectKeepsTheStoppedListUntilItStartsIt)
{
    describe();
    {
        CTargetPrinter installer;
        ASSERT_TRUE(installer.StopSpoolerKeep());
        EXPECT_EQ(installer.KeptServiceList().names, (std::vector<std::string>{"Fax", "Net", "Spooler"}));
        EXPECT_EQ(win32::service_state("Spooler"), SERVICE_STOPPED);
        // Stopped already: a second stop sends nothing and keeps the list.
        const std::size_t sent = requests().size();
        ASSERT_TRUE(installer.StopSpoolerKeep());
        EXPECT_EQ(requests().size(), sent);
        EXPECT_EQ(installer.KeptServiceList().names.size(), 3u);
        ASSERT_TRUE(installer.StartKeptServices());
        EXPECT_TRUE(all_running());
        EXPECT_TRUE(installer.KeptServiceList().names.empty());
        ASSERT_TRUE(installer.StartKeptServices()) << "nothing kept";
        EXPECT_EQ(count(requests(), "Spooler", true), 1);
    }
    // Unloaded between a stop and its start, the object starts what it kept.
    {
        CTargetPrinter installer;
        ASSERT_TRUE(installer.StopSpoolerKeep());
        EXPECT_FALSE(all_running());
    }
    EXPECT_TRUE(all_running());
    EXPECT_EQ(count(requests(), "Spooler", true), 2);
}
