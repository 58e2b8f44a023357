// A fax document through the driver functions on a PDEV of the fax model: the send list's escape
// sets the fax mode, the cover sheet of a destination (its form record or the fixed cover file,
// and its laid-out texts) goes before the pages on the cover's paper, a cover sent alone drops
// the document, and with one cover per destination each destination gets a spool job of its
// own with header, cover and every page. The printer decodes the spool jobs, cover texts
// included.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver_core/base/private_escape.h"
#include "driver_core/docmon/docmon.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/spooler/job_store.h"
#include "platform/win32/file_io.h"
#include "platform/win32/registry.h"
#include "render/compose/fax_send.h"
#include "render/compose/job_sequence.h"
#include "render/compose/page_marks.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/paper_frames.h"
#include "render/setting_ids.h"
#include "render/tests/driver_document_fixture.h"
#include "render/tests/model_variant.h"
#include "settings_items/fax_block.h"

namespace {

using namespace render_test;

constexpr WORD kPropertyFile = 374, kOneTimeFile = 375, kCoverSheet = 376, kCoverForm = 377,
               kOneCover = 379, kDestinations = 380, kCoverOnly = 381;
constexpr WORD kShortText = 1805, kCommonRecipient = 1806, kTitle = 1807, kDialPrefix = 1809, kSenderName = 1820;
constexpr WORD kCoverFormPath = 1830, kPrefixKind1 = 5143;
constexpr LONG kLayoutPoster = 1, kLayoutBooklet = 2, kPoster2x2 = 514;
constexpr short kPaperLetter = 1;
constexpr int kDpi = 600;
// The fax model's cover font is the base's Helvetica, model font 2.
constexpr int kCoverFontCode = 2 | 4;

// The form record of form "F1" as the device reads it.
const std::string kFormRecord = std::string("Eg\0\x02" "F1", 6) +
                                std::string("\x3f\x80\0\0\0\0\0\0\0\0\0\0\x3f\x80\0\0\0\0\0\0\0\0\0\0\0", 25);
const std::string kTextPreamble = std::string("ARAK\x02" "AL\x01\0\0\0\x0d" "AM\x02\x04\0\0\0", 19);

void put_text(BYTE* at, const std::u16string& text)
{
    std::memcpy(at, text.data(), text.size() * 2);
}

std::u16string number_of(WORD i)
{
    return u"031234567" + std::u16string(1, static_cast<char16_t>(u'0' + i));
}

// The width of a character of the cover font in thousandths of an em, from the base model's
// source.
int cover_font_width(char c)
{
    const json base = read_model_source("dvc_base.json");
    for (const json& font : base["records"]["11"])
        if (font["id"] == 2) {
            const json& data = font["font_data"];
            return data["widths"][static_cast<unsigned char>(c) - data["first"].get<int>()].get<int>();
        }
    return -1;
}

std::u16string bin_file(const char* name)
{
    return win32::windows_path(std::string(RENDER_BIN_DIR) + "/" + name);
}

std::string ansi(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Destinations 0 to n - 1: "Office i" of "Accounts" at 031234567i, its dial prefix the first.
std::vector<BYTE> send_list(WORD destinations)
{
    std::vector<BYTE> block(kFaxBlockHeaderSize + destinations * kFaxEntrySize, 0);
    dma_WriteBlockTag(block.data(), kFaxBlockTag);
    std::memcpy(&block[kFaxCountOffset], &destinations, 2);
    put_text(&block[kFaxHeaderText1Offset], u"Quarterly report");
    put_text(&block[kFaxHeaderText2Offset], u"The figures\r\nas promised");
    for (WORD i = 0; i < destinations; ++i) {
        BYTE* entry = &block[kFaxBlockHeaderSize + i * kFaxEntrySize];
        put_text(entry + 2, number_of(i));
        const SHORT prefix_kind = 1;
        std::memcpy(entry + 260, &prefix_kind, 2);
        put_text(entry + 262, u"Office " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        put_text(entry + 344, u"Accounts");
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

const printer_sim::DeviceText* text_of(const printer_sim::DecodedPage& page, const std::string& text)
{
    for (const printer_sim::DeviceText& t : page.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

std::vector<std::string> texts_of(const printer_sim::DecodedPage& page)
{
    std::vector<std::string> out;
    for (const printer_sim::DeviceText& t : page.texts)
        out.push_back(t.text);
    return out;
}

bool has_text(const printer_sim::DecodedPage& page, const std::string& text)
{
    return text_of(page, text) != nullptr;
}

class FaxDocument : public DriverDocument {
protected:
    void SetUp() override
    {
        DriverDocument::SetUp();
        if (HasFatalFailure())
            return;
        use_fax_model();
        if (HasFatalFailure())
            return;
        set(kCoverSheet, 1);
        set(kCoverForm, 1);
        set_text(kCoverFormPath, u"C:\\Forms\\F1.frm");
        set(kDestinations, 3);
    }
    void TearDown() override
    {
        spooler::documents_fail_writes(0);
        if (pdev_ && (pdev_->job.state.flags & JOB_DOCUMENT_OPEN))
            DrvEndDoc(&surface_, ED_ABORTDOC);
        DriverDocument::TearDown();
    }
    // A change of the fax model for a fixture of its own.
    virtual void change_model(json&) {}
    // The queue's driver becomes one of our printer made a fax model, with the module's texts
    // and the fixed cover file in the driver directory; the printer keeps every page it decodes,
    // without pixels.
    void use_fax_model()
    {
        const std::string model = write_fax_model_variant(driver_, [this](json& m) { change_model(m); });
        gdi_testing::install_driver(u"QUARN QX-M470", bin_file("dorvkzim.so"), win32::windows_path(model), u"");
        const DWORD earlier = job_;
        move_to_printer(kQueue);
        // The empty job of the document started on our printer's own model goes.
        ASSERT_TRUE(spooler::store_delete_job(kQueue, earlier));
        BuildDefaultDevmode(pdev_->model, pdev_->settings_image, nullptr, kQueue);
        ASSERT_TRUE(LoadSettingsBlock(printer_, pdev_->settings_block, pdev_->model));
        pdev_->fax_active = ddd_GetModelClass(pdev_->model_primary) == 2 ? 1 : 0;
        ASSERT_EQ(pdev_->fax_active, 1u);
        set(FUNC_COLOR_MODE, 2);
        ASSERT_EQ(esc_InitPageMarkState(pdev_), 0);
        resolve_frames();
        for (const char* file : {"dorvkzir.xrs", "DVC52FAX.CVR"})
            ASSERT_EQ(symlink((std::string(RENDER_BIN_DIR) + "/" + file).c_str(), (driver_ + "/" + file).c_str()), 0);
        restart_printer();
    }
    // A new simulated printer that keeps every page it decodes, without pixels.
    void restart_printer()
    {
        printer_sim::stop(sim_);
        printer_sim::Options options;
        options.manufacturer = "QUARN";
        options.model = "QX-M470";
        options.kept_pages = printer_sim::kKeepAll;
        options.keep_pixels = false;
        sim_ = printer_sim::start(options);
        ASSERT_NE(sim_, nullptr);
        printer_sim::store_ports(sim_, state_ + "/job.prn");
    }
    // The document's paper becomes Letter.
    void letter_document()
    {
        set(FUNC_DM_PAPER_SIZE, kPaperLetter);
        set_text(FUNC_DM_FORM_NAME, u"Letter");
        resolve_frames();
    }
    void send_the_list(WORD destinations = 3)
    {
        const std::vector<BYTE> list = send_list(destinations);
        ASSERT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size())), 1);
    }
    // A fax of `pages` pages to three destinations, its send list given after the start; each
    // page has a mark unless `blank`.
    void fax(int pages, bool blank = true)
    {
        ASSERT_TRUE(start_doc(u"fax")) << engine_calls();
        send_the_list();
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(DrvStartPage(&surface_));
            if (!blank) {
                ASSERT_EQ(job_BeginMark(pdev_), 0) << engine_calls();
            }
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
    // The pages the printer decoded from each spool job, each job sent by the spooler host.
    std::vector<std::vector<printer_sim::DecodedPage>> printed_jobs()
    {
        std::vector<std::vector<printer_sim::DecodedPage>> out;
        const std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kQueue);
        std::size_t seen = printer_sim::pages(sim_).size();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(run_spooler_host(state_, kQueue, jobs[i].id), 0) << jobs[i].id;
            EXPECT_TRUE(printer_sim::wait_streams(sim_, static_cast<int>(i + 1), 60000));
            const std::vector<printer_sim::DecodedPage> all = printer_sim::pages(sim_);
            out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
            seen = all.size();
        }
        for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
            ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
        return out;
    }
    std::size_t printed_pages()
    {
        std::size_t n = 0;
        for (const auto& job : printed_jobs())
            n += job.size();
        return n;
    }
    void clear_jobs()
    {
        for (const spooler::JobRecord& job : spooler::store_jobs(kQueue))
            spooler::store_delete_job(kQueue, job.id);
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
        send_the_list();
        EXPECT_EQ(pdev_->job.fax.job_per_destination, c.per_destination);
        EXPECT_EQ(pdev_->job.fax.cover_type, c.type);
        EXPECT_EQ(pdev_->job.fax.cover_only, static_cast<DWORD>(c.cover_only));
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    }
}

// One cover for all destinations names them by the common text: no organisation, title or
// number lines; the form record names the registered form on the cover's own paper (A4,
// paper code 9) whatever paper the document has.
TEST_F(FaxDocument, OneCoverForAllDestinationsIsOneJobWithTheCoverBeforeThePages)
{
    set(kOneCover, 1);
    letter_document();
    set_text(kCommonRecipient, u"All branches");
    set(kTitle, 1);
    fax(2);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    ASSERT_EQ(spooler::store_jobs(kQueue).size(), 1u);
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 3u) << "the cover and two pages";
    const printer_sim::DecodedPage& cover = jobs[0][0];
    EXPECT_EQ(cover.media_name, "A4");
    EXPECT_EQ(jobs[0][1].media_name, "Letter");
    EXPECT_EQ(cover.forms, std::vector<std::string>{"F1"});
    EXPECT_TRUE(has_text(cover, "All branches")) << testing::PrintToString(texts_of(cover));
    EXPECT_TRUE(has_text(cover, "To:"));
    for (const char* absent : {"Office 0", "Accounts", "Mr./Ms.", "0312345670"})
        EXPECT_FALSE(has_text(cover, absent)) << absent;
    const std::vector<std::string> texts = texts_of(cover);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Fax:"), 1) << "the sender's number label alone";
    EXPECT_TRUE(jobs[0][1].texts.empty() && jobs[0][1].forms.empty()) << "the records lay over the cover alone";
}

TEST_F(FaxDocument, EachDestinationGetsItsOwnJobOfHeaderCoverAndAllPages)
{
    set(kOneCover, 0);
    set_text(kCoverFormPath, u"");
    fax(2);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const std::vector<spooler::JobRecord> records = spooler::store_jobs(kQueue);
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string bytes = file_of(records[i].id);
        EXPECT_EQ(occurrences(bytes, "@PJL JOB"), 1u) << "its own header";
        EXPECT_EQ(occurrences(bytes, "@EOJ"), 1u) << "its own trailer";
        EXPECT_EQ(occurrences(bytes, kTextPreamble), 1u) << "one cover";
        if (i > 0) {
            EXPECT_EQ(records[i].document, u"fax") << "named as the document";
        }
    }
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 3u);
    for (WORD i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(jobs[i].size(), 3u) << "a cover and two pages";
        const printer_sim::DecodedPage& cover = jobs[i][0];
        EXPECT_TRUE(has_text(cover, "Office " + std::to_string(i))) << testing::PrintToString(texts_of(cover));
        EXPECT_TRUE(has_text(cover, ansi(number_of(i))));
        for (WORD other = 0; other < 3; ++other)
            if (other != i) {
                EXPECT_FALSE(has_text(cover, ansi(number_of(other)))) << other;
            }
    }
}

