// The spooler service over the USB-style port to the simulated printer: it holds the port
// through the language monitor, which binds to the status manager, routes the manager's
// requests to the monitor, sends waiting jobs, and takes jobs handed to it by `--job`.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "outside/status_manager/status_manager.h"
#include "platform/spooler/host_channel.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/tests/printer_road_fixture.h"
#include "platform/spooler/tests/test_files.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"

extern char** environ;

using namespace spooler;
using namespace spooler_testing;

namespace {

constexpr char16_t kPrinter[] = u"Colour Laser";

bool wait_for(const std::function<bool()>& done, int timeout_ms = 20000)
{
    for (int waited = 0; !done(); waited += 10) {
        if (waited > timeout_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The status manager as a status window binds it, by name.
struct Manager {
    HMODULE module = LoadLibraryW(u"QOTRAZ.DLL");
    decltype(&OpenManagerExW) open = win32::proc_as<decltype(&OpenManagerExW)>(GetProcAddress(module, "OpenManagerExW"));
    decltype(&CloseManager) close = win32::proc_as<decltype(&CloseManager)>(GetProcAddress(module, "CloseManager"));
    decltype(&GetPrinterStatusA) get =
        win32::proc_as<decltype(&GetPrinterStatusA)>(GetProcAddress(module, "GetPrinterStatusA"));
    decltype(&SetReqPrinterStatusEventW) request =
        win32::proc_as<decltype(&SetReqPrinterStatusEventW)>(GetProcAddress(module, "SetReqPrinterStatusEventW"));
    decltype(&ResSetPrinterStatus) result =
        win32::proc_as<decltype(&ResSetPrinterStatus)>(GetProcAddress(module, "ResSetPrinterStatus"));
    ~Manager()
    {
        if (module != nullptr) FreeLibrary(module);
    }
    bool has(HANDLE handle, const char* name)
    {
        DWORD needed = 0;
        return get(handle, name, nullptr, 0, &needed) == SM_MORE_DATA;
    }
};

class SpoolerService : public PrinterRoad {
protected:
    void SetUp() override
    {
        PrinterRoad::SetUp();
        add_queue(kPrinter, u"USB001");
        ASSERT_NE(manager_.module, nullptr);
        ASSERT_TRUE(manager_.open && manager_.close && manager_.get && manager_.request && manager_.result);
    }
    void TearDown() override
    {
        if (window_ != nullptr) manager_.close(window_);
        stop_host();
        PrinterRoad::TearDown();
    }

    void start_host()
    {
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " exec timeout -s TERM 120 " + bin_dir() +
                                    "/spooler_host --serve > " + dir_ + "/host.out 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&host_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        ASSERT_TRUE(wait_for([&] { return file_text(dir_ + "/host.out").find("serving") != std::string::npos; }))
            << file_text(dir_ + "/host.out");
    }
    void stop_host()
    {
        if (host_ <= 0) return;
        ::kill(host_, SIGTERM);
        ::waitpid(host_, nullptr, 0);
        host_ = -1;
    }
    int run_host(const std::string& arguments)
    {
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/spooler_host " + arguments + " > " +
                                    dir_ + "/run.out 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Opens the manager as a status window does.
    void open_window() { ASSERT_EQ(manager_.open(kPrinter, nullptr, SM_MODE_STATUS_WINDOW, &window_), SM_OK); }

    // A request as the status window makes it, with the list as wide text; its answer.
    LONG refresh(const std::u16string& names)
    {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD cookie = 0;
        const int started = manager_.request(window_, u"RefreshStatus", reinterpret_cast<const BYTE*>(names.c_str()),
                                             static_cast<DWORD>((names.size() + 1) * 2), done, &cookie);
        LONG answer = started;
        if (started == SM_OK) {
            EXPECT_EQ(WaitForSingleObject(done, 30000), WAIT_OBJECT_0);
            EXPECT_EQ(manager_.result(window_, cookie, &answer), SM_OK);
        }
        CloseHandle(done);
        return answer;
    }

    // Spools one job of `data` through the spooler's document calls; its id.
    DWORD spool(const std::string& data)
    {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
        std::u16string document = u"Report";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
        DWORD written = 0;
        WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return id;
    }
    void set_paused(bool paused)
    {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &administer));
        EXPECT_TRUE(SetPrinterW(printer, 0, nullptr, paused ? PRINTER_CONTROL_PAUSE : PRINTER_CONTROL_RESUME));
        ClosePrinter(printer);
    }
    std::string value(HANDLE handle, const char* name)
    {
        DWORD needed = 0;
        if (manager_.get(handle, name, nullptr, 0, &needed) != SM_MORE_DATA) return std::string();
        std::string bytes(needed, '\0');
        manager_.get(handle, name, reinterpret_cast<LPBYTE>(bytes.data()), needed, &needed);
        return bytes;
    }
    static DWORD word_at(const std::string& bytes, std::size_t at)
    {
        DWORD v = 0xDEADBEEF;
        if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    bool received(const std::string& bytes)
    {
        return printer_sim::received(printer_).find(bytes) != std::string::npos;
    }

    Manager manager_;
    HANDLE window_ = nullptr;
    pid_t host_ = -1;
};

}  // namespace

// A refresh of the window reaches the monitor of the held port as "Refresh:<printer>", which
// reads the list from the stored request value; nothing of the request stays in the store.
TEST_F(SpoolerService, RefreshRequestsReachTheMonitorOfTheHeldPort)
{
    start_host();
    open_window();
    // The window's first refresh: the monitor binds to the manager, polls the printer and
    // publishes what it read.
    EXPECT_EQ(refresh(u"PrinterExtStatus;CurrentStatus;SpoolerStatus"), 0);
    EXPECT_FALSE(manager_.has(window_, "RefreshStatus"));
    EXPECT_TRUE(manager_.has(window_, "PrinterExtStatus"));
    EXPECT_TRUE(manager_.has(window_, "PrinterStatus"));
    EXPECT_EQ(refresh(u"CurrentStatus;OppPaperType"), 0);
    EXPECT_FALSE(manager_.has(window_, "RefreshStatus"));
    // A list the monitor knows nothing of: its refusal is the answer.
    EXPECT_EQ(refresh(u"NoSuchValue"), -19);

    // Without the service nothing provides for the printer.
    stop_host();
    EXPECT_EQ(refresh(u"CurrentStatus;OppPaperType"), SM_ERROR);
}

TEST_F(SpoolerService, WaitingJobsAreSentAndHandedJobsGoThroughTheService)
{
    start_host();
    const std::string first = "first job " + std::string(2000, 'a');
    ASSERT_NE(spool(first), 0u);
    EXPECT_TRUE(wait_for([&] { return received(first); }));

    // A paused queue keeps its jobs; one handed over by `--job` goes through the held port.
    set_paused(true);
    const std::string second = "second job " + std::string(2000, 'b');
    const DWORD id = spool(second);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(received(second));
    // What a status window reads of it: the queue paused with a job waiting, the job's owner.
    open_window();
    const std::string status = value(window_, "CurrentStatus");
    ASSERT_EQ(status.size(), 24u);
    EXPECT_EQ(word_at(status, 12) & 0x3u, 0x3u);
    const std::string waiting = value(window_, "SpoolerQueue");
    ASSERT_EQ(waiting.size(), 4u + 580u);
    const std::optional<JobRecord> job = store_find_job(kPrinter, id);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(waiting.data() + 4 + 512)).substr(0, job->user.size()),
              job->user);
    EXPECT_EQ(word_at(waiting, 4 + 576), id);
    EXPECT_EQ(run_host("--job 'Colour Laser' " + std::to_string(id)), 0) << file_text(dir_ + "/run.out");
    EXPECT_NE(file_text(dir_ + "/run.out").find("job " + std::to_string(id) + ": "), std::string::npos);
    EXPECT_TRUE(received(second));

    const std::string third = "third job " + std::string(2000, 'c');
    ASSERT_NE(spool(third), 0u);
    set_paused(false);
    EXPECT_TRUE(wait_for([&] { return received(third); }));
    EXPECT_TRUE(queued_jobs(kPrinter).empty());
    EXPECT_TRUE(wait_for([&] { return value(window_, "SpoolerQueue") == std::string(4, '\0'); }));
    EXPECT_TRUE(wait_for([&] { return value(window_, "PrinterQueue") == std::string(4, '\0'); }));
    EXPECT_EQ(word_at(value(window_, "CurrentStatus"), 12) & 0x3u, 0u);

    // A file sent as a new job is spooled and sent through the service's port.
    const std::string fourth = "fourth job " + std::string(3000, 'd');
    const std::string file = dir_ + "/fourth.prn";
    std::ofstream(file, std::ios::binary) << fourth;
    EXPECT_EQ(run_host("'Colour Laser' " + file + " Fourth"), 0) << file_text(dir_ + "/run.out");
    EXPECT_NE(file_text(dir_ + "/run.out").find("bytes sent to USB001"), std::string::npos) << file_text(dir_ + "/run.out");
    EXPECT_TRUE(received(fourth));
}
