// Documents spooled through StartDocPrinterW ... EndDocPrinter into jobs of the store.
#include <dirent.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/tests/test_files.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

using namespace spooler;
using namespace spooler_testing;

namespace {

// Spools documents through printer handles and checks what becomes of them in the job store, in
// the files of the spool directory and in the last error. StartDocPrinterW lists a job and returns
// its id, writes add to that job's spool file, and EndDocPrinter turns it into a waiting job; an
// abort or a close before that deletes it. The later tests go below the handles, adding jobs
// directly or writing jobs.txt by hand, to check how ids are given and which jobs stay listed.
constexpr char16_t kPrinter[] = u"Colour Laser";

// Stores two printers on one port: the usual one, and a journal printer whose own data type is
// EMF, which StartDocPrinterW refuses. Handles from open are closed by TearDown, so a test that
// closes a handle itself opens it with OpenPrinterW directly, or it would be closed twice.
class SpoolDocuments : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        PrinterRecord printer;
        printer.name = kPrinter;
        printer.port = u"USB001";
        store_put_printer(printer);
        PrinterRecord emf = printer;
        emf.name = u"Journal Printer";
        emf.datatype = u"NT EMF 1.008";
        store_put_printer(emf);
        PortRecord usb;
        usb.name = u"USB001";
        usb.monitor = u"USB Monitor";
        store_put_port(usb);
    }
    void TearDown() override
    {
        // Comes before the base class's part because closing a handle with an unfinished document
        // still deletes a job from the state directory.
        for (HANDLE h : opened_) ClosePrinter(h);
        FreshStateDir::TearDown();
    }

    HANDLE open(const char16_t* name = kPrinter)
    {
        HANDLE handle = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr)) << GetLastError();
        opened_.push_back(handle);
        return handle;
    }

    // Returns the job's id, or 0 on failure with the reason in the last error. A null data type
    // leaves the choice to the printer, which is how the journal printer's EMF type comes into
    // play.
    static DWORD start(HANDLE handle, const char16_t* document, const char16_t* datatype = nullptr, DWORD level = 1)
    {
        DOC_INFO_1W info{const_cast<LPWSTR>(document), nullptr, const_cast<LPWSTR>(datatype)};
        return StartDocPrinterW(handle, level, reinterpret_cast<LPBYTE>(&info));
    }

    // The count is preset to 0xFFFF, a size no test writes, so that a call which leaves it alone
    // is noticed: it must become the full size on success and 0 on failure, also for a write of no
    // bytes.
    static bool write(HANDLE handle, const std::string& bytes)
    {
        DWORD written = 0xFFFF;
        const BOOL ok = WritePrinter(handle, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
        EXPECT_EQ(written, ok ? bytes.size() : 0u);
        return ok != FALSE;
    }

    // Every job and every file of the spool directory, to see that a call changed nothing.
    std::map<std::string, std::string> snapshot()
    {
        // Maps file name to content, so comparing two snapshots finds added, removed and changed
        // files alike. A missing directory gives an empty map. The lock file is left out, as it
        // describes no job.
        std::map<std::string, std::string> files;
        const std::string spool = dir_ + "/spool";
        if (DIR* d = opendir(spool.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != ".." && name != "jobs.lock") files[name] = file_text(spool + "/" + name);
            }
            closedir(d);
        }
        return files;
    }

    std::vector<HANDLE> opened_;
};

}  // namespace

