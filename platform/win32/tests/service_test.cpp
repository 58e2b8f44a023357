// The service control manager over described services: dependants, pending times on the test
// clock, refusals, access rights and the request log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/service.h"
#include "platform/win32/state_dir.h"

namespace {

// Checks the service control calls against a table of described services, with time supplied by a
// test clock, so pending states pass without waiting. SetUp starts each test with an empty state
// directory, the clock at tick 100000 and an open manager. A test then usually describes its
// services, opens them through open(), sends controls or starts, and moves the clock to see the
// states change. The hook, the clock and the state directory live outside the fixture, and
// TearDown undoes them after closing the handles.
int hook_runs = 0;
// The hook is passed as a plain function pointer and cannot carry state, hence the counter at file
// level that SetUp sets to 0.
void count_hook_run() { ++hook_runs; }

class ServiceManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("service_test");
        ASSERT_FALSE(state_.empty());
        // Set before the manager is opened, so that the calls work on this test's own machine
        // state.
        win32::set_state_directory(state_);
        win32::test_clock_start(100000, 0);
        hook_runs = 0;
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager_, nullptr);
    }
    void TearDown() override
    {
        // Service handles go first, then the manager they were opened from; the state directory is
        // deleted last, when nothing is set to use it any more.
        for (SC_HANDLE handle : opened_)
            CloseServiceHandle(handle);
        CloseServiceHandle(manager_);
        win32::set_service_start_hook("Spooler", nullptr);
        win32::test_clock_stop();
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }

    // "Spooler" with two dependants: "Fax" running (itself needed by "FaxHelper") and "Idle" stopped.
    void describe_spooler_family(DWORD spooler_stop_ms = 0)
    {
        // No state is given, so the service counts as running. The hint of 2000 is merely what
        // callers are told; the time a stop really takes is the separate stop_pending_ms, 0 unless
        // a test passes one.
        win32::ServiceDescription spooler = win32::described_service("Spooler", "Print Spooler");
        spooler.wait_hint = 2000;
        spooler.stop_pending_ms = spooler_stop_ms;
        win32::ServiceDescription fax = win32::described_service("Fax", "Fax Service", SERVICE_RUNNING, {"Spooler"});
        win32::ServiceDescription idle = win32::described_service("Idle", "", SERVICE_STOPPED, {"Spooler"});
        win32::ServiceDescription helper = win32::described_service("FaxHelper", "Fax Helper", SERVICE_RUNNING, {"Fax"});
        ASSERT_TRUE(win32::describe_services({spooler, fax, idle, helper}));
    }
    // Remembers the handle for TearDown, so tests can open a service in the middle of an
    // expression. A null result is passed on unrecorded, with GetLastError still telling why.
    SC_HANDLE open(const char* name, DWORD access = SERVICE_ALL_ACCESS)
    {
        SC_HANDLE handle = OpenServiceA(manager_, name, access);
        if (handle != nullptr)
            opened_.push_back(handle);
        return handle;
    }
    // The dependants as listed, asked size first.
    std::vector<std::string> dependants(SC_HANDLE service, DWORD state, std::vector<DWORD>* states = nullptr)
    {
        // Starts at 99 so that the zeros checked below must have been written by the call.
        DWORD needed = 99, returned = 99;
        std::vector<std::string> names;
        if (EnumDependentServicesA(service, state, nullptr, 0, &needed, &returned)) {
            // None: the empty buffer holds them all.
            EXPECT_EQ(needed, 0u);
            EXPECT_EQ(returned, 0u);
            return names;
        }
        EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
        EXPECT_EQ(returned, 0u);
        // One byte short is still too small.
        std::vector<unsigned char> buffer(needed);
        // The records form an array at the start of the buffer and their texts follow behind it,
        // so the buffer must outlive the use of the names; they are copied into strings for that
        // reason.
        auto* records = reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data());
        // This failing call writes the needed size once more, and the next call passes that number
        // as the room it has. The two answers must therefore agree, or the second call would claim
        // a wrong size.
        EXPECT_FALSE(EnumDependentServicesA(service, state, records, needed - 1, &needed, &returned));
        EXPECT_TRUE(EnumDependentServicesA(service, state, records, needed, &needed, &returned));
        for (DWORD i = 0; i < returned; ++i) {
            names.push_back(records[i].lpServiceName);
            if (states != nullptr)
                states->push_back(records[i].ServiceStatus.dwCurrentState);
            // The texts lie inside the buffer, after the records.
            EXPECT_GE(reinterpret_cast<unsigned char*>(records[i].lpDisplayName), buffer.data() + returned * sizeof *records);
            EXPECT_LT(reinterpret_cast<unsigned char*>(records[i].lpDisplayName), buffer.data() + needed);
        }
        return names;
    }
    // Asks through the service handle, so the handle needs the right to query. If the query fails,
    // the failure is recorded and a zeroed status comes back.
    SERVICE_STATUS status(SC_HANDLE service)
    {
        SERVICE_STATUS s{};
        EXPECT_TRUE(QueryServiceStatus(service, &s));
        return s;
    }

    std::string state_;
    SC_HANDLE manager_ = nullptr;
    // Handles from open() that TearDown closes; a test must not close one of these itself.
    std::vector<SC_HANDLE> opened_;
};

}  // namespace

