// The device channel: the write buffer and direct sends, spooler writes in pieces, the file
// modes and their failed writes, second raw spool jobs and the channel of a PDEV's document.
#include <dlfcn.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/spooler/job_store.h"
#include "platform/win32/message_box.h"
#include "platform/win32/registry.h"
#include "render/base/file_access.h"
#include "render/base/spooler_access.h"
#include "render/base/temp_register.h"
#include "render/compose/job_channel.h"
#include "render/device/device_channel.h"
#include "render/frontend/pdev_access.h"
#include "render/tests/full_disk.h"
#include "render/tests/render_core_fixture.h"

namespace {

// The sizes of the WritePrinter calls made while a test listens; each call goes on to the
// spooler.
std::vector<DWORD>* g_spooler_writes = nullptr;

}  // namespace

// This definition stands in front of the spooler library's function of the same name, so the
// driver's calls land here. The length is noted before the call is passed on, so a write the
// spooler refuses is recorded too.
extern "C" BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD length, LPDWORD written)
{
    using Write = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD);
    // RTLD_NEXT looks for the symbol after this module. A plain call by name would come back to
    // this function and recurse without end.
    static const auto spooler = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "WritePrinter"));
    if (g_spooler_writes)
        g_spooler_writes->push_back(length);
    return spooler(printer, bytes, length, written);
}

namespace {

using render_test::DriverDirectory;
using render_test::FullDisk;

constexpr char16_t kPrinter[] = u"Channel Printer";

// Test bytes that depend on position and seed. The i / 253 term breaks the repeat every 256 bytes:
// with seed 0, byte 0 is 0 and byte 256 is 1, so a lost, doubled or swapped piece shows up in a
// comparison.
std::string pattern(std::size_t n, int seed)
{
    std::string bytes(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 31 + seed + i / 253);
    return bytes;
}

// A file that cannot be opened reads as an empty string, so this cannot tell a missing file from
// an empty one.
std::string file_content(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A printer with a started document and a channel open on it.
class Channel : public DriverDirectory {
protected:
    // The order is fixed by what each step needs: the queue must exist before it can be opened,
    // the document must be started on the handle, and the channel borrows that handle. Boxes left
    // from earlier are dropped and recording starts last, so a test sees only what its own body
    // causes.
    void SetUp() override
    {
        DriverDirectory::SetUp();
        texts_ = render_test::load_resource_texts();
        ASSERT_NE(texts_, nullptr);
        spooler::PrinterRecord queue;
        queue.name = kPrinter;
        queue.port = u"FILE:";
        queue.driver = u"QX-M470 Colour Laser";
        spooler::store_put_printer(queue);
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr));
        job_ = start_document(printer_, u"channel test");
        ASSERT_NE(job_, 0u);
        channel_ = chan_Create(texts_);
        ASSERT_NE(channel_, nullptr);
        ASSERT_EQ(chan_OpenSpooler(channel_, printer_), 0);
        win32::message_box_take();
        g_spooler_writes = &writes_;
    }
    void TearDown() override
    {
        // Recording stops first, because writes_ is a member of this fixture and a later
        // WritePrinter call must not reach it once the fixture is gone.
        g_spooler_writes = nullptr;
        // Clears answers a test left unused, so that they do not reach the next test.
        win32::message_box_script({});
        // The channel goes before the printer handle and the text module it was given.
        if (channel_)
            chan_Destroy(channel_);
        if (printer_)
            ClosePrinter(printer_);
        if (texts_)
            FreeLibrary(texts_);
        DriverDirectory::TearDown();
    }
    // Returns the job's id, or 0 when the spooler starts no document.
    static DWORD start_document(HANDLE printer, const char16_t* name)
    {
        DOC_INFO_1W info{const_cast<LPWSTR>(name), nullptr, const_cast<LPWSTR>(u"RAW")};
        return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    }
    std::string spooled(DWORD job) const { return file_content(spooler::store_spool_file(job)); }
    static std::string native(const char16_t* path) { return win32::native_path(path); }
    static void make_file(const char16_t* path, const std::string& content)
    {
        std::ofstream(native(path), std::ios::binary) << content;
    }