TEST_F(SpoolDocuments, WritesOfTenNoneAndManyBytesMakeOneWaitingJob)
{
    HANDLE printer = open();
    const DWORD id = start(printer, u"report");
    ASSERT_NE(id, 0u) << GetLastError();
    // The job is listed as soon as the document starts, before a byte is written, but must not
    // count as waiting while it spools.
    std::optional<JobRecord> job = store_find_job(kPrinter, id);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status, JOB_STATUS_SPOOLING);
    EXPECT_EQ(job->document, u"report");
    EXPECT_EQ(job->datatype, u"RAW");
    EXPECT_FALSE(job_is_waiting(*job));

    std::string all;
    // A small piece, an empty one and one larger than 64 KiB, each on a page of its own.
    for (std::size_t size : {10u, 0u, 70000u}) {
        std::string piece;
        // The size is part of the pattern, so pieces start differently: the first with 10, the
        // last with 112 (70000 & 0xFF). Steps of 31 run through all byte values, zero included, so
        // text handling anywhere on the way would show.
        for (std::size_t i = 0; i < size; ++i) piece += static_cast<char>((i * 31 + size) & 0xFF);
        ASSERT_TRUE(StartPagePrinter(printer));
        ASSERT_TRUE(write(printer, piece)) << size;
        ASSERT_TRUE(EndPagePrinter(printer));
        all += piece;
    }
    // Pages and size show while the job still spools.
    BYTE buffer[1024];
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer, id, 2, buffer, sizeof buffer, &needed));
    const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer);
    // The empty page counts too, which makes three pages for 70010 bytes.
    EXPECT_EQ(info->TotalPages, 3u);
    EXPECT_EQ(info->Size, all.size());
    EXPECT_EQ(info->Status, JOB_STATUS_SPOOLING);

    ASSERT_TRUE(EndDocPrinter(printer));
    job = store_find_job(kPrinter, id);
    ASSERT_TRUE(job);
    // No status bit is left once the document has ended; that is what makes the job waiting.
    EXPECT_EQ(job->status, 0u);
    EXPECT_TRUE(job_is_waiting(*job));
    EXPECT_EQ(job->size, all.size());
    EXPECT_EQ(file_text(store_spool_file(id)), all);
    // The handle is free for the next document, which gets the next id.
    EXPECT_EQ(start(printer, u"next"), id + 1);
}

