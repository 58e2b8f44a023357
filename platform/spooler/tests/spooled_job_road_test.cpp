// The road of a spooled job across processes: an application spools it, the spooler host
// program sends it through dorvkzil and the USB-style port to the simulated printer.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/job_soak.h"
#include "platform/spooler/tests/printer_road_fixture.h"
#include "platform/spooler/tests/test_files.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

extern char** environ;

using namespace spooler;
using namespace spooler_testing;

namespace {

constexpr char16_t kPrinter[] = u"Colour Laser";
constexpr char kUel[] = "\x1b%-12345X";

// Job bytes that do not repeat (so one job is never found inside another) and hold no
// escape (so nothing in them reads as PJL of their own).
std::string job_bytes(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const char c = static_cast<char>(state >> 24);
        bytes[i] = c == '\x1b' ? '\x1c' : c;
    }
    return bytes;
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits (real time, bounded) until `done` holds.
template <typename Done>
bool wait_for(Done done, int timeout_ms = 10000)
{
    for (int waited = 0; !done(); waited += 10) {
        if (waited > timeout_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class SpooledJobRoad : public PrinterRoad {
protected:
    void SetUp() override
    {
        PrinterRoad::SetUp();
        add_queue(kPrinter, u"USB001");
    }

    // Runs a program of the build with the test's state directory; its exit status.
    int run(const std::string& program, const std::string& arguments)
    {
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " " + bin_dir() + "/" + program + " " + arguments +
                                    " > " + dir_ + "/" + program + ".out 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int host(const std::string& arguments) { return run("spooler_host", arguments); }
    std::string output(const std::string& program) { return file_text(dir_ + "/" + program + ".out"); }

    // Starts an application that spools `data` as one job, held before its first write until
    // the file "go" exists; it writes its job id to `ready` once the job is started.
    pid_t start_application(const std::string& name, const std::string& data, const std::string& ready)
    {
        const std::string data_file = dir_ + "/" + name + ".data";
        std::ofstream(data_file, std::ios::binary) << data;
        const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " exec " + bin_dir() + "/spooler_test_app 'Colour Laser' " +
                                    name + " " + data_file + " " + ready + " " + dir_ + "/go > " + dir_ + "/" + name +
                                    ".out 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
        return pid;
    }
    static int wait_exit(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the printer got around one job's bytes: the monitor's PJL before and after them.
    struct Wrapped {
        std::string before;
        std::string after;
    };
    // Waits until the job's bytes and the monitor's end of job after them have arrived.
    bool wait_wrapped(const std::string& job, Wrapped& wrapped)
    {
        return wait_for([&] {
            const std::string got = printer_sim::received(printer_);
            const std::size_t at = got.find(job);
            if (at == std::string::npos) return false;
            const std::size_t end = got.find("@PJL EOJ", at + job.size());
            if (end == std::string::npos || got.find(kUel, end) == std::string::npos) return false;
            wrapped.before = got.substr(0, at);
            wrapped.after = got.substr(at + job.size());
            return true;
        });
    }
};

}  // namespace

TEST_F(SpooledJobRoad, JobWrittenHereIsSentByTheHostInsideTheMonitorsPjl)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
    DOC_INFO_1W info{const_cast<LPWSTR>(u"road report"), nullptr, const_cast<LPWSTR>(u"RAW")};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(id, 0u) << GetLastError();
    ASSERT_TRUE(StartPagePrinter(printer));
    std::string job;
    for (std::size_t size : {10u, 0u, 70000u}) {
        std::string piece = job_bytes(size, static_cast<std::uint32_t>(size));
        DWORD written = 0;
        ASSERT_TRUE(WritePrinter(printer, piece.data(), static_cast<DWORD>(piece.size()), &written));
        EXPECT_EQ(written, size);
        job += piece;
    }
    ASSERT_TRUE(EndPagePrinter(printer));
    ASSERT_TRUE(EndDocPrinter(printer));
    ASSERT_TRUE(ClosePrinter(printer));

    ASSERT_EQ(host("--job 'Colour Laser' " + std::to_string(id)), 0) << output("spooler_host");
    Wrapped wrapped;
    ASSERT_TRUE(wait_wrapped(job, wrapped)) << printer_sim::received(printer_).size();
    EXPECT_EQ(count_of(printer_sim::received(printer_), job), 1u);
    // The monitor's job header right before the bytes, its end of job of the same name right after.
    EXPECT_EQ(wrapped.before.rfind(kUel, 0), 0u);
    const std::size_t name_at = wrapped.before.rfind("@PJL JOB NAME=\"");
    ASSERT_NE(name_at, std::string::npos) << wrapped.before;
    const std::string job_line = wrapped.before.substr(name_at);
    ASSERT_EQ(job_line.find("\r\n"), job_line.size() - 2) << job_line;
    const std::string name = job_line.substr(14, job_line.size() - 16);  // quoted
    EXPECT_EQ(wrapped.after.rfind("@PJL EOJ NAME=" + name + "\r\n", 0), 0u) << wrapped.after;

    const std::optional<JobRecord> sent = store_find_job(kPrinter, id);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status & (JOB_STATUS_PRINTED | JOB_STATUS_PRINTING | JOB_STATUS_ERROR), JOB_STATUS_PRINTED);
    EXPECT_EQ(sent->pages_printed, 1u);
    EXPECT_FALSE(exists(store_spool_file(id)));
    // Sent once: asked again, the host refuses it.
    EXPECT_EQ(host("--job 'Colour Laser' " + std::to_string(id)), 1);
}

TEST_F(SpooledJobRoad, TwoApplicationsSpoolingAtOnceAreSentWholeInIdOrder)
{
    const std::string first_data = job_bytes(40000, 3);
    const std::string second_data = job_bytes(45000, 101);
    const pid_t first = start_application("first", first_data, dir_ + "/first.ready");
    const pid_t second = start_application("second", second_data, dir_ + "/second.ready");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const bool both_started = wait_for([&] { return exists(dir_ + "/first.ready") && exists(dir_ + "/second.ready"); });
    if (!both_started) std::ofstream(dir_ + "/go") << "go";
    ASSERT_TRUE(both_started);
    const DWORD first_id = static_cast<DWORD>(std::stoul(file_text(dir_ + "/first.ready")));
    const DWORD second_id = static_cast<DWORD>(std::stoul(file_text(dir_ + "/second.ready")));
    EXPECT_NE(first_id, second_id);

    // While both spool, the host sends neither.
    EXPECT_EQ(host("--queue 'Colour Laser'"), 0) << output("spooler_host");
    EXPECT_NE(output("spooler_host").find("no job waiting"), std::string::npos);
    EXPECT_EQ(host("--job 'Colour Laser' " + std::to_string(first_id)), 1);
    EXPECT_NE(output("spooler_host").find("still spooling"), std::string::npos);
    for (const JobRecord& job : store_jobs(kPrinter)) EXPECT_EQ(job.status, JOB_STATUS_SPOOLING) << job.id;

    std::ofstream(dir_ + "/go") << "go";
    EXPECT_EQ(wait_exit(first), 0) << output("first");
    EXPECT_EQ(wait_exit(second), 0) << output("second");
    ASSERT_EQ(store_jobs(kPrinter).size(), 2u);
    EXPECT_TRUE(printer_sim::received(printer_).empty());

    ASSERT_EQ(host("--queue 'Colour Laser'"), 0) << output("spooler_host");
    const std::string& earlier = first_id < second_id ? first_data : second_data;
    const std::string& later = first_id < second_id ? second_data : first_data;
    Wrapped wrapped;
    ASSERT_TRUE(wait_wrapped(later, wrapped));
    const std::string got = printer_sim::received(printer_);
    EXPECT_EQ(count_of(got, earlier), 1u);
    EXPECT_EQ(count_of(got, later), 1u);
    EXPECT_LT(got.find(earlier), got.find(later));
    for (const JobRecord& job : store_jobs(kPrinter)) {
        EXPECT_EQ(job.status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), JOB_STATUS_PRINTED) << job.id;
        EXPECT_EQ(job.total_pages, 3u) << job.id;  // 16 KB pages
        EXPECT_FALSE(exists(store_spool_file(job.id))) << job.id;
    }
}

TEST_F(SpooledJobRoad, JobThatCouldNotBeSentKeepsItsFileAndGoesAgain)
{
    PrinterRecord queue = *store_find_printer(kPrinter);
    queue.port = u"FILE:";
    store_put_printer(queue);
    PortRecord file = *store_find_port(u"FILE:");
    file.device_path = win32::utf8_to_wide(dir_ + "/missing/job.prn");
    store_put_port(file);
    const std::string data = job_bytes(5000, 9);
    const std::string data_file = dir_ + "/job.data";
    std::ofstream(data_file, std::ios::binary) << data;
    ASSERT_EQ(run("spooler_test_app", "'Colour Laser' report " + data_file), 0) << output("spooler_test_app");
    const DWORD id = store_jobs(kPrinter).front().id;

    // The port's file cannot be made: the job is in error and keeps its bytes.
    EXPECT_EQ(host("--no-language-monitor --queue 'Colour Laser'"), 1);
    std::optional<JobRecord> job = store_find_job(kPrinter, id);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status, JOB_STATUS_ERROR);
    EXPECT_EQ(file_text(store_spool_file(id)), data);

    file.device_path = win32::utf8_to_wide(dir_ + "/job.prn");
    store_put_port(file);
    ASSERT_EQ(host("--no-language-monitor --queue 'Colour Laser'"), 0) << output("spooler_host");
    EXPECT_EQ(file_text(dir_ + "/job.prn"), data);
    job = store_find_job(kPrinter, id);
    EXPECT_EQ(job->status, JOB_STATUS_PRINTED);
    EXPECT_FALSE(exists(store_spool_file(id)));
}

// The printer goes away in the middle of a job the host sends it over raw TCP through the
// language monitor: the job is in error, not complete, with the port's error in its status
// text, and keeps its file; restarted, it goes whole to the printer once the printer is back.
TEST_F(SpooledJobRoad, JobWhosePrinterDiedMidJobIsKeptAndGoesWholeAfterARestart)
{
    PrinterRecord queue = *store_find_printer(kPrinter);
    queue.port = u"IP_127.0.0.1";
    ASSERT_TRUE(store_put_printer(queue));
    // No SNMP agent answers on loopback: the monitor's status polls give up soon.
    ASSERT_TRUE(job_soak::short_network_polls());
    // Far more than loopback buffers hold, so that most of it is still to send when the
    // printer goes.
    const std::string data = job_bytes(16 << 20, 17);
    const std::string data_file = dir_ + "/job.data";
    std::ofstream(data_file, std::ios::binary) << data;
    ASSERT_EQ(run("spooler_test_app", "'Colour Laser' report " + data_file), 0) << output("spooler_test_app");
    const DWORD id = store_jobs(kPrinter).front().id;

    const std::string command = "PACKAGE_STATE_DIR=" + dir_ + " exec " + bin_dir() +
                                "/spooler_host --job 'Colour Laser' " + std::to_string(id) + " > " + dir_ +
                                "/spooler_host.out 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t sender = -1;
    ASSERT_EQ(posix_spawn(&sender, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    const bool partly = printer_sim::wait_received(printer_, 256 * 1024, 60000);
    printer_sim::stop(printer_);
    printer_ = nullptr;
    const int status = wait_exit(sender);
    ASSERT_TRUE(partly) << output("spooler_host");
    EXPECT_EQ(status, 1) << output("spooler_host");
    std::optional<JobRecord> job = store_find_job(kPrinter, id);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status & (JOB_STATUS_ERROR | JOB_STATUS_COMPLETE | JOB_STATUS_PRINTED | JOB_STATUS_PRINTING),
              JOB_STATUS_ERROR);
    const std::string text = win32::wide_to_utf8(job->status_text);
    EXPECT_NE(text.find("(error 10054)"), std::string::npos) << text;
    EXPECT_NE(output("spooler_host").find("was not sent: " + text + "\n"), std::string::npos) << output("spooler_host");
    EXPECT_TRUE(file_text(store_spool_file(id)) == data) << "the spool file is kept whole";

    // The printer is back (on other loopback ports); restarted, the job goes whole.
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    options.kept_bytes = printer_sim::kKeepAll;
    printer_ = printer_sim::start(options);
    ASSERT_NE(printer_, nullptr);
    printer_sim::store_ports(printer_, dir_ + "/job.prn");
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &handle, nullptr));
    EXPECT_TRUE(SetJobW(handle, id, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
    ClosePrinter(handle);
    EXPECT_TRUE(store_find_job(kPrinter, id)->status_text.empty());
    ASSERT_EQ(host("--queue 'Colour Laser'"), 0) << output("spooler_host");
    ASSERT_TRUE(printer_sim::wait_received(printer_, data.size(), 60000));
    EXPECT_EQ(count_of(printer_sim::received(printer_), data), 1u) << "sent whole";
    job = store_find_job(kPrinter, id);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), JOB_STATUS_PRINTED);
    EXPECT_FALSE(exists(store_spool_file(id)));
}

