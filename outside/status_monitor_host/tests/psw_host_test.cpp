// The status-monitor host program: it loads the status window by name for the printers named
// and obeys its lines, with the window's own keys and pictures.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "outside/status_manager/status_manager.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

extern char** environ;

namespace {

// Refresh requests as the monitor would see them: how many came, and the most at once.
struct RefreshLog {
    std::mutex lock;
    int calls = 0;
    int running = 0;
    int most_at_once = 0;
};

LONG slow_refresh(void* context, LPCWSTR, LPCWSTR value_name, const BYTE*, DWORD)
{
    auto* log = static_cast<RefreshLog*>(context);
    if (std::u16string(value_name).rfind(u"Refresh:", 0) != 0) return -19;
    {
        std::lock_guard<std::mutex> guard(log->lock);
        ++log->calls;
        log->most_at_once = std::max(log->most_at_once, ++log->running);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    std::lock_guard<std::mutex> guard(log->lock);
    --log->running;
    return 0;
}

class PswHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("psw_host");
        win32::set_state_directory(dir_);
        spooler::DriverRecord driver;
        driver.name = u"Colour Laser Driver";
        ASSERT_TRUE(spooler::store_put_driver(driver));
        for (const char16_t* name : {u"Colour Laser", u"Back Office"}) {
            spooler::PrinterRecord printer;
            printer.name = name;
            printer.port = u"USB001";
            printer.driver = u"Colour Laser Driver";
            ASSERT_TRUE(spooler::store_put_printer(printer));
        }
    }
    void TearDown() override
    {
        release_manager();
        if (other_pid_ > 0) {
            kill(other_pid_, SIGKILL);
            waitpid(other_pid_, nullptr, 0);
        }
        for (int fd : {other_to_, other_from_})
            if (fd >= 0) close(fd);
        if (to_ >= 0) close(to_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0) close(from_);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    // The status manager as the language monitor binds it, publishing that the printer is
    // watched: the monitor's second connection serves it (status word 4 bit 0x8 with
    // "DualLM"), and it polls by itself ("LMStatus"), so no window asks on its own.
    void publish_watched()
    {
        // One reference held for the whole run: the manager makes its request router once and
        // keeps it, which the leak check would count as lost were the library unloaded.
        static const HMODULE held = LoadLibraryW(u"QOTRAZ.DLL");
        (void)held;
        manager_ = LoadLibraryW(u"QOTRAZ.DLL");
        ASSERT_NE(manager_, nullptr);
        auto open = win32::proc_as<decltype(&OpenManagerExW)>(GetProcAddress(manager_, "OpenManagerExW"));
        auto update = win32::proc_as<decltype(&UpdatePrinterStatusW)>(GetProcAddress(manager_, "UpdatePrinterStatusW"));
        close_manager_ = win32::proc_as<decltype(&CloseManager)>(GetProcAddress(manager_, "CloseManager"));
        set_router_ = win32::proc_as<decltype(&StatusManagerSetRouter)>(GetProcAddress(manager_, "StatusManagerSetRouter"));
        ASSERT_TRUE(open && update && close_manager_ && set_router_);
        ASSERT_EQ(open(u"Colour Laser", u"\\.\wjlmon", SM_MODE_PROVIDER, &provider_), SM_OK);
        const DWORD one = 1, none = 0;
        const DWORD status[6] = {0, 0, 0, 0x8, 0, 0};
        ASSERT_EQ(update(provider_, u"DualLM", reinterpret_cast<const BYTE*>(&one), 4), SM_OK);
        ASSERT_EQ(update(provider_, u"LMStatus", reinterpret_cast<const BYTE*>(&one), 4), SM_OK);
        ASSERT_EQ(update(provider_, u"PrinterExtStatus", reinterpret_cast<const BYTE*>(&none), 4), SM_OK);
        ASSERT_EQ(update(provider_, u"CurrentStatus", reinterpret_cast<const BYTE*>(status), sizeof status), SM_OK);
    }
    void release_manager()
    {
        if (manager_ == nullptr) return;
        set_router_(nullptr, nullptr);
        close_manager_(provider_);
        FreeLibrary(manager_);
        manager_ = nullptr;
    }

    void start(std::vector<std::string> printers)
    {
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* bin = std::getenv("PACKAGE_BIN_DIR");
        std::string program = std::string(bin != nullptr ? bin : ".") + "/psw_host";
        std::vector<std::string> args{program};
        args.insert(args.end(), printers.begin(), printers.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"PACKAGE_STATE_DIR=" + dir_};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("PACKAGE_STATE_DIR=", 0) != 0) env_text.push_back(*e);
        std::vector<char*> env;
        for (std::string& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    // Sends one line and gives the host's answer ("" when none comes within 10 s).
    std::string ask(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(to_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
        return next_line();
    }
    std::string next_line()
    {
        std::string text;
        char c = 0;
        while (true) {
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0 || read(from_, &c, 1) != 1) return text;
            if (c == '\n') return text;
            text += c;
        }
    }
    // Ends stdin and gives the host's exit status.
    int finish()
    {
        close(to_);
        to_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_;
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    HMODULE manager_ = nullptr;
    decltype(&CloseManager) close_manager_ = nullptr;
    decltype(&StatusManagerSetRouter) set_router_ = nullptr;
    HANDLE provider_ = nullptr;
    pid_t other_pid_ = -1;  // a second host, swapped in to be talked to
    int other_to_ = -1;
    int other_from_ = -1;
};

}  // namespace

TEST_F(PswHost, ObeysItsLinesForEachWindowAndEndsWithItsInput)
{
    publish_watched();
    start({"Colour Laser", "Back Office"});
    ASSERT_EQ(next_line(), "ready 2");
    EXPECT_EQ(ask("visible"), "visible 0");
    EXPECT_EQ(ask("display 1"), "display 0");
    EXPECT_EQ(ask("visible"), "visible 1");
    // F5 is the window's own key (its accelerators turn it into Refresh).
    EXPECT_EQ(ask("key 116"), "key 1");
    EXPECT_EQ(ask("key 65"), "key 0");
    const std::string picture = dir_ + "/window.png";
    EXPECT_EQ(ask("png " + picture), "png " + picture);
    struct stat st {};
    EXPECT_EQ(stat(picture.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    // What the drawing put on the window from the library's bitmaps: the logo among them.
    const std::string pictures = ask("pictures") + " ";
    EXPECT_EQ(pictures.rfind("pictures ", 0), 0u);
    EXPECT_NE(pictures.find(" 10011@0,0 "), std::string::npos) << pictures;
    // The window's rectangle inside the work area, a control's text on one line, no beep.
    std::istringstream rect(ask("rect")), area(ask("workarea"));
    std::string word;
    long r[4] = {}, a[4] = {};
    rect >> word >> r[0] >> r[1] >> r[2] >> r[3];
    area >> word >> a[0] >> a[1] >> a[2] >> a[3];
    EXPECT_TRUE(r[0] >= a[0] && r[1] >= a[1] && r[2] <= a[2] && r[3] <= a[3] && r[2] > r[0] && r[3] > r[1]);
    EXPECT_EQ(ask("text 201").rfind("text ", 0), 0u);
    EXPECT_EQ(ask("text 201").find('\n'), std::string::npos);
    EXPECT_EQ(ask("text 99999"), "error no control 99999");
    EXPECT_EQ(ask("text"), "error text needs its control id");
    EXPECT_EQ(ask("beeps"), "beeps 0");
    EXPECT_EQ(ask("close 1"), "close 0");
    EXPECT_EQ(ask("visible"), "visible 0");

    EXPECT_EQ(ask("window 1"), "window 1");
    EXPECT_EQ(ask("visible"), "visible 0");
    EXPECT_EQ(ask("destroy"), "destroy 0");
    EXPECT_EQ(ask("visible"), "error destroyed");
    EXPECT_EQ(ask("window 2"), "error no such window");
    EXPECT_EQ(ask("frobnicate"), "error destroyed");
    EXPECT_EQ(ask("window 0"), "window 0");
    EXPECT_EQ(ask("frobnicate"), "error unknown frobnicate");
    EXPECT_EQ(finish(), 0);
}

TEST_F(PswHost, EndsWhenItsLastWindowIsDestroyed)
{
    start({"Colour Laser"});
    ASSERT_EQ(next_line(), "ready 1");
    EXPECT_EQ(ask("destroy"), "destroy 0");
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// F5 in the windows of two hosts: the polling mutex they share lets one refresh reach the
// monitor at a time; once its answer came, the other window may ask.
TEST_F(PswHost, F5InTwoHostsSendsOneRefreshAtATime)
{
    publish_watched();
    RefreshLog log;
    set_router_(slow_refresh, &log);
    start({"Colour Laser"});
    ASSERT_EQ(next_line(), "ready 1");
    // The second host, by the same means.
    std::swap(pid_, other_pid_);
    std::swap(to_, other_to_);
    std::swap(from_, other_from_);
    start({"Colour Laser"});
    ASSERT_EQ(next_line(), "ready 1");

    EXPECT_EQ(ask("key 116"), "key 1");
    std::swap(pid_, other_pid_);
    std::swap(to_, other_to_);
    std::swap(from_, other_from_);
    EXPECT_EQ(ask("key 116"), "key 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    {
        std::lock_guard<std::mutex> guard(log.lock);
        EXPECT_EQ(log.calls, 1);
    }
    // The first answer has come: this window's F5 now reaches the monitor.
    EXPECT_EQ(ask("key 116"), "key 1");
    for (int waited = 0; waited < 5000; waited += 20) {
        {
            std::lock_guard<std::mutex> guard(log.lock);
            if (log.calls == 2) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.most_at_once, 1);
}