    HMODULE texts_ = nullptr;
    HANDLE printer_ = nullptr;
    // The id under which spooled() finds the document's spool file.
    DWORD job_ = 0;
    DeviceChannel* channel_ = nullptr;
    // Filled by the WritePrinter above, one length for each call.
    std::vector<DWORD> writes_;
};

TEST_F(Channel, SmallWritesGatherInTheBufferAndAWriteThatDoesNotFitGoesOutDirectly)
{
    // The buffer holds 2048 bytes. In the third case 100 + 2000 is 2100, so the 100 go out first
    // and the 2000 follow directly, although they would fit the emptied buffer; 1000 + 1048 fill
    // it exactly and stay.
    struct Case {
        const char* what;
        std::vector<DWORD> writes;
        std::vector<DWORD> sent;  // WritePrinter calls before the last flush
        DWORD buffered;
    } cases[] = {
        {"2048 bytes stay buffered", {2048}, {}, 2048},
        {"2049 bytes go out at once", {2049}, {2049}, 0},
        {"a buffer that would overflow is sent first", {100, 2000}, {100, 2000}, 0},
        {"writes that fit together stay together", {1000, 1048}, {}, 2048},
        {"a full buffer and one more byte", {2048, 1}, {2048, 1}, 0},
    };
    std::string expected;
    int seed = 0;
    for (const Case& c : cases) {
        // The flush that ends a case also calls WritePrinter when bytes were waiting, so the list
        // is emptied before the next one.
        writes_.clear();
        for (DWORD n : c.writes) {
            const std::string bytes = pattern(n, ++seed);
            expected += bytes;
            // A successful write answers the number of bytes taken, whether they were buffered or
            // sent.
            EXPECT_EQ(chan_Write(channel_, n, bytes.data()), static_cast<int>(n)) << c.what;
        }
        EXPECT_EQ(writes_, c.sent) << c.what;
        EXPECT_EQ(channel_->buffered, c.buffered) << c.what;
        EXPECT_EQ(chan_Flush(channel_), 0);
        EXPECT_EQ(channel_->buffered, 0u);
    }
    // No bytes from a null pointer is a valid write of nothing; a length without bytes is an
    // error. Neither may add to the spool file compared below.
    EXPECT_EQ(chan_Write(channel_, 0, nullptr), 0);
    EXPECT_EQ(chan_Write(channel_, 5, nullptr), -1);
    EXPECT_EQ(spooled(job_), expected) << "every byte reached the job once, in order";
}

