// A fax document through the driver functions: the send list's escape sets the fax mode, a
// cover sheet of a registered form goes before the pages, and with one cover per destination
// each destination gets a spool job of its own with header, cover and every page.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/private_escape.h"
#include "platform/spooler/job_store.h"
#include "render/frontend/drv_exports.h"
#include "render/job/fax_send.h"
#include "render/job/job_sequence.h"
#include "render/setting_ids.h"
#include "render/tests/driver_document_fixture.h"
#include "settings_items/fax_block.h"

namespace {

using namespace render_test;

constexpr WORD kCoverSheet = 376, kCoverForm = 377, kOneCover = 379, kDestinations = 380, kCoverOnly = 381;
constexpr WORD kCoverFormPath = 1830;

// The form record of form "F1" as the device reads it.
const std::string kFormRecord = std::string("Eg\0\x02" "F1", 6) +
                                std::string("\x3f\x80\0\0\0\0\0\0\0\0\0\0\x3f\x80\0\0\0\0\0\0\0\0\0\0\0", 25);

std::vector<BYTE> send_list(WORD destinations)
{
    std::vector<BYTE> block(kFaxBlockHeaderSize + destinations * kFaxEntrySize, 0);
    dma_WriteBlockTag(block.data(), kFaxBlockTag);
    std::memcpy(&block[kFaxCountOffset], &destinations, 2);
    for (WORD i = 0; i < destinations; ++i) {
        const std::u16string number = u"031234567" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        std::memcpy(&block[kFaxBlockHeaderSize + i * kFaxEntrySize + 2], number.data(), number.size() * 2);
    }
    return block;
}

std::size_t occurrences(const std::string& bytes, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + part.size()))
        ++n;
    return n;
}

std::string file_of(DWORD job)
{
    std::ifstream in(spooler::store_spool_file(job), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FaxDocument : public DriverDocument {
protected:
    void SetUp() override
    {
        DriverDocument::SetUp();
        if (HasFatalFailure())
            return;
        pdev_->fax_active = 1;
        set(kCoverSheet, 1);
        set(kCoverForm, 1);
        set_text(kCoverFormPath, u"C:\\Forms\\F1.frm");
        set(kDestinations, 3);
    }
    // A fax of `pages` pages to three destinations, its send list given after the start.
    void fax(int pages)
    {
        ASSERT_TRUE(start_doc(u"fax")) << engine_calls();
        const std::vector<BYTE> list = send_list(3);
        ASSERT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size())), 1);
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(DrvStartPage(&surface_));
            ASSERT_TRUE(DrvSendPage(&surface_)) << engine_calls();
        }
    }
    // The spool files of the printer's jobs, the document's own first.
    std::vector<std::string> spool_files() const
    {
        std::vector<std::string> files;
        for (const spooler::JobRecord& job : spooler::store_jobs(kQueue))
            files.push_back(file_of(job.id));
        return files;
    }
    // The pages the printer decoded from every spool job, each sent by the spooler host.
    std::size_t printed_pages()
    {
        const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kQueue);
        for (const spooler::JobRecord& job : jobs)
            EXPECT_EQ(run_spooler_host(state_, kQueue, job.id), 0) << job.id;
        EXPECT_TRUE(printer_sim::wait_streams(sim_, static_cast<int>(jobs.size()), 60000));
        for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
            ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
        return printer_sim::pages_decoded(sim_);
    }
};

TEST_F(FaxDocument, TheSendListSetsTheFaxModeFromTheSettings)
{
    struct Case {
        LONG one_cover, cover_only, destinations, cover;
        DWORD per_destination, type;
    };
    for (const Case c : {Case{0, 0, 3, 1, 1, 2}, Case{1, 0, 3, 1, 0, 2}, Case{0, 1, 3, 1, 0, 2},
                         Case{0, 0, 1, 1, 0, 2}, Case{0, 0, 3, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.one_cover << c.cover_only << c.destinations << c.cover);
        set(kOneCover, c.one_cover);
        set(kCoverOnly, c.cover_only);
        set(kDestinations, c.destinations);
        set(kCoverSheet, c.cover);
        ASSERT_TRUE(start_doc(u"fax"));
        EXPECT_EQ(pdev_->job.fax.job_per_destination, 0u) << "nothing left from an earlier document";
        const std::vector<BYTE> list = send_list(3);
        ASSERT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size())), 1);
        EXPECT_EQ(pdev_->job.fax.job_per_destination, c.per_destination);
        EXPECT_EQ(pdev_->job.fax.cover_type, c.type);
        EXPECT_EQ(pdev_->job.fax.cover_only, static_cast<DWORD>(c.cover_only));
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    }
}