// The cover's texts as the printer decodes them: each at its place of the layout in the
// document's resolution, in the cover font at its size, the font and size sent once while
// they stay, the destination's number after its dial prefix, the message by its lines.
TEST_F(FaxDocument, TheCoverTextsReachThePrinterAtTheirPlacesInTheCoverFont)
{
    set(kOneCover, 0);
    set(kDialPrefix, 1);
    set_text(kPrefixKind1, u"9-");
    set_text(kSenderName, u"Pat Sender");
    set_text(kShortText, u"3");
    fax(1);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const std::string first = file_of(spooler::store_jobs(kQueue)[0].id);
    const std::size_t preamble = first.find(kTextPreamble);
    ASSERT_NE(preamble, std::string::npos);
    EXPECT_EQ(first.compare(preamble + 19, 4, std::string("DA\0\x06", 4)), 0) << "the cover font's code";
    const auto jobs = printed_jobs();
    ASSERT_FALSE(jobs.empty());
    ASSERT_FALSE(jobs[0].empty());
    const printer_sim::DecodedPage& cover = jobs[0][0];
    struct Want {
        const char* text;
        double x, y;  // tenths of a millimetre
        int size;     // tenths of a point
    };
    const Want wanted[] = {
        {"To:", 350, 680, 110},         {"Office 0", 680, 669, 145},     {"Accounts", 680, 762, 90},
        {"Fax:", 350, 870, 90},         {"9-0312345670", 680, 864, 120}, {"From:", 350, 1021, 110},
        {"Pat Sender", 680, 1010, 145}, {"Subject:", 350, 1650, 100},    {"Quarterly report", 680, 1640, 130},
        {"The figures", 680, 1744, 110}, {"as promised", 680, 1793, 110},
        // Right-aligned: 10 pt, half an em a byte, the short text ends at 139.7 mm.
        {"3", 1397 - 17, 518, 100},
    };
    for (const Want& w : wanted) {
        SCOPED_TRACE(w.text);
        const printer_sim::DeviceText* t = text_of(cover, w.text);
        ASSERT_NE(t, nullptr) << testing::PrintToString(texts_of(cover));
        EXPECT_NEAR(t->x, w.x * kDpi / 254, 0.01);
        EXPECT_NEAR(t->y, w.y * kDpi / 254, 0.01);
        EXPECT_NEAR(t->em, kDpi * w.size / 720.0, 0.01);
        EXPECT_EQ(t->font, kCoverFontCode);
        ASSERT_EQ(t->advances.size(), std::strlen(w.text));
        for (std::size_t i = 0; i < t->advances.size(); ++i)
            EXPECT_NEAR(t->advances[i], cover_font_width(w.text[i]) * w.size / 1000.0 * kDpi / 72 / 10, 0.001) << i;
    }
    EXPECT_EQ(cover.forms, std::vector<std::string>{"F1"});
}