// Runs the document calls on handles in every wrong state and with wrong arguments. Each must fail
// with its own code and leave the job list and the spool files byte for byte as they were.
TEST_F(SpoolDocuments, WrongCallsGiveTheirCodesAndChangeNoJob)
{
    HANDLE spooling = open();
    ASSERT_NE(start(spooling, u"open job"), 0u);
    ASSERT_TRUE(write(spooling, "open job bytes"));
    HANDLE queued = open();
    ASSERT_NE(start(queued, u"queued job"), 0u);
    ASSERT_TRUE(write(queued, "queued bytes"));
    ASSERT_TRUE(EndDocPrinter(queued));
    HANDLE idle = open();
    HANDLE journal = open(u"Journal Printer");
    HANDLE xcv = open(u",XcvPort USB001");
    HANDLE server = nullptr;
    // A null name opens the print server itself, a valid handle that takes no documents.
    ASSERT_TRUE(OpenPrinterW(nullptr, &server, nullptr));
    opened_.push_back(server);
    HANDLE closed = nullptr;
    // Keeps the value of a handle that is already closed. No printer is opened after this, so the
    // value cannot come to stand for a new handle.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &closed, nullptr));
    ASSERT_TRUE(ClosePrinter(closed));

    // Each of the document calls on one handle, as a check that answers failure.
    using Call = std::function<bool(HANDLE)>;
    // Each entry answers true when the call fails as it should, whatever way that call reports
    // failure.
    const std::vector<std::pair<const char*, Call>> calls = {
        {"StartDocPrinterW", [](HANDLE h) { return start(h, u"doc") == 0; }},
        {"StartPagePrinter", [](HANDLE h) { return StartPagePrinter(h) == FALSE; }},
        {"EndPagePrinter", [](HANDLE h) { return EndPagePrinter(h) == FALSE; }},
        {"WritePrinter", [](HANDLE h) {
             // Preset so that a failing write has to set the count to 0 itself.
             DWORD written = 7;
             char bytes[4] = {1, 2, 3, 4};
             return WritePrinter(h, bytes, 4, &written) == FALSE && written == 0;
         }},
        {"EndDocPrinter", [](HANDLE h) { return EndDocPrinter(h) == FALSE; }},
        {"AbortPrinter", [](HANDLE h) { return AbortPrinter(h) == FALSE; }},
    };
    // The handle parameter of `call` goes unused in the list below: each case captures the handle
    // it needs, and the loop passes null.
    struct Case {
        const char* what;
        Call call;
        DWORD error;
    };
    // The second StartDoc with a wrong data type fixes the order of the checks: the handle's state
    // is reported before the data type is looked at.
    std::vector<Case> cases = {
        {"level 2", [&](HANDLE) { return start(idle, u"doc", nullptr, 2) == 0; }, ERROR_INVALID_LEVEL},
        {"level 0", [&](HANDLE) { return start(idle, u"doc", nullptr, 0) == 0; }, ERROR_INVALID_LEVEL},
        {"no doc info", [&](HANDLE) { return StartDocPrinterW(idle, 1, nullptr) == 0; }, ERROR_INVALID_PARAMETER},
        {"EMF data type", [&](HANDLE) { return start(idle, u"doc", u"NT EMF 1.008") == 0; }, ERROR_INVALID_DATATYPE},
        {"printer's EMF data type", [&](HANDLE) { return start(journal, u"doc") == 0; }, ERROR_INVALID_DATATYPE},
        {"second StartDoc", [&](HANDLE) { return start(spooling, u"doc") == 0; }, ERROR_INVALID_PRINTER_STATE},
        {"second StartDoc, wrong data type", [&](HANDLE) { return start(spooling, u"doc", u"TEXT") == 0; },
         ERROR_INVALID_PRINTER_STATE},
        {"write without a count", [&](HANDLE) { return WritePrinter(spooling, nullptr, 0, nullptr) == FALSE; },
         ERROR_INVALID_PARAMETER},
        {"write from no buffer", [&](HANDLE) {
             DWORD written = 0;
             return WritePrinter(spooling, nullptr, 5, &written) == FALSE;
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& [name, call] : calls) {
        // StartDocPrinterW is left out for the idle handle, where it would rightly succeed and add
        // a job. The other five calls need a started document.
        if (std::string(name) != "StartDocPrinterW") cases.push_back({name, [&, call](HANDLE) { return call(idle); }, ERROR_SPL_NO_STARTDOC});
        cases.push_back({name, [&, call](HANDLE) { return call(xcv); }, ERROR_INVALID_HANDLE});
        cases.push_back({name, [&, call](HANDLE) { return call(server); }, ERROR_INVALID_HANDLE});
        cases.push_back({name, [&, call](HANDLE) { return call(closed); }, ERROR_INVALID_HANDLE});
    }
    // Taken after all handles are set up, so the only changes it can reveal are those of the
    // cases.
    const std::map<std::string, std::string> before = snapshot();
    ASSERT_EQ(before.size(), 3u);  // the job list and two spool files
    for (const Case& c : cases) {
        // Cleared before each case, so that the code left by the one before cannot pass for this
        // one's.
        SetLastError(0);
        EXPECT_TRUE(c.call(nullptr)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    // The open job went on untouched.
    ASSERT_TRUE(write(spooling, " and more"));
    ASSERT_TRUE(EndDocPrinter(spooling));
    // The id was not kept at the start, but the job is the first listed because it was started
    // first.
    EXPECT_EQ(file_text(store_spool_file(store_jobs(kPrinter).front().id)), "open job bytes and more");
}

// Writes to two open documents alternate and the documents end in reverse order, so a job tied to
// the printer instead of the handle would mix the bytes. Three rounds give "AAA" and "bbbbbb".
TEST_F(SpoolDocuments, HandlesOfOnePrinterEachHoldAJob)
{
    HANDLE first = open();
    HANDLE second = open();
    const DWORD a = start(first, u"first");
    const DWORD b = start(second, u"second");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(write(first, "A"));
        ASSERT_TRUE(write(second, "bb"));
    }
    ASSERT_TRUE(EndDocPrinter(second));
    ASSERT_TRUE(EndDocPrinter(first));
    EXPECT_EQ(file_text(store_spool_file(a)), "AAA");
    EXPECT_EQ(file_text(store_spool_file(b)), "bbbbbb");
    EXPECT_EQ(store_jobs(kPrinter).size(), 2u);
}

TEST_F(SpoolDocuments, AbortOrCloseDeletesAnUnfinishedJobOnly)
{
    HANDLE aborted = open();
    const DWORD a = start(aborted, u"aborted");
    ASSERT_TRUE(write(aborted, "gone"));
    ASSERT_TRUE(AbortPrinter(aborted));
    EXPECT_FALSE(store_find_job(kPrinter, a));
    // The first job of a fresh directory has id 1, and its file name pads the id to five digits.
    EXPECT_EQ(snapshot().count("00001.spl"), 0u);
    EXPECT_FALSE(AbortPrinter(aborted));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);

    HANDLE left_open = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &left_open, nullptr));
    const DWORD b = start(left_open, u"left open");
    ASSERT_TRUE(write(left_open, "half"));
    // Closing succeeds although the document was never ended; the half-written job goes with the
    // handle.
    ASSERT_TRUE(ClosePrinter(left_open));
    EXPECT_FALSE(store_find_job(kPrinter, b));

    HANDLE finished = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &finished, nullptr));
    const DWORD c = start(finished, u"finished");
    ASSERT_TRUE(write(finished, "whole"));
    ASSERT_TRUE(EndDocPrinter(finished));
    ASSERT_TRUE(ClosePrinter(finished));
    // After EndDocPrinter the job no longer depends on the handle, so the same close leaves it
    // alone.
    ASSERT_TRUE(store_find_job(kPrinter, c));
    EXPECT_EQ(file_text(store_spool_file(c)), "whole");
    // Only the finished job's file is left.
    EXPECT_EQ(snapshot().size(), 2u);
}