// The form record is the device's own and no PCL XL, so the printer decodes the jobs of a form
// without a name, whose cover is an empty page.
TEST_F(FaxDocument, OneCoverForAllDestinationsIsOneJobWithTheCoverBeforeThePages)
{
    set(kOneCover, 1);
    set_text(kCoverFormPath, u"");
    fax(2);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    ASSERT_EQ(spooler::store_jobs(kQueue).size(), 1u);
    EXPECT_EQ(printed_pages(), 3u) << "the cover and two pages";
}

TEST_F(FaxDocument, EachDestinationGetsItsOwnJobOfHeaderCoverAndAllPages)
{
    set(kOneCover, 0);
    set_text(kCoverFormPath, u"");
    fax(2);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kQueue);
    ASSERT_EQ(jobs.size(), 3u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string bytes = file_of(jobs[i].id);
        EXPECT_EQ(occurrences(bytes, "@PJL JOB"), 1u) << "its own header";
        EXPECT_EQ(occurrences(bytes, "@EOJ"), 1u) << "its own trailer";
        if (i > 0) {
            EXPECT_EQ(jobs[i].document, u"fax") << "named as the document";
        }
    }
    EXPECT_EQ(printed_pages(), 9u) << "a cover and two pages for each destination";
}

TEST_F(FaxDocument, EveryCoverSheetCarriesTheFormRecordAheadOfItsPage)
{
    for (LONG one_cover : {1, 0}) {
        SCOPED_TRACE(one_cover);
        set(kOneCover, one_cover);
        const std::size_t before = spooler::store_jobs(kQueue).size();
        fax(1);
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
        const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kQueue);
        ASSERT_EQ(jobs.size(), before + (one_cover ? 0 : 2));
        for (std::size_t i = one_cover ? 0 : before - 1; i < jobs.size(); ++i) {
            const std::string bytes = file_of(jobs[i].id);
            EXPECT_EQ(occurrences(bytes, kFormRecord), 1u) << i;
            // The record lies inside the cover's page, before the page data of the document.
            EXPECT_LT(bytes.find(kFormRecord), bytes.size() / 2) << i;
        }
        end_document();
        start_document();
    }
}

TEST_F(FaxDocument, ASendListIsRefusedWithoutItsTagOrItsEntriesAndIgnoredByAPrinter)
{
    ASSERT_TRUE(start_doc(u"fax"));
    std::vector<BYTE> list = send_list(3);
    std::vector<BYTE> narrow_tag = list;
    std::memcpy(narrow_tag.data(), "DFAX001", 8);
    EXPECT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, narrow_tag.data(), static_cast<ULONG>(narrow_tag.size())), -1);
    EXPECT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size() - 1)), -1)
        << "the last entry runs past the record";
    EXPECT_EQ(pdev_->job.fax.send_list, nullptr);
    pdev_->fax_active = 0;
    EXPECT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size())), 0);
    EXPECT_EQ(pdev_->job.fax.send_list, nullptr);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
}

// The fixed cover file is missing: the cover sheet fails and the job is aborted, with no
// trailer that would let the device take it as complete, and no further destination's job.
TEST_F(FaxDocument, ACoverSheetThatCannotBeMadeAbortsTheJob)
{
    set(kCoverForm, 0);
    for (LONG one_cover : {1, 0}) {
        SCOPED_TRACE(one_cover);
        set(kOneCover, one_cover);
        ASSERT_TRUE(start_doc(u"fax"));
        const std::vector<BYTE> list = send_list(3);
        ASSERT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size())), 1);
        ASSERT_EQ(pdev_->job.fax.cover_type, 1u);
        bool printed = true;
        for (int i = 0; i < 2; ++i)
            printed = DrvStartPage(&surface_) && DrvSendPage(&surface_) && printed;
        if (one_cover) {
            EXPECT_FALSE(printed) << "the cover goes first, at the first page";
        }
        DrvEndDoc(&surface_, 0);
        const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kQueue);
        ASSERT_EQ(jobs.size(), 1u) << "only the document's own job";
        EXPECT_EQ(occurrences(file_of(jobs[0].id), "@EOJ"), 0u);
        end_document();
        for (const spooler::JobRecord& job : spooler::store_jobs(kQueue))
            spooler::store_delete_job(kQueue, job.id);
        start_document();
    }
}

}  // namespace