// The fixed cover file (cover type 1) goes into the cover's page unchanged: the fax model's
// file holds a title in the device's text records, which the printer shows over the cover.
TEST_F(FaxDocument, TheFixedCoverFileGoesIntoTheCoverUnchanged)
{
    set(kCoverForm, 0);
    set(kOneCover, 1);
    fax(1);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const std::string cover_file = file_bytes(std::string(RENDER_BIN_DIR) + "/DVC52FAX.CVR");
    ASSERT_FALSE(cover_file.empty());
    const std::string bytes = file_of(spooler::store_jobs(kQueue)[0].id);
    EXPECT_EQ(occurrences(bytes, cover_file), 1u);
    const std::size_t file_at = bytes.find(cover_file);
    ASSERT_NE(file_at, std::string::npos);
    EXPECT_NE(bytes.find(kTextPreamble + "DA", file_at + cover_file.size()), std::string::npos)
        << "the file, then the texts";
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 2u);
    EXPECT_TRUE(has_text(jobs[0][0], "FACSIMILE")) << testing::PrintToString(texts_of(jobs[0][0]));
    EXPECT_TRUE(jobs[0][0].forms.empty());
}

// Two documents may make their covers at once: the cover file another one is reading goes
// into this cover all the same.
TEST_F(FaxDocument, ACoverFileAnotherDocumentIsReadingStillGoesIntoTheCover)
{
    set(kCoverForm, 0);
    set(kOneCover, 1);
    const std::u16string path = win32::windows_path(driver_ + "/DVC52FAX.CVR");
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    fax(1);
    EXPECT_TRUE(DrvEndDoc(&surface_, 0));
    CloseHandle(other);
    end_document();
    const std::string cover_file = file_bytes(std::string(RENDER_BIN_DIR) + "/DVC52FAX.CVR");
    ASSERT_FALSE(cover_file.empty());
    EXPECT_EQ(occurrences(file_of(spooler::store_jobs(kQueue)[0].id), cover_file), 1u);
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

// Cover-only: the engine job holds the cover alone, counted as the one page sent; the
// document's five pages, marks and all, are dropped. A cover sent alone without a cover
// sheet sends nothing at all.
TEST_F(FaxDocument, ACoverSentAloneDropsEveryPageOfTheDocument)
{
    set(kCoverOnly, 1);
    set(kOneCover, 0);
    fax(5, false);
    EXPECT_EQ(pdev_->job.state.pages_sent, 1u) << "the cover counts as the page sent";
    EXPECT_EQ(pdev_->job.fax.job_per_destination, 0u);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 1u) << "the cover alone";
    EXPECT_EQ(jobs[0][0].media_name, "A4");
    EXPECT_EQ(jobs[0][0].forms, std::vector<std::string>{"F1"});

    clear_jobs();
    start_document();
    set(kCoverSheet, 0);
    fax(2, false);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    ASSERT_EQ(spooler::store_jobs(kQueue).size(), 1u);
    EXPECT_EQ(file_of(spooler::store_jobs(kQueue)[0].id), "") << "no header, no page, no trailer";
}