// An application killed while it spools leaves a part-written job: the host's next start
// deletes it with its file, and the queue goes on with the jobs after it.
TEST_F(SpooledJobRoad, JobOfAnApplicationKilledWhileSpoolingIsReclaimedByTheHost)
{
    const pid_t application = start_application("killed", job_bytes(40000, 5), dir_ + "/killed.ready");
    ASSERT_GT(application, 0);
    const bool started = wait_for([&] { return exists(dir_ + "/killed.ready"); });
    ::kill(application, SIGKILL);
    EXPECT_EQ(wait_exit(application), -1);
    ASSERT_TRUE(started);
    const DWORD killed = static_cast<DWORD>(std::stoul(file_text(dir_ + "/killed.ready")));
    ASSERT_TRUE(store_find_job(kPrinter, killed));
    EXPECT_TRUE(exists(store_spool_file(killed)));

    const std::string data = job_bytes(5000, 6);
    const std::string data_file = dir_ + "/next.data";
    std::ofstream(data_file, std::ios::binary) << data;
    ASSERT_EQ(run("spooler_test_app", "'Colour Laser' next " + data_file), 0) << output("spooler_test_app");
    ASSERT_EQ(host("--queue 'Colour Laser'"), 0) << output("spooler_host");
    Wrapped wrapped;
    EXPECT_TRUE(wait_wrapped(data, wrapped));
    EXPECT_FALSE(store_find_job(kPrinter, killed));
    EXPECT_FALSE(exists(store_spool_file(killed)));
    EXPECT_EQ(host("--queue 'Colour Laser'"), 0) << output("spooler_host");
    EXPECT_NE(output("spooler_host").find("no job waiting"), std::string::npos);
    for (const JobRecord& job : store_jobs(kPrinter))
        EXPECT_EQ(job.status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), JOB_STATUS_PRINTED) << job.id;
}

