// A document printed through GDI on a printer of the fax model (our printer made one), its send
// list in the printer's data: the user-interface module hands the list to the rendering module at the document's
// start, and the spool jobs reach the simulated printer as a cover sheet with its texts and the
// document's pages, per destination or once for all of them.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "platform/gdi/draw/draw.h"
#include "render/tests/document_road_fixture.h"
#include "render/tests/model_variant.h"
#include "settings_items/fax_block.h"

namespace {

using namespace render_test;

constexpr WORD kCoverSheet = 376, kCoverForm = 377, kOneJob = 379, kDestinations = 380, kCoverOnly = 381;

void put_text(BYTE* at, const std::u16string& text)
{
    std::memcpy(at, text.data(), text.size() * 2);
}

// Three destinations "Office i" at 040555000i, as the fax dialogs store them.
std::vector<BYTE> send_list()
{
    constexpr WORD count = 3;
    std::vector<BYTE> block(kFaxBlockHeaderSize + count * kFaxEntrySize, 0);
    dma_WriteBlockTag(block.data(), kFaxBlockTag);
    std::memcpy(&block[kFaxCountOffset], &count, 2);
    put_text(&block[kFaxHeaderText1Offset], u"Minutes");
    for (WORD i = 0; i < count; ++i) {
        BYTE* entry = &block[kFaxBlockHeaderSize + i * kFaxEntrySize];
        const std::u16string digit(1, static_cast<char16_t>(u'0' + i));
        put_text(entry + 2, u"040555000" + digit);
        put_text(entry + 262, u"Office " + digit);
    }
    return block;
}

bool has_text(const printer_sim::DecodedPage& page, const std::string& text)
{
    for (const printer_sim::DeviceText& t : page.texts)
        if (t.text == text)
            return true;
    return false;
}

std::string texts_of(const printer_sim::DecodedPage& page)
{
    std::string out;
    for (const printer_sim::DeviceText& t : page.texts)
        out += "[" + t.text + "]";
    return out;
}

class FaxRoad : public DocumentRoad {
protected:
    void SetUp() override
    {
        start_printer(road_bin_file("dorvkziu.so"));
        if (HasFatalFailure())
            return;
        // The printer's driver becomes one of our printer made a fax model.
        const std::string dir = state_ + "/fax_model";
        ASSERT_TRUE(win32::make_directories(dir));
        gdi_testing::install_driver(u"QUARN QX-M470", road_bin_file("dorvkzim.so"),
                                    win32::windows_path(write_fax_model_variant(dir)), road_bin_file("dorvkziu.so"));
        devmode_ = application_devmode();
        ASSERT_FALSE(devmode_.empty());
        set(FUNC_DM_PAPER_SIZE, kPaperA4);
        set(FUNC_COLOR_MODE, kColourModeColour);
        set(kCoverSheet, 1);
        set(kCoverForm, 0);  // the fixed cover file
        set(kDestinations, 3);
    }
    void store_send_list()
    {
        std::u16string name = kRoadQueue;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
        const std::vector<BYTE> list = send_list();
        EXPECT_EQ(WritePrinterDataBlob(printer, list.data(), static_cast<DWORD>(list.size()), u"FaxSendList",
                                       u"FaxSendListSize"),
                  1);
        ClosePrinter(printer);
    }
    // A document of two pages, each with a black square.
    void print_document()
    {
        create();
        ASSERT_GT(start_doc(u"minutes"), 0) << GetLastError();
        const int width = GetDeviceCaps(dc_, HORZRES), height = GetDeviceCaps(dc_, VERTRES);
        for (int i = 0; i < 2; ++i) {
            ASSERT_GT(StartPage(dc_), 0) << GetLastError();
            HGDIOBJ brush = SelectObject(dc_, GetStockObject(BLACK_BRUSH));
            Rectangle(dc_, width / 4, height / 4, width / 2, height / 2);
            SelectObject(dc_, brush);
            ASSERT_GT(EndPage(dc_), 0) << GetLastError();
        }
        ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    }
    // The pages the printer decoded from each spool job of the queue, in job order.
    std::vector<std::vector<printer_sim::DecodedPage>> printed_jobs()
    {
        std::vector<std::vector<printer_sim::DecodedPage>> out;
        std::size_t seen = 0;
        int streams = 0;
        for (const spooler::JobRecord& job : jobs()) {
            EXPECT_EQ(send_job(job.id), 0) << file_bytes(state_ + "/host.out");
            EXPECT_TRUE(printer_sim::wait_streams(sim_, ++streams, 60000));
            const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(sim_);
            out.emplace_back(pages.begin() + static_cast<std::ptrdiff_t>(seen), pages.end());
            seen = pages.size();
        }
        for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
            ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
        return out;
    }
};

struct FaxCase {
    const char* name;
    bool list;
    LONG one_job, cover_only;
    // Each job's cover: the destination it names, "" for one naming none, null for no cover.
    std::vector<const char*> covers;
    std::size_t document_pages;        // a job's pages after its cover
};

void PrintTo(const FaxCase& c, std::ostream* out)
{
    *out << c.name;
}

class FaxRoadCases : public FaxRoad, public ::testing::WithParamInterface<FaxCase> {};

// Each job: the cover sheet first (the fixed cover file's text and the laid-out texts naming
// its destination, or none for one cover for all), then the document's pages unless the cover goes
// alone; a printer without a send list prints the document as it is.
TEST_P(FaxRoadCases, TheSendListInThePrinterDataGivesEachJobItsCoverAndPages)
{
    const FaxCase& c = GetParam();
    if (c.list)
        store_send_list();
    set(kOneJob, c.one_job);
    set(kCoverOnly, c.cover_only);
    print_document();
    ASSERT_FALSE(HasFatalFailure());
    const auto printed = printed_jobs();
    ASSERT_EQ(printed.size(), c.covers.size());
    for (std::size_t j = 0; j < printed.size(); ++j) {
        SCOPED_TRACE("job " + std::to_string(j));
        const std::vector<printer_sim::DecodedPage>& pages = printed[j];
        const bool cover = c.covers[j] != nullptr;
        ASSERT_EQ(pages.size(), c.document_pages + (cover ? 1 : 0));
        if (cover) {
            EXPECT_TRUE(has_text(pages[0], "FACSIMILE")) << "the fixed cover file";
            if (*c.covers[j])
                EXPECT_TRUE(has_text(pages[0], c.covers[j]));
            else
                EXPECT_FALSE(has_text(pages[0], "Office 0")) << "one cover for all names none";
            EXPECT_TRUE(has_text(pages[0], "To:")) << texts_of(pages[0]);
            EXPECT_TRUE(has_text(pages[0], "Fax:")) << texts_of(pages[0]);
            EXPECT_TRUE(has_text(pages[0], "Minutes")) << "the list's subject";
            EXPECT_TRUE(blank(pages[0])) << "the cover has nothing of the document";
            EXPECT_EQ(pages[0].media_name, "A4");
        }
        for (std::size_t p = cover ? 1 : 0; p < pages.size(); ++p) {
            EXPECT_TRUE(pages[p].texts.empty()) << "page " << p;
            EXPECT_FALSE(blank(pages[p])) << "page " << p;
        }
    }
}

const FaxCase kCases[] = {
    {"PerDestination", true, 0, 0, {"Office 0", "Office 1", "Office 2"}, 2},
    {"OneJobForAll", true, 1, 0, {""}, 2},
    {"CoverAlone", true, 0, 1, {"Office 0"}, 0},
    {"NoSendList", false, 0, 0, {nullptr}, 2},
};

INSTANTIATE_TEST_SUITE_P(Jobs, FaxRoadCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaxCase>& info) { return std::string(info.param.name); });

