// A job's life when things go wrong: deleted while waiting, spooling or being sent; sent to a
// port that dies; spooled onto a disk that fills; left by a process that died. A job is sent,
// kept for another try, or deleted, and is never stuck in between.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/tests/state_faults.h"
#include "platform/spooler/tests/test_files.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"

using namespace spooler;
using namespace spooler_testing;

namespace {

constexpr char16_t kPrinter[] = u"Colour Laser";

// A port monitor of the test's own: what reaches the port is kept, and the test says what
// happens at each write and at the document's end.
struct TestPort {
    std::string received;
    int writes = 0;
    std::function<BOOL(int write, DWORD size, DWORD* taken)> on_write;  // unset: all taken
    std::function<void()> on_end;
};

TestPort* g_port = nullptr;

BOOL test_open(HANDLE, LPWSTR, PHANDLE handle)
{
    *handle = g_port;
    return TRUE;
}
BOOL test_start(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) { return TRUE; }
BOOL test_write(HANDLE, LPBYTE bytes, DWORD size, LPDWORD written)
{
    DWORD taken = size;
    const BOOL result = g_port->on_write ? g_port->on_write(g_port->writes, size, &taken) : TRUE;
    ++g_port->writes;
    g_port->received.append(reinterpret_cast<const char*>(bytes), taken);
    *written = taken;
    return result;
}
BOOL test_end(HANDLE)
{
    if (g_port->on_end) g_port->on_end();
    return TRUE;
}
BOOL test_close(HANDLE) { return TRUE; }

std::string job_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

class JobLife : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        PrinterRecord printer;
        printer.name = kPrinter;
        ASSERT_TRUE(store_printer_on_usb(printer));
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr));
        g_port = &port_;
        table_.cbSize = sizeof table_;
        table_.pfnOpenPort = test_open;
        table_.pfnStartDocPort = test_start;
        table_.pfnWritePort = test_write;
        table_.pfnEndDocPort = test_end;
        table_.pfnClosePort = test_close;
        monitor_.table = &table_;
        ASSERT_TRUE(port_stack_open(nullptr, monitor_, u"USB001", kPrinter, stack_));
    }
    void TearDown() override
    {
        port_stack_close(stack_);
        g_port = nullptr;
        ClosePrinter(printer_);
        mount_.remove();
        FreshStateDir::TearDown();
    }

    // A job spooled whole by this process, as an application spools it.
    DWORD spool(const std::string& bytes)
    {
        DOC_INFO_1W info{const_cast<LPWSTR>(u"report"), nullptr, const_cast<LPWSTR>(u"RAW")};
        const DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        DWORD written = 0;
        EXPECT_TRUE(WritePrinter(printer_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written));
        EXPECT_TRUE(EndDocPrinter(printer_));
        return id;
    }
    BOOL send(DWORD id)
    {
        JobRun run;
        run.chunk_size = 4096;
        run.retry_pause_ms = 0;
        return send_queued_job(stack_, kPrinter, id, run);
    }
    std::optional<JobRecord> job(DWORD id) { return store_find_job(kPrinter, id); }
    // A process id that no process has any more.
    static DWORD ended_process()
    {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return static_cast<DWORD>(child);
    }

    HANDLE printer_ = nullptr;
    TestPort port_;
    MONITOR2 table_{};
    LoadedMonitor monitor_;
    PortStack stack_;
    state_faults::Mount mount_;
};

}  // namespace