TEST_F(SpoolDocuments, JobDeletedWhileSpoolingCancelsTheDocument)
{
    HANDLE printer = open();
    const DWORD id = start(printer, u"purged");
    ASSERT_TRUE(write(printer, "before"));
    // The purge takes no data, hence level 0 and a null buffer, and it removes the job that this
    // very handle is still spooling.
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PURGE));
    EXPECT_FALSE(store_find_job(kPrinter, id));
    DWORD written = 0;
    EXPECT_FALSE(WritePrinter(printer, const_cast<char*>("after"), 5, &written));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    // Fails like the write did, yet still ends the document on the handle; without that the start
    // below would be refused as a second StartDoc.
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    // Nothing came back, and the handle takes a new document.
    EXPECT_TRUE(store_jobs(kPrinter).empty());
    EXPECT_NE(start(printer, u"again"), 0u);
}

TEST_F(SpoolDocuments, StoreSkipsDamagedLinesAndNeverGivesAnIdTwice)
{
    HANDLE printer = open();
    const DWORD first = start(printer, u"one");
    ASSERT_TRUE(AbortPrinter(printer));
    // A deleted job's id is not given again.
    const DWORD second = start(printer, u"two");
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(EndDocPrinter(printer));
    // A line cut short and one of another kind are skipped; a job listed with a higher id
    // than the next id raises it.
    {
        std::ofstream jobs(dir_ + "/spool/jobs.txt", std::ios::app);
        // Has neither its last fields nor a line end, which the next write supplies. Its id must
        // not count either: if it did, the last start would get 41 and not 10.
        jobs << "job\t40\tColour Laser\tcut";
        jobs << "\nsomething\telse\n";
        jobs << "job\t9\tColour Laser\tlisted\tRAW\tu\tm\t0\t1\t0\t0\t3\t2024,1,1,1,0,0,0,0\t\tend\n";
    }
    // Asked for in lower case, since printer names match whatever their case.
    const std::vector<JobRecord> jobs = store_jobs(u"colour laser");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, second);
    EXPECT_EQ(jobs[1].id, 9u);
    EXPECT_EQ(jobs[1].document, u"listed");
    EXPECT_EQ(start(printer, u"three"), 10u);
}