TEST_F(ServiceManager, FreshMachineHasTheSpoolerAloneRunning)
{
    SC_HANDLE spooler = open("spooler");  // names are found case-blind
    ASSERT_NE(spooler, nullptr);
    EXPECT_EQ(status(spooler).dwCurrentState, SERVICE_RUNNING);
    EXPECT_TRUE(dependants(spooler, SERVICE_STATE_ALL).empty());
    // An unknown name gives no handle, and the error tells it apart from refused access.
    EXPECT_EQ(open("Telnet"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    // Only this machine can be reached: another machine name fails as an unavailable server, and
    // an unknown database name fails with an error of its own.
    EXPECT_EQ(OpenSCManagerA("\\\\other", nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(OpenSCManagerA(nullptr, "ServicesFailed", SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DATABASE_DOES_NOT_EXIST);
}

TEST_F(ServiceManager, DependantsComeInStoppingOrderFilteredByState)
{
    // FaxHelper names only Fax as its dependency, so finding it among the dependants of Spooler
    // shows that the list follows the chain.
    describe_spooler_family();
    SC_HANDLE spooler = open("Spooler");
    std::vector<DWORD> states;
    // "FaxHelper" needs "Fax", so it is stopped before it.
    EXPECT_EQ(dependants(spooler, SERVICE_STATE_ALL, &states),
              (std::vector<std::string>{"FaxHelper", "Fax", "Idle"}));
    // The states line up with the names above: Idle is listed although it is stopped, because
    // SERVICE_STATE_ALL takes both kinds.
    EXPECT_EQ(states, (std::vector<DWORD>{SERVICE_RUNNING, SERVICE_RUNNING, SERVICE_STOPPED}));
    EXPECT_EQ(dependants(spooler, SERVICE_ACTIVE), (std::vector<std::string>{"FaxHelper", "Fax"}));
    EXPECT_EQ(dependants(spooler, SERVICE_INACTIVE), (std::vector<std::string>{"Idle"}));
    DWORD needed = 0, returned = 0;
    // The valid filters are 1, 2 and their sum 3, so 4 names no state at all.
    EXPECT_FALSE(EnumDependentServicesA(spooler, 4, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ServiceManager, StopStaysPendingForItsTimeOnTheTestClock)
{
    // 4500 ms is longer than the hint of 2000, which shows below that the hint does not end the
    // pending state.
    describe_spooler_family(4500);
    SC_HANDLE spooler = open("Spooler");
    SERVICE_STATUS s{};
    // Running dependants keep the spooler from stopping.
    EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(GetLastError(), ERROR_DEPENDENT_SERVICES_RUNNING);
    // The order matters: FaxHelper needs Fax and has to stop before it. Idle is already stopped
    // and blocks nothing.
    ASSERT_TRUE(ControlService(open("FaxHelper"), SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(s.dwCurrentState, SERVICE_STOPPED);  // no stop time: stopped at once
    ASSERT_TRUE(ControlService(open("Fax"), SERVICE_CONTROL_STOP, &s));

    // The call succeeds as soon as the stop is under way; the caller has to query until the state
    // is SERVICE_STOPPED.
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(s.dwCurrentState, SERVICE_STOP_PENDING);
    EXPECT_EQ(s.dwWaitHint, 2000u);
    // While the stop is pending a second one is refused. Once the service has stopped, the same
    // call fails with ERROR_SERVICE_NOT_ACTIVE instead.
    EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    // Tests the exact edge: at 4499 ms the stop is still pending, and one more makes the full
    // 4500.
    win32::test_clock_advance(4499);
    EXPECT_EQ(status(spooler).dwCurrentState, SERVICE_STOP_PENDING);
    win32::test_clock_advance(1);
    SERVICE_STATUS after = status(spooler);
    EXPECT_EQ(after.dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(after.dwWaitHint, 0u);
    EXPECT_EQ(win32::service_state("SPOOLER"), SERVICE_STOPPED);
    EXPECT_FALSE(ControlService(spooler, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
}

TEST_F(ServiceManager, RefusalsCountDownOrHoldForever)
{
    // A positive count is used up by one for each refused request, and -1 refuses without end.
    win32::ServiceDescription once = win32::described_service("Once");
    once.stop_refusals = 1;
    once.start_refusals = 2;
    win32::ServiceDescription never = win32::described_service("Never");
    never.stop_refusals = -1;
    ASSERT_TRUE(win32::describe_services({once, never}));
    SERVICE_STATUS s{};
    SC_HANDLE first = open("Once");
    EXPECT_FALSE(ControlService(first, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    // A refused control still fills in the status, so the caller sees that the service goes on
    // running.
    EXPECT_EQ(s.dwCurrentState, SERVICE_RUNNING);
    EXPECT_TRUE(ControlService(first, SERVICE_CONTROL_STOP, &s));
    // The two start refusals are spent here, apart from the stop refusal used above, and the third
    // start goes through.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(StartServiceA(first, 0, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_SERVICE_REQUEST_TIMEOUT);
    }
    EXPECT_TRUE(StartServiceA(first, 0, nullptr));
    // The refusals are used up, so this failure has another reason: the service is running
    // already.
    EXPECT_FALSE(StartServiceA(first, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);

    SC_HANDLE stubborn = open("Never");
    // A count that went down would have let one of these twenty attempts through.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(ControlService(stubborn, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(win32::service_state("Never"), SERVICE_RUNNING);
}

TEST_F(ServiceManager, StartNeedsItsDependenciesRunningAndRunsTheHook)
{
    win32::ServiceDescription spooler = win32::described_service("Spooler", "Print Spooler", SERVICE_STOPPED);
    // Differs from the hint of 1500, so the checks below can tell the time a start takes from the
    // hint that is reported.
    spooler.start_pending_ms = 3000;
    spooler.wait_hint = 1500;
    win32::ServiceDescription fax = win32::described_service("Fax", "", SERVICE_STOPPED, {"Spooler"});
    ASSERT_TRUE(win32::describe_services({spooler, fax}));
    win32::set_service_start_hook("Spooler", &count_hook_run);

    SC_HANDLE fax_handle = open("Fax");
    // Starting Fax does not start the stopped Spooler for it; the request fails, and the caller
    // must start the dependency first.
    EXPECT_FALSE(StartServiceA(fax_handle, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DEPENDENCY_FAIL);
    SC_HANDLE spooler_handle = open("Spooler");
    ASSERT_TRUE(StartServiceA(spooler_handle, 0, nullptr));
    // The hook has run by the time StartServiceA returns, while the service is still pending and
    // not yet running.
    EXPECT_EQ(hook_runs, 1);
    SERVICE_STATUS s = status(spooler_handle);
    EXPECT_EQ(s.dwCurrentState, SERVICE_START_PENDING);
    EXPECT_EQ(s.dwWaitHint, 1500u);
    // Still pending: the dependant may not start yet.
    EXPECT_FALSE(StartServiceA(fax_handle, 0, nullptr));
    // Exactly the described start time. Fax may start from here on, since a dependency must be
    // running and not merely starting.
    win32::test_clock_advance(3000);
    EXPECT_EQ(status(spooler_handle).dwCurrentState, SERVICE_RUNNING);
    EXPECT_TRUE(StartServiceA(fax_handle, 0, nullptr));
    EXPECT_EQ(hook_runs, 1);  // the hook is the spooler's alone
}

TEST_F(ServiceManager, HandlesAllowOnlyTheirAccess)
{
    // Opening with few rights succeeds; the missing right shows only when a call needs it.
    // Stopping and listing dependants are both refused, and the status query works.
    SC_HANDLE query_only = open("Spooler", SERVICE_QUERY_STATUS);
    SERVICE_STATUS s{};
    EXPECT_FALSE(ControlService(query_only, SERVICE_CONTROL_STOP, &s));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumDependentServicesA(query_only, SERVICE_STATE_ALL, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(QueryServiceStatus(query_only, &s));
    EXPECT_FALSE(QueryServiceStatus(manager_, &s));  // a manager is not a service
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // This handle may not control the service either, yet the answer names the control code and
    // not the access.
    EXPECT_FALSE(ControlService(query_only, 2, &s));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);

    // Opened directly and not through open(), because the test closes it itself and TearDown would
    // otherwise close it again.
    SC_HANDLE closed = OpenServiceA(manager_, "Spooler", SERVICE_ALL_ACCESS);
    EXPECT_TRUE(CloseServiceHandle(closed));
    EXPECT_FALSE(CloseServiceHandle(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ServiceManager, RequestsAreLoggedWithTheirTickAndKeptInTheState)
{
    SC_HANDLE spooler = open("Spooler");
    SERVICE_STATUS s{};
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &s));
    // Sets the two requests apart: the stop is logged at 100000, where SetUp started the clock,
    // and the start at 101000.
    win32::test_clock_advance(1000);
    ASSERT_TRUE(StartServiceA(spooler, 0, nullptr));
    // A failed request is logged as well, with its error, so the log has three entries for two
    // changes of state.
    EXPECT_FALSE(StartServiceA(spooler, 0, nullptr));
    std::vector<win32::ServiceRequest> requests = win32::service_requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].tick, 100000u);
    EXPECT_FALSE(requests[0].start);
    EXPECT_EQ(requests[1].tick, 101000u);
    EXPECT_TRUE(requests[1].start);
    EXPECT_EQ(requests[1].error, 0u);
    EXPECT_EQ(requests[2].error, ERROR_SERVICE_ALREADY_RUNNING);

    // Another state directory is another machine; coming back finds the states kept.
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &s));
    std::string other = win32::create_temporary_directory("service_other");
    win32::set_state_directory(other);
    EXPECT_EQ(win32::service_state("Spooler"), SERVICE_RUNNING);
    EXPECT_TRUE(win32::service_requests().empty());
    // Back to the test's own directory before the other is removed, so the state directory does
    // not point at a deleted tree.
    win32::set_state_directory(state_);
    win32::remove_directory_tree(other);
    EXPECT_EQ(win32::service_state("Spooler"), SERVICE_STOPPED);
    // The log came back with the directory's state, or is emptied now in any case; the service
    // states are not part of what is cleared.
    win32::clear_service_requests();
    EXPECT_TRUE(win32::service_requests().empty());
}

TEST_F(ServiceManager, DescriptionsThatCannotBeKeptAreRefused)
{
    win32::ServiceDescription bad_name = win32::described_service("Tab\tName");
    win32::ServiceDescription unknown_dependency = win32::described_service("Fax", "", SERVICE_RUNNING, {"Nowhere"});
    win32::ServiceDescription pending_state = win32::described_service("Odd", "", SERVICE_STOP_PENDING);
    // One fault for each table: a tab in the name, a dependency that is not described, a pending
    // state to begin with, two names that differ only in case, and an empty name.
    for (const auto& table : std::vector<std::vector<win32::ServiceDescription>>{
             {bad_name}, {unknown_dependency}, {pending_state}, {win32::described_service("Twice"), win32::described_service("TWICE")}, {win32::described_service("")}}) {
        EXPECT_FALSE(win32::describe_services(table));
    }
    // A refused table is dropped whole: the Spooler of the fresh machine still runs, although none
    // of the tables named it.
    EXPECT_EQ(win32::service_state("Spooler"), SERVICE_RUNNING);  // nothing changed
}