// JOB_CONTROL_DELETE: a waiting job goes at once with its file; a spooling one too, and its
// application hears that its job was cancelled; one being sent goes when its send ends, and
// its send says it was cancelled.
TEST_F(JobLife, DeletedJobsGoWithTheirFilesAtOnceUnlessBeingSent)
{
    const DWORD waiting = spool("waiting job");
    ASSERT_TRUE(SetJobW(printer_, waiting, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
    EXPECT_FALSE(job(waiting));
    EXPECT_FALSE(exists(store_spool_file(waiting)));

    HANDLE writer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &writer, nullptr));
    DOC_INFO_1W info{const_cast<LPWSTR>(u"spooling"), nullptr, nullptr};
    const DWORD spooling = StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&info));
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(writer, const_cast<char*>("part"), 4, &written));
    ASSERT_TRUE(SetJobW(printer_, spooling, 0, nullptr, JOB_CONTROL_CANCEL)) << GetLastError();
    EXPECT_FALSE(job(spooling));
    EXPECT_FALSE(exists(store_spool_file(spooling)));
    EXPECT_FALSE(WritePrinter(writer, const_cast<char*>("rest"), 4, &written));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    EXPECT_FALSE(EndDocPrinter(writer));
    ClosePrinter(writer);

    const std::string bytes = job_bytes(20000);
    const DWORD printing = spool(bytes);
    DWORD seen_status = 0;
    port_.on_write = [&](int write, DWORD, DWORD*) {
        if (write == 1) {
            EXPECT_TRUE(SetJobW(printer_, printing, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
            seen_status = job(printing) ? job(printing)->status : 0;
        }
        return TRUE;
    };
    EXPECT_FALSE(send(printing)) << "a deleted job is not sent";
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    EXPECT_EQ(seen_status & (JOB_STATUS_PRINTING | JOB_STATUS_DELETING), JOB_STATUS_PRINTING | JOB_STATUS_DELETING);
    EXPECT_FALSE(job(printing));
    EXPECT_FALSE(exists(store_spool_file(printing)));
    EXPECT_TRUE(store_jobs(kPrinter).empty());
}

// The port dies in the middle of the job after the monitor said the last page was ejected: the
// job is in error, not complete, with the port's error in its status text, and keeps its file;
// restarted it is waiting, and the next send sends it whole.
TEST_F(JobLife, JobWhosePortDiedIsKeptWholeAndGoesAgainAfterARestart)
{
    const std::string bytes = job_bytes(50000);
    const DWORD id = spool(bytes);
    port_.on_write = [](int write, DWORD, DWORD* taken) {
        if (write < 3) return TRUE;
        *taken = 0;
        SetLastError(WSAECONNRESET);
        return FALSE;
    };
    // As a monitor tells the spooler of the job's last page however the job ended.
    port_.on_end = [&] { SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED); };
    EXPECT_FALSE(send(id));
    EXPECT_EQ(GetLastError(), WSAECONNRESET);
    std::optional<JobRecord> failed = job(id);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status & (JOB_STATUS_ERROR | JOB_STATUS_COMPLETE | JOB_STATUS_PRINTING | JOB_STATUS_PRINTED),
              JOB_STATUS_ERROR);
    EXPECT_NE(failed->status_text.find(u"10054"), std::u16string::npos);
    EXPECT_EQ(file_text(store_spool_file(id)), bytes);
    // A late notice does not make it complete either.
    ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
    EXPECT_EQ(job(id)->status & JOB_STATUS_COMPLETE, 0u);

    ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
    EXPECT_TRUE(job_is_waiting(*job(id)));
    EXPECT_TRUE(job(id)->status_text.empty());
    EXPECT_EQ(queued_jobs(kPrinter), std::vector<DWORD>{id});
    port_.received.clear();
    port_.on_write = nullptr;
    ASSERT_TRUE(send(id)) << GetLastError();
    EXPECT_EQ(port_.received, bytes);
    EXPECT_EQ(job(id)->status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), JOB_STATUS_PRINTED);
    EXPECT_FALSE(exists(store_spool_file(id)));
}

// What stops a job's spool file growing: the spool's disk is full, or the file may grow no
// more (a write past the limit fails as a full disk does).
enum class SpoolFault { full_disk, file_size_limit };

class JobCut : public JobLife, public ::testing::WithParamInterface<SpoolFault> {};