// The fax model as it is shipped, its own model data beside the modules: the DEVMODE an
// application gets has our printer's scale and resolution, the printer DC is made from it and
// a page of it reaches the printer.
TEST_F(DocumentRoad, TheShippedFaxModelMakesAPrinterDcAndPrintsAPage)
{
    gdi_testing::install_driver(u"QUARN QX-M470", road_bin_file("dorvkzim.so"), road_bin_file("DVC52FAX.DDD"),
                                road_bin_file("dorvkziu.so"));
    devmode_ = application_devmode();
    ASSERT_FALSE(devmode_.empty());
    EXPECT_EQ(devmode()->dmScale, 100);
    EXPECT_EQ(devmode()->dmPrintQuality, 600);
    EXPECT_EQ(devmode()->dmYResolution, 600);
    EXPECT_EQ(devmode()->dmFields & (DM_SCALE | DM_PRINTQUALITY | DM_YRESOLUTION),
              static_cast<DWORD>(DM_SCALE | DM_PRINTQUALITY | DM_YRESOLUTION));
    create();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc_, PHYSICALWIDTH), 5100) << "the fax model's default paper, Letter";
    const int job = start_doc(u"one page");
    ASSERT_GT(job, 0) << GetLastError();
    ASSERT_GT(StartPage(dc_), 0) << GetLastError();
    ASSERT_TRUE(PatBlt(dc_, 0, 0, 600, 600, BLACKNESS));
    ASSERT_GT(EndPage(dc_), 0) << GetLastError();
    ASSERT_GT(EndDoc(dc_), 0) << GetLastError();
    std::vector<printer_sim::DecodedPage> pages;
    print_job(static_cast<DWORD>(job), &pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].x_dpi, 600);
    EXPECT_EQ(pages[0].media_name, "Letter");
    EXPECT_FALSE(blank(pages[0]));
}

}  // namespace
