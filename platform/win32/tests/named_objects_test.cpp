// Named events, mutexes and semaphores shared with another process of the same state
// directory.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"

// Each test plays one side of a named object itself and gives the other to a Peer, which runs
// named_object_peer with a chosen state directory in its environment. The lines the peer prints
// keep the two in step: a line that has arrived shows how far the peer has got. It then holds its
// handle until finish() lets it end, kill_only() kills it or the destructor clears it away. The
// fixture makes a new state directory for every test, so names from one test do not meet those of
// another.
extern char** environ;

namespace {

// The peer program in its own process, talked to over its stdin and stdout.
class Peer {
public:
    Peer(const std::string& state, std::vector<std::string> args)
    {
        // Named from the peer's side: in becomes its stdin, out its stdout.
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The peer must not keep the writing end of its own stdin, or it would never see end of
        // file there.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = std::string(WIN32_TEST_HELPER_DIR) + "/named_object_peer";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must not change or move until the
        // spawn is done.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"PACKAGE_STATE_DIR=" + state};
        // An inherited PACKAGE_STATE_DIR is left out, so the peer finds just the one set above.
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("PACKAGE_STATE_DIR=", 0) != 0) env_text.push_back(*e);
        std::vector<char*> env;
        for (std::string& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        // posix_spawn returns the error number itself. A pid_ of -1 tells the destructor that
        // there is no process to kill.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // With this copy of the writing end left open, line() would get no end of file from a dead
        // peer and would sit out its whole timeout.
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Peer()
    {
        if (to_ >= 0) close(to_);
        if (pid_ > 0) {
            // The kill also ends a peer that is blocked in a wait and not reading its stdin;
            // waitpid then collects it.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0) close(from_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The peer's next line, or "" when none comes within 10 s.
    std::string line()
    {
        std::string text;
        char c = 0;
        while (true) {
            pollfd p{from_, POLLIN, 0};
            // End of file, an error and the timeout all answer "", and a line begun but not
            // finished is dropped.
            if (poll(&p, 1, 10000) <= 0 || read(from_, &c, 1) != 1) return "";
            if (c == '\n') return text;
            text += c;
        }
    }
    // Lets the peer go on to its end and waits for it.
    void finish()
    {
        (void)!write(to_, "\n", 1);
        waitpid(pid_, nullptr, 0);
        // The process is collected and its number may be used again, so the destructor must not
        // kill it.
        pid_ = -1;
    }
    // Kills the peer without collecting it: a dead process not yet waited for.
    void kill_only() { kill(pid_, SIGKILL); }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

class NamedObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("named-objects");
        // This process and its peers share names because both use state_: here through this call,
        // there through the environment.
        win32::set_state_directory(state_);
    }
    void TearDown() override
    {
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    std::string state_;
};

using Clock = std::chrono::steady_clock;

}  // namespace

TEST_F(NamedObjects, MutexHeldByAChildIsOwnedAndAbandonedWhenTheChildIsKilled)
{
    Peer child(state_, {"hold-mutex", "TKMNPSP:PollingMutex"});
    // The number is the peer's GetLastError: 0 means that it made the mutex and did not find one.
    // The line comes after the creation, so the peer owns the mutex by now.
    ASSERT_EQ(child.line(), "held 0");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"TKMNPSP:PollingMutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_TIMEOUT);

    // Not being waited for, the peer stays in the process table, and the wait must still notice
    // that it is dead.
    child.kill_only();
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED);
    // Taken over by this thread: its own again, and free for others once released.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    // The abandoned wait and the one after it each took the mutex once, so two releases succeed
    // and the third finds no owner.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    CloseHandle(mutex);
}

TEST_F(NamedObjects, MutexStillOwnedByAChildThatEndedIsAbandoned)
{
    Peer child(state_, {"hold-mutex", "WPJLMON:OpenPrinterMutex"});
    ASSERT_EQ(child.line(), "held 0");
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"WPJLMON:OpenPrinterMutex");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    // The child ends without releasing it; the mutex lives on in this process's handle.
    child.finish();
    // finish() has already waited for the peer's end, so a timeout of 0 is enough.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST_F(NamedObjects, EventSetInOneProcessWakesAWaitInAnother)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"TKMNPSL:STATUS_SETTING_UPDATE");
    ASSERT_NE(event, nullptr);
    {
        Peer child(state_, {"set-event", "TKMNPSL:STATUS_SETTING_UPDATE"});
        const auto start = Clock::now();
        EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
        // Well below the 10 s timeout, so it was the event that ended the wait.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(child.line(), "set");
        // Auto-reset: the one wait took it.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    }
    {
        Peer waiter(state_, {"wait-event", "TKMNPSL:STATUS_SETTING_UPDATE", "10000"});
        // The peer says this just before it waits, so SetEvent may come first. An auto-reset event
        // stays set until a wait takes it, and either order wakes the peer.
        ASSERT_EQ(waiter.line(), "waiting");
        EXPECT_TRUE(SetEvent(event));
        EXPECT_EQ(waiter.line(), "woken");
    }
    CloseHandle(event);
}

TEST_F(NamedObjects, OneObjectPerNameWhileAnyProcessHoldsIt)
{
    HANDLE mine = CreateEventW(nullptr, TRUE, FALSE, u"Global\\LMCLOSE:Colour Laser");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    {
        Peer child(state_, {"create-event", "Global\\LMCLOSE:Colour Laser"});
        EXPECT_EQ(child.line(), "created " + std::to_string(ERROR_ALREADY_EXISTS));
    }
    {
        // The name already belongs to an event, so a mutex cannot be made under it.
        Peer child(state_, {"hold-mutex", "Global\\LMCLOSE:Colour Laser"});
        EXPECT_EQ(child.line(), "failed");
    }
    CloseHandle(mine);

    // Made by a process that has let go: gone with it.
    {
        Peer child(state_, {"create-event", "Made elsewhere"});
        EXPECT_EQ(child.line(), "created 0");
        HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, u"Made elsewhere");
        EXPECT_NE(opened, nullptr);
        // The peer's handle goes here and this process's own on the next line; after that nobody
        // holds the name.
        child.finish();
        CloseHandle(opened);
    }
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Made elsewhere"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Another state directory is another machine.
    const std::string other = win32::create_temporary_directory("named-objects-other");
    {
        Peer elsewhere(other, {"create-event", "Only here"});
        HANDLE here = CreateEventW(nullptr, TRUE, FALSE, u"Only here");
        // Both sides report 0: each was the first to make the name in its own state directory.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_EQ(elsewhere.line(), "created 0");
        CloseHandle(here);
    }
    win32::remove_directory_tree(other);
}

TEST_F(NamedObjects, SemaphoreCountsReleasedElsewhereAreTakenHere)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 4, u"Jobs waiting");
    ASSERT_NE(semaphore, nullptr);
    Peer child(state_, {"release-semaphore", "Jobs waiting"});
    EXPECT_EQ(WaitForSingleObject(semaphore, 10000), WAIT_OBJECT_0);
    // The peer speaks after releasing 2 at once. The wait above took one, so the next finds the
    // second without waiting and the third finds none.
    EXPECT_EQ(child.line(), "released");
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}