TEST_F(Channel, SpoolerWritesAreCutIntoPiecesOfAMillionBytes)
{
    // The lengths sit around the limit: exactly 1000000 must not be followed by an empty piece,
    // and one byte more must make a second piece of 1.
    struct Case {
        DWORD length;
        std::vector<DWORD> pieces;
    } cases[] = {
        {2500000, {1000000, 1000000, 500000}},
        {1000000, {1000000}},
        {1000001, {1000000, 1}},
        {17, {17}},
    };
    std::string expected;
    for (const Case& c : cases) {
        writes_.clear();
        const std::string bytes = pattern(c.length, static_cast<int>(c.length));
        expected += bytes;
        DWORD written = 0;
        // spl_Write is called directly on the printer handle, so the channel's buffer plays no
        // part and each recorded length is a piece.
        EXPECT_TRUE(spl_Write(printer_, reinterpret_cast<const BYTE*>(bytes.data()), c.length, &written));
        EXPECT_EQ(written, c.length);
        EXPECT_EQ(writes_, c.pieces) << c.length;
    }
    EXPECT_EQ(spooled(job_), expected);
    // Starts at 9 so that the check shows the failed call itself sets the count to zero.
    DWORD written = 9;
    EXPECT_FALSE(spl_Write(nullptr, reinterpret_cast<const BYTE*>("x"), 1, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(spl_Write(printer_, nullptr, 1, &written));

    // A piece the spooler refuses ends the write with nothing counted.
    ASSERT_TRUE(EndDocPrinter(printer_));
    // Long enough for two pieces. The document has ended, so the spooler takes none of it.
    const std::string bytes = pattern(1500000, 3);
    EXPECT_FALSE(spl_Write(printer_, reinterpret_cast<const BYTE*>(bytes.data()), 1500000, &written));
    EXPECT_EQ(written, 0u);
}

TEST_F(Channel, ModesSendToTheSpoolerTheFileOrBoth)
{
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Forms", nullptr));
    make_file(u"c:\\Forms\\old.dat", "old:");
    DWORD size = 0;
    EXPECT_EQ(chan_StartFileCopy(channel_, u"c:\\Forms\\copy.dat"), 0);
    EXPECT_EQ(channel_->mode, CHAN_SPOOLER_AND_FILE);
    // The first copy has already moved the channel to both targets, so a second start is refused
    // and copy.dat stays the target.
    EXPECT_EQ(chan_StartFileCopy(channel_, u"c:\\Forms\\other.dat"), -1) << "only from mode 1";
    EXPECT_EQ(chan_Write(channel_, 5, "both;"), 5);
    // The five bytes are still in the buffer here. They must be sent before the mode changes back,
    // or copy.dat would end up without them.
    EXPECT_EQ(chan_EndFileCopy(channel_), 0);
    EXPECT_EQ(channel_->mode, CHAN_SPOOLER);
    EXPECT_EQ(chan_Write(channel_, 8, "spooler;"), 8);
    // Switching to the file has the same need: "spooler;" is still buffered and belongs to the
    // job, not to old.dat.
    EXPECT_EQ(chan_OpenFile(channel_, u"c:\\Forms\\old.dat", &size, 0), 0);
    EXPECT_EQ(size, 4u) << "the file is opened at its end";
    EXPECT_EQ(channel_->mode, CHAN_FILE);
    EXPECT_EQ(chan_Write(channel_, 5, "file;"), 5);
    EXPECT_EQ(chan_CloseFile(channel_, &size), 0);
    // The four bytes found on opening plus the five written.
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(channel_->mode, CHAN_SPOOLER);
    EXPECT_EQ(chan_SetMode(channel_, 5), -1);
    EXPECT_EQ(chan_Close(channel_), 0);
    EXPECT_FALSE(chan_IsOpen(channel_));
    EXPECT_EQ(channel_->mode, CHAN_CLOSED);
    EXPECT_EQ(chan_Write(channel_, 1, "x"), -1) << "a closed channel takes nothing";
    EXPECT_EQ(chan_Flush(channel_), -1);

    // The three contents together show that each buffered text went to the targets in force when
    // it was written, not to those of the next mode.
    EXPECT_EQ(spooled(job_), "both;spooler;");
    EXPECT_EQ(file_content(native(u"c:\\Forms\\copy.dat")), "both;");
    EXPECT_EQ(file_content(native(u"c:\\Forms\\old.dat")), "old:file;");
}

// A file write that fails part-way asks the user; OK writes only the bytes still missing, and
// only to the file: the spooler has had them once already.
TEST_F(Channel, AFailedFileWriteRetriesOnlyTheRestAndOnlyToTheFile)
{
    struct Case {
        const char* what;
        DWORD length;   // above 2048 the write goes out directly, else through the flush
        int answer;
        bool written;
    } cases[] = {
        {"a direct write, OK", 10000, IDOK, true},
        {"a flushed buffer, OK", 2000, IDOK, true},
        {"a direct write, Cancel", 10000, IDCANCEL, false},
    };
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Forms", nullptr));
    for (const Case& c : cases) {
        // The file is nearly at the limit; the spool file far below it.
        const std::string prefill(64536 + (c.length > 2048 ? 0 : 300), 'p');
        // The limit of 65536 leaves 1000 bytes for the direct write of 10000, so 9000 are missing.
        // For the flushed buffer the prefill is 64836 and 700 of the 2000 bytes fit. The spool
        // file grows to no more than 22000 bytes over the three cases.
        make_file(u"c:\\Forms\\form.dat", prefill);
        DWORD size = 0;
        ASSERT_EQ(chan_OpenFile(channel_, u"c:\\Forms\\form.dat", &size, 0), 0);
        // Opening a file leaves the channel sending to the file alone, so both targets are chosen
        // afterwards.
        ASSERT_EQ(chan_SetMode(channel_, CHAN_SPOOLER_AND_FILE), 0);
        // The job goes on through all the cases, so each one compares against what was spooled
        // before it.
        const std::string before = spooled(job_);
        const std::string bytes = pattern(c.length, static_cast<int>(c.length));
        win32::message_box_script({c.answer});
        int result;
        {
            // The braces confine the limit to the write and the flush; closing and reading the
            // file come after it.
            FullDisk disk(65536);
            result = chan_Write(channel_, c.length, bytes.data());
            // A write of 2000 bytes only fills the buffer, so the failing file write happens in
            // the flush. An error from the write itself is kept.
            if (c.length <= 2048)
                result = result < 0 ? result : chan_Flush(channel_);
        }
        EXPECT_EQ(result < 0, !c.written) << c.what;
        const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
        // Exactly one box also means that the retry after OK did not have to ask again.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, u"Printing");
        EXPECT_EQ(boxes[0].text, u"") << "no text until the form file names one";
        EXPECT_EQ(boxes[0].style, MB_SETFOREGROUND | MB_ICONINFORMATION | MB_OKCANCEL);
        EXPECT_EQ(spooled(job_), before + bytes) << c.what << ": the spooler got the bytes once";
        ASSERT_EQ(chan_CloseFile(channel_, &size), 0);
        const std::string file = file_content(native(u"c:\\Forms\\form.dat"));
        if (c.written)
            EXPECT_EQ(file == prefill + bytes, true) << c.what << ": " << file.size() << " bytes";
        else
            EXPECT_LT(file.size(), prefill.size() + bytes.size()) << c.what;
    }
}

TEST_F(Channel, ASecondRawJobGoesToTheSamePrinterByName)
{
    const std::u16string long_name(300, u'n');
    ASSERT_EQ(chan_OpenSpoolJob(channel_, printer_, long_name.c_str()), 0);
    // The second job needs a handle of its own; sharing printer_ would mix its bytes into the
    // document's job.
    HANDLE second = channel_->spooler;
    EXPECT_NE(second, printer_);
    EXPECT_EQ(chan_Write(channel_, 6, "second"), 6);
    // The six bytes are still buffered, so ending the job has to send them first. The handle is
    // then given up and the channel is left closed, not returned to the document.
    EXPECT_EQ(chan_EndSpoolJob(channel_), 0);
    EXPECT_EQ(channel_->spooler, nullptr);
    EXPECT_EQ(channel_->mode, CHAN_CLOSED);
    const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kPrinter);
    // The first job is the document that SetUp started, the second is the raw job.
    ASSERT_EQ(jobs.size(), 2u);
    const spooler::JobRecord& raw = jobs[1];
    EXPECT_EQ(raw.document, std::u16string(256, u'n')) << "the name is cut to 256 characters";
    EXPECT_EQ(raw.datatype, u"RAW");
    EXPECT_EQ(raw.status & JOB_STATUS_SPOOLING, 0u) << "the job was ended";
    EXPECT_EQ(spooled(raw.id), "second");

    // A printer whose name cannot be read gives no job, never the document's own handle.
    ASSERT_TRUE(spooler::store_delete_printer(kPrinter));
    EXPECT_EQ(spl_OpenRawJob(printer_, u"lost"), nullptr);
    EXPECT_EQ(spl_OpenRawJob(nullptr, u"lost"), nullptr);
    EXPECT_EQ(chan_OpenSpoolJob(channel_, printer_, u"lost"), -1);
}

TEST_F(Channel, OpeningRunsTheStaleFileCleanup)
{
    // The directory may exist already, which is as good as creating it.
    ASSERT_TRUE(CreateDirectoryW(u"c:\\Temp", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    make_file(u"c:\\Temp\\TQP5.tmp", "left");
    ASSERT_EQ(tmpf_Register(u"c:\\Temp\\TQP5.tmp"), 0);
    // The channel is already open from SetUp. Opening it again is accepted and removes the
    // registered file.
    ASSERT_EQ(chan_OpenSpooler(channel_, printer_), 0);
    struct stat st {};
    EXPECT_NE(stat(native(u"c:\\Temp\\TQP5.tmp").c_str(), &st), 0);
    EXPECT_EQ(chan_OpenSpooler(channel_, nullptr), -1);
}

// The channel of a PDEV's document.
class DocumentChannel : public Channel {
protected:
    void SetUp() override
    {
        Channel::SetUp();
        // The base fixture's channel is replaced by one that the PDEV owns, on the same printer
        // and the same started document. channel_ is set to null so that the base TearDown does
        // not destroy it twice.
        chan_Destroy(channel_);
        channel_ = nullptr;
        pdev_ = pdev_Create();
        ASSERT_NE(pdev_, nullptr);
        pdev_->printer = printer_;
        pdev_->job.plan.printer = printer_;
        ASSERT_EQ(job_CreateChannel(pdev_), 0);
        ASSERT_EQ(job_OpenChannel(pdev_), 0);
    }
    void TearDown() override
    {
        if (pdev_) {
            // The channel goes before the PDEV that holds it, and both before the base closes the
            // printer. A test may have destroyed the channel already, so this call has to accept a
            // PDEV without one.
            job_DestroyChannel(pdev_);
            pdev_Free(pdev_);
        }
        Channel::TearDown();
    }
    PDEV* pdev_ = nullptr;
};

TEST_F(DocumentChannel, WritesWaitForTheJobToStart)
{
    EXPECT_EQ(pdev_->job.state.page_attributes.slots[0], 0xFFFFFFu) << "the page attributes are reset";
    // Without JOB_STARTED the bytes are refused and not kept: the spool file below holds "data"
    // once. Success is 0 here, not a byte count as with chan_Write.
    EXPECT_EQ(job_WriteChannel(pdev_, 4, "data"), -1);
    pdev_->job.state.flags |= JOB_STARTED;
    EXPECT_EQ(job_WriteChannel(pdev_, 4, "data"), 0);
    // Closing sends the four bytes that are still in the buffer.
    EXPECT_EQ(job_CloseChannel(pdev_, 1), 0);
    EXPECT_FALSE(chan_IsOpen(pdev_->channel));
    EXPECT_EQ(spooled(job_), "data");
    EXPECT_EQ(job_DestroyChannel(pdev_), 0);
    EXPECT_EQ(pdev_->channel, nullptr);
}

// A further destination's job still open at the end is ended when the document succeeded and
// deleted when it failed; the document's own job is GDI's either way.
TEST_F(DocumentChannel, AFailedEndDeletesTheOpenSecondJobAndASuccessfulOneEndsIt)
{
    for (const int success : {1, 0}) {
        // Closing at the end of each pass leaves the channel closed, so every pass opens it again
        // before it starts a second job.
        ASSERT_EQ(job_OpenChannel(pdev_), 0);
        ASSERT_EQ(job_OpenSpoolJob(pdev_, success ? u"good" : u"bad"), 0);
        // Written through the channel itself, since JOB_STARTED is not set in this test and
        // job_WriteChannel would refuse.
        ASSERT_EQ(chan_Write(pdev_->channel, 5, "half."), 5);
        EXPECT_EQ(job_CloseChannel(pdev_, success), 0);
        EXPECT_FALSE(chan_IsOpen(pdev_->channel));
    }
    const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kPrinter);
    // Three jobs were started in all; the one named "bad" is gone.
    ASSERT_EQ(jobs.size(), 2u) << "the document and the good destination";
    EXPECT_EQ(jobs[1].document, u"good");
    EXPECT_EQ(spooled(jobs[1].id), "half.");

    ASSERT_EQ(job_OpenChannel(pdev_), 0);
    ASSERT_EQ(job_OpenSpoolJob(pdev_, u"next"), 0);
    EXPECT_EQ(job_CloseSpoolJob(pdev_), 0) << "a second job is ended";
    ASSERT_EQ(job_OpenChannel(pdev_), 0);
    EXPECT_EQ(job_CloseSpoolJob(pdev_), 0) << "the document's own is closed";
    // Both jobs are closed by now, so there is nothing left to close and the call fails.
    EXPECT_EQ(job_CloseSpoolJob(pdev_), -1);
}

}  // namespace