// The spool's file stops growing while a job is written: the write says the disk is full,
// and the part-written job goes with its file, whether its application ends, aborts or
// deletes it; the room it took comes back and the next document spools and goes out whole.
TEST_P(JobCut, JobCutShortGoesWithItsFileAndTheNextOnePrints)
{
    struct Case {
        const char* what;
        std::function<void(HANDLE, DWORD)> finish;
    };
    const Case cases[] = {
        {"ended",
         [](HANDLE h, DWORD) {
             EXPECT_FALSE(EndDocPrinter(h));
             EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
         }},
        {"aborted", [](HANDLE h, DWORD) { EXPECT_TRUE(AbortPrinter(h)); }},
        {"deleted",
         [](HANDLE h, DWORD id) {
             EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
             EXPECT_FALSE(EndDocPrinter(h));
         }},
    };
    constexpr std::size_t kRoom = 192 * 1024;
    std::optional<state_faults::FileSizeLimit> limit;
    if (GetParam() == SpoolFault::full_disk) {
        const std::string spool_dir = dir_ + "/spool";
        ASSERT_TRUE(win32::make_directories(spool_dir));
        std::string why;
        if (!mount_.small_disk(spool_dir, kRoom, why)) GTEST_SKIP() << why;
    } else {
        limit.emplace(kRoom);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE writer = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &writer, nullptr));
        DOC_INFO_1W info{const_cast<LPWSTR>(u"large"), nullptr, nullptr};
        const DWORD id = StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(id, 0u) << GetLastError();
        const std::string piece = job_bytes(16384);
        DWORD written = 0;
        int pieces = 0;
        while (WritePrinter(writer, const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()), &written) &&
               pieces < 100)
            ++pieces;
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        EXPECT_LT(pieces, 100);
        EXPECT_FALSE(WritePrinter(writer, const_cast<char*>("more"), 4, &written)) << "the job has a hole";
        c.finish(writer, id);
        ClosePrinter(writer);
        EXPECT_FALSE(job(id));
        EXPECT_FALSE(exists(store_spool_file(id)));

        const std::string bytes = job_bytes(60000);
        const DWORD next = spool(bytes);
        ASSERT_NE(next, 0u) << GetLastError();
        port_.received.clear();
        ASSERT_TRUE(send(next)) << GetLastError();
        EXPECT_EQ(port_.received, bytes);
        EXPECT_EQ(queued_jobs(kPrinter), std::vector<DWORD>{}) << "nothing else is waiting";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, JobCut, ::testing::Values(SpoolFault::full_disk, SpoolFault::file_size_limit),
                         [](const ::testing::TestParamInfo<SpoolFault>& info) {
                             return info.param == SpoolFault::full_disk ? "FullDisk" : "FileSizeLimit";
                         });

// Jobs whose process died: one still spooling goes with its part-written file, one being
// sent waits again whole (or goes, when it was being deleted); one whose process runs stays.
TEST_F(JobLife, JobsOfProcessesThatDiedAreReclaimed)
{
    struct Case {
        const char* what;
        DWORD status;
        bool own_process;
        bool kept;
        DWORD status_after;
    };
    const Case cases[] = {
        {"spooling, writer gone", JOB_STATUS_SPOOLING, false, false, 0},
        {"being sent, sender gone", JOB_STATUS_PRINTING | JOB_STATUS_COMPLETE, false, true, 0},
        {"being deleted, sender gone", JOB_STATUS_PRINTING | JOB_STATUS_DELETING, false, false, 0},
        {"spooling, writer runs", JOB_STATUS_SPOOLING, true, true, JOB_STATUS_SPOOLING},
        {"waiting", 0, false, true, 0},
    };
    const DWORD gone = ended_process();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobRecord record;
        record.printer = kPrinter;
        record.status = c.status;
        if (c.own_process)
            job_hold(record);
        else
            record.holder_pid = gone;
        const DWORD id = store_add_job(record);
        ASSERT_NE(id, 0u);
        std::FILE* file = std::fopen(store_spool_file(id).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("part", file);
        std::fclose(file);

        store_reclaim_jobs();
        const std::optional<JobRecord> after = job(id);
        ASSERT_EQ(after.has_value(), c.kept);
        EXPECT_EQ(exists(store_spool_file(id)), c.kept);
        if (after) {
            EXPECT_EQ(after->status, c.status_after);
        }
        store_delete_job(kPrinter, id);
    }
}