// The cover of a job per destination is on the paper the document had at its job start, kept
// for every destination; a cover of the fixed file in one job is on the document's paper.
TEST_F(FaxDocument, TheCoverPaperIsTheModelsForAFormAndTheDocumentsOtherwise)
{
    letter_document();
    set(kCoverForm, 0);
    set(kOneCover, 0);
    fax(1);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 3u);
    for (const auto& job : jobs) {
        ASSERT_EQ(job.size(), 2u);
        EXPECT_EQ(job[0].media_name, "Letter") << "the kept paper";
        EXPECT_TRUE(has_text(job[0], "FACSIMILE"));
    }
}

// The fax model with manual duplex: a duplex document goes in two passes, the second sides
// first.
class FaxManualDuplex : public FaxDocument {
protected:
    void change_model(json& model) override
    {
        // Model flag 55: word 1, bit 23.
        model["info"]["39"][0] = model["info"]["39"][0].get<long long>() | (1 << 23);
    }
};

// Manual duplex starts the job at the document's end; the cover goes first, before the two
// passes, in the one job or in each destination's; the header's side-2 start counts the
// document's sheets alone.
TEST_F(FaxManualDuplex, AManualDuplexFaxSendsItsCoverBeforeThePasses)
{
    for (const LONG one_cover : {1, 0}) {
        SCOPED_TRACE(one_cover ? "one job" : "a job per destination");
        set(kOneCover, one_cover);
        set(FUNC_DM_DUPLEX, 2);
        ASSERT_TRUE(start_doc(u"fax"));
        send_the_list();
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(DrvStartPage(&surface_));
            ASSERT_EQ(job_BeginMark(pdev_), 0) << engine_calls();
            ASSERT_TRUE(DrvSendPage(&surface_)) << engine_calls();
        }
        ASSERT_TRUE(pdev_->job.plan.manual_duplex);
        EXPECT_EQ(engine_calls().find("HB_StartJob"), std::string::npos) << "nothing before the end";
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
        end_document();
        const std::size_t destinations = one_cover ? 1 : 3;
        const std::vector<std::string> files = spool_files();
        ASSERT_EQ(files.size(), destinations);
        for (const std::string& bytes : files) {
            EXPECT_EQ(occurrences(bytes, "@PJL SET ZQRSIDE2START=    3"), 1u) << "two sheets in the first pass";
            EXPECT_EQ(occurrences(bytes, kFormRecord), 1u) << "one cover";
        }
        const auto jobs = printed_jobs();
        ASSERT_EQ(jobs.size(), destinations);
        for (const auto& job : jobs) {
            ASSERT_EQ(job.size(), 5u);
            EXPECT_EQ(job[0].forms, std::vector<std::string>{"F1"}) << "the cover first";
            for (std::size_t p = 1; p < job.size(); ++p)
                EXPECT_TRUE(job[p].forms.empty() && job[p].texts.empty()) << p;
        }
        clear_jobs();
        restart_printer();
        start_document();
    }
}