// Past the largest id the ids wrap, to one that is neither 0 nor a listed job's.
TEST_F(SpoolDocuments, IdsWrapPastTheLargestToOnesNotListed)
{
    // Builds a complete line of the job list; only the id differs between the lines.
    const auto listed = [](DWORD id) {
        return "job\t" + std::to_string(id) + "\tColour Laser\tlisted\tRAW\tu\tm\t0\t1\t0\t0\t3\t2024,1,1,1,0,0,0,0\t\tend\n";
    };
    // In the first case 4294967295, the largest 32-bit value, is still free and is given; the next
    // step passes over 0 to 1. In the second it is listed along with 1 and 2, so the search goes
    // on to 3, and then 4.
    const struct {
        const char* what;
        std::string file;
        DWORD first, second;
    } cases[] = {
        {"the largest id next", "next\t4294967295\n", 4294967295u, 1},
        {"the largest id listed", "next\t4294967295\n" + listed(4294967295u) + listed(1) + listed(2), 3, 4},
    };
    JobRecord job;
    job.printer = kPrinter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No document has been spooled here, so the directory may not exist yet, and opening the
        // file would not create it.
        win32::make_directories(dir_ + "/spool");
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written before the store reads it. Truncating drops the jobs of the case before.
        std::ofstream(dir_ + "/spool/jobs.txt", std::ios::trunc) << c.file;
        EXPECT_EQ(store_add_job(job), c.first);
        EXPECT_EQ(store_add_job(job), c.second);
        EXPECT_TRUE(store_find_job(kPrinter, c.second).has_value());
    }
}

TEST_F(SpoolDocuments, OnlyTheNewestPrintedJobsStayListed)
{
    JobRecord printed;
    printed.printer = kPrinter;
    printed.status = JOB_STATUS_PRINTED;
    JobRecord waiting = printed;
    waiting.status = 0;
    // Added first and therefore the oldest, to show that age alone removes nothing: only printed
    // jobs are dropped.
    const DWORD kept = store_add_job(waiting);
    std::vector<DWORD> ids;
    for (int i = 0; i < 60; ++i) ids.push_back(store_add_job(printed));
    const std::vector<JobRecord> jobs = store_jobs(kPrinter);
    // The waiting job and the 50 newest of 60 printed ones. The ten oldest, ids[0] to ids[9], are
    // gone, so ids[10] follows the waiting job.
    ASSERT_EQ(jobs.size(), 51u);
    EXPECT_EQ(jobs.front().id, kept);
    EXPECT_EQ(jobs[1].id, ids[10]);
    EXPECT_EQ(jobs.back().id, ids.back());
}

TEST_F(SpoolDocuments, JobsAddedAtOnceAllStayWithUniqueIds)
{
    JobRecord job;
    job.printer = kPrinter;
    std::vector<std::thread> writers;
    std::vector<std::vector<DWORD>> ids(4);
    // Each thread fills its own vector, so the ids need no lock; the outer vector already has its
    // four elements and does not move them.
    for (auto& mine : ids)
        writers.emplace_back([&job, &mine] {
            for (int i = 0; i < 25; ++i) mine.push_back(store_add_job(job));
        });
    for (std::thread& t : writers) t.join();
    std::set<DWORD> unique;
    for (const auto& mine : ids) unique.insert(mine.begin(), mine.end());
    // Four threads with 25 jobs each; an id given twice would make the set smaller than 100.
    EXPECT_EQ(unique.size(), 100u);
    EXPECT_EQ(unique.count(0), 0u);
    // Unique ids alone would not show a job lost when one thread writes the list over another's;
    // the count does.
    EXPECT_EQ(store_jobs(kPrinter).size(), 100u);
}