// Jobs one after the other, alternately on the USB-style and the raw TCP port, each sent
// through ports opened for it and closed after: once the first jobs have loaded what stays
// loaded, no descriptor, thread, spool file or unsent job is left over and memory stays flat.
// bench/bench_job_soak.cpp runs the same for 1,000 jobs.
TEST_F(SpooledJobRoad, JobsThroughPortsOpenedAndClosedForEachLeaveNothingBehind)
{
    // A printer that keeps only the start of what it gets, so that its memory stays flat too.
    printer_sim::stop(printer_);
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    options.kept_commands = 64;
    printer_ = printer_sim::start(options);
    ASSERT_NE(printer_, nullptr);
    printer_sim::store_ports(printer_, dir_ + "/job.prn");
    constexpr char16_t kTcpPrinter[] = u"Colour Laser TCP";
    add_queue(kTcpPrinter, u"IP_127.0.0.1");
    ASSERT_TRUE(job_soak::short_network_polls());
    const std::u16string printers[] = {kPrinter, kTcpPrinter};
    constexpr int kWarmUp = 10, kJobs = 30;
    job_soak::Held warm;
    for (int i = 0; i < kJobs; ++i) {
        std::string why;
        ASSERT_TRUE(job_soak::spool_and_send(printers[i % 2], job_bytes(20000, i), why)) << "job " << i << ": " << why;
        if (i == kWarmUp - 1) warm = job_soak::held(kPrinter);
    }
    const job_soak::Held end = job_soak::settled(kPrinter, warm);
    EXPECT_EQ(end.descriptors, warm.descriptors);
    EXPECT_EQ(end.threads, warm.threads);
    EXPECT_EQ(end.spool_files, 0u);
    EXPECT_EQ(end.unsent_jobs + job_soak::held(kTcpPrinter).unsent_jobs, 0u);
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer keeps a heap of its own, so the heap is not weighed there.)
    EXPECT_LT(end.heap_bytes, warm.heap_bytes + 64 * 1024) << "from " << warm.heap_bytes << " bytes";
#endif
}