// Posters and booklets are replayed per destination like any recorded document: each job is
// its cover and the poster's tiles, or the booklet's sides.
TEST_F(FaxDocument, APosterOrABookletFaxRepeatsItsSheetsForEachDestination)
{
    struct Case {
        const char* what;
        LONG layout;
        int pages;
        std::size_t sheets;  // per destination, after the cover
    };
    for (const Case c : {Case{"poster", kLayoutPoster, 1, 4}, Case{"booklet", kLayoutBooklet, 4, 2}}) {
        SCOPED_TRACE(c.what);
        set(kOneCover, 0);
        set(FUNC_SPECIAL_LAYOUT, c.layout);
        set(FUNC_POSTER_SIZE, kPoster2x2);
        set(FUNC_BOOKLET_ALLOWED, 0);
        fax(c.pages, false);
        ASSERT_TRUE(DrvEndDoc(&surface_, 0));
        end_document();
        const auto jobs = printed_jobs();
        ASSERT_EQ(jobs.size(), 3u);
        for (const auto& job : jobs) {
            ASSERT_EQ(job.size(), 1 + c.sheets);
            EXPECT_EQ(job[0].forms, std::vector<std::string>{"F1"});
            EXPECT_TRUE(job[1].forms.empty());
        }
        clear_jobs();
        restart_printer();
        start_document();
    }
}

TEST_F(FaxDocument, ASendListIsRefusedWithoutItsTagOrItsEntriesAndIgnoredByAPrinter)
{
    ASSERT_TRUE(start_doc(u"fax"));
    send_the_list();
    ASSERT_NE(pdev_->job.fax.send_list, nullptr);
    std::vector<BYTE> list = send_list(3);
    std::vector<BYTE> narrow_tag = list;
    std::memcpy(narrow_tag.data(), "DFAX001", 8);
    EXPECT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, narrow_tag.data(), static_cast<ULONG>(narrow_tag.size())), -1);
    EXPECT_EQ(pdev_->job.fax.send_list, nullptr) << "the list before is gone too";
    EXPECT_EQ(pdev_->job.fax.cover_sheet, 0u) << "and with it the fax mode";
    EXPECT_EQ(pdev_->job.fax.job_per_destination, 0u);
    send_the_list();
    EXPECT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size() - 1)), -1)
        << "the last entry runs past the record";
    EXPECT_EQ(pdev_->job.fax.send_list, nullptr);
    pdev_->fax_active = 0;
    EXPECT_EQ(escape(PRVESC_SET_FAX_SEND_LIST, list.data(), static_cast<ULONG>(list.size())), 0);
    EXPECT_EQ(pdev_->job.fax.send_list, nullptr);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
}

// Setting 380 names more destinations than the list holds: only the list's are sent to.
TEST_F(FaxDocument, TheDestinationCountIsHeldToTheListsEntries)
{
    set(kDestinations, 5);
    ASSERT_TRUE(start_doc(u"fax"));
    send_the_list();
    EXPECT_EQ(pdev_->job.fax.destinations, 3u);
    EXPECT_EQ(pdev_->job.fax.job_per_destination, 1u);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
}

// The fixed cover file is missing: the cover sheet fails and the job is aborted, with no
// trailer that would let the device take it as complete, and no further destination's job.
TEST_F(FaxDocument, ACoverSheetThatCannotBeMadeAbortsTheJob)
{
    set(kCoverForm, 0);
    ASSERT_EQ(unlink((driver_ + "/DVC52FAX.CVR").c_str()), 0);
    for (LONG one_cover : {1, 0}) {
        SCOPED_TRACE(one_cover);
        set(kOneCover, one_cover);
        ASSERT_TRUE(start_doc(u"fax"));
        send_the_list();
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
        clear_jobs();
        start_document();
    }
}

// The second destination's spool job takes no data: it is aborted, and so is the third, which
// must not go out as if the fax had reached every destination; the first, the document's own,
// is whole and prints.
TEST_F(FaxDocument, AFailingSecondDestinationIsAbortedWithTheOnesAfterIt)
{
    set(kOneCover, 0);
    ASSERT_TRUE(start_doc(u"fax"));
    send_the_list();
    ASSERT_TRUE(DrvStartPage(&surface_));
    ASSERT_TRUE(DrvSendPage(&surface_));
    spooler::documents_fail_writes(1);
    EXPECT_EQ(job_EndDocument(pdev_), -1);
    end_document();
    const std::vector<spooler::JobRecord> records = spooler::store_jobs(kQueue);
    ASSERT_EQ(records.size(), 1u) << "the failed destinations' jobs are gone";
    EXPECT_EQ(occurrences(file_of(records[0].id), "@EOJ"), 1u);
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 2u);
    EXPECT_TRUE(has_text(jobs[0][0], "0312345670"));
}

// With the document monitor asked for, each destination's job gets its job record and the
// monitor runs once for each destination that went out.
TEST_F(FaxDocument, TheDocumentMonitorRunsForEachDestination)
{
    win32::make_directories(state_ + "/drives/c/Tessaware");
    std::ofstream(state_ + "/drives/c/Tessaware/docmon.exe") << "program";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDocmonClientKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    const std::u16string program = u"c:\\Tessaware\\docmon.exe", library = bin_file("docmon_client.so");
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>((program.size() + 1) * 2));
    RegSetValueExW(key, u"QdmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                   static_cast<DWORD>((library.size() + 1) * 2));
    RegCloseKey(key);
    HMODULE client = LoadLibraryW(library.c_str());
    ASSERT_NE(client, nullptr);
    win32::proc_as<void (*)()>(GetProcAddress(client, "docmon_client_reset"))();
    set(FUNC_DOCUMENT_MONITOR, 1);
    ASSERT_TRUE(dm_WriteNumber(FUNC_DOCMON_SUPPORT, nullptr, pdev_->settings_block, 1));
    set(kOneCover, 0);
    fax(1);
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    const std::string calls = win32::proc_as<const char* (*)()>(GetProcAddress(client, "docmon_client_calls"))();
    EXPECT_EQ(occurrences(calls, "QdmExecDocMon"), 3u) << calls;
    FreeLibrary(client);
}

// A reset before the job started keeps the document's fax settings (376, 377, 379 to 381 and
// the two file names) and takes the rest from the new settings: the document, sent on in the
// new PDEV, is still the cover alone.
TEST_F(FaxDocument, AResetBeforeTheJobKeepsTheFaxSettings)
{
    set(kOneCover, 1);
    set(kCoverOnly, 1);
    set_text(kPropertyFile, u"C:\\fax\\TQF1.tmp");
    set_text(kOneTimeFile, u"C:\\fax\\TQ2.tmp");
    set(FUNC_DM_COPIES, 3);
    PDEV* fresh = pdev_Create();
    ASSERT_NE(fresh, nullptr);
    fresh->printer = printer_;
    fresh->model = ddd_OpenContext(printer_);
    ASSERT_NE(fresh->model, nullptr);
    fresh->model_primary = &fresh->model->primary;
    fresh->model_base = &fresh->model->base;
    fresh->settings_block = static_cast<BYTE*>(HeapAlloc(fresh->heap, HEAP_ZERO_MEMORY, kSettingsBlockSize));
    std::memcpy(fresh->settings_block, pdev_->settings_block, kSettingsBlockSize);
    BuildDefaultDevmode(fresh->model, fresh->settings_image, nullptr, kQueue);
    fresh->fax_active = 1;
    pdev_Sign(fresh);
    ASSERT_EQ(esc_InitPageMarkState(fresh), 0);
    ASSERT_EQ(pf_ResolveFrames(fresh), 1);
    BYTE before[kDevmodeBufferSize];
    std::memcpy(before, pdev_->settings_image, sizeof before);
    ASSERT_TRUE(start_doc(u"fax"));

    ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pdev_), reinterpret_cast<DHPDEV>(fresh)));
    std::swap(pdev_, fresh);
    surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    pdev_Free(fresh);
    for (WORD id : {kCoverSheet, kCoverForm, kOneCover, kDestinations, kCoverOnly})
        EXPECT_EQ(get(id), dm_NumberOf(id, before, pdev_->settings_block)) << id;
    EXPECT_EQ(get(FUNC_DM_COPIES), 1) << "not a fax setting: the new one";
    EXPECT_EQ(dm_TextOf(kPropertyFile, pdev_->settings_image, pdev_->settings_block), u"C:\\fax\\TQF1.tmp");
    EXPECT_EQ(dm_TextOf(kOneTimeFile, pdev_->settings_image, pdev_->settings_block), u"C:\\fax\\TQ2.tmp");

    send_the_list();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(DrvStartPage(&surface_));
        ASSERT_EQ(job_BeginMark(pdev_), 0) << engine_calls();
        ASSERT_TRUE(DrvSendPage(&surface_)) << engine_calls();
    }
    ASSERT_TRUE(DrvEndDoc(&surface_, 0));
    end_document();
    const auto jobs = printed_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 1u) << "the cover alone";
    EXPECT_EQ(jobs[0][0].forms, std::vector<std::string>{"F1"});
    EXPECT_EQ(jobs[0][0].copies, 1);
}

}  // namespace
