// The engine tests' fixture: loading, records, the spooler document and page pictures.
#include "outside/render_engine/tests/engine_fixture.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "outside/printer_sim/sim_ports.h"
#include "outside/render_engine/tests/scene.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"

namespace {

// Runs a print engine, loaded at run time from a shared library, against a simulated printer queue
// and hands tests the resulting spool bytes and page pictures. Set-up opens a fresh queue and
// spooler document, and the engine created by initialise() then writes to that printer handle. The
// calls must go in order: initialise, start_job, then start_page, drawing and show_and_end_page
// for each page, and finally end_job. The function table, printer handle, job id and records are
// shared by these steps, and tear-down releases what a test left open.
constexpr char16_t kPrinter[] = u"Colour Laser";

// What the page set-up gives for a paper size in tenths of a millimetre: rounded half up.
int dots(int tenths, int resolution)
{
    // There are 254 tenths of a millimetre in an inch, so this is whole dots plus what is left
    // over. For 2100 at 600 dots per inch it gives 4960, remainder 160.
    const int quotient = tenths * resolution / 254, remainder = tenths * resolution % 254;
    // The first decimal of the fraction decides the rounding: 10 * 160 / 254 is 6, which is above
    // 4, so 4960 becomes 4961.
    return quotient + (10 * remainder / 254 > 4 ? 1 : 0);
}

}  // namespace

std::string engine_library_path()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return std::string(dir ? dir : ".") + "/dvhbre.so";
}

// Returns the names that could not be resolved, or the loader's message if the library did not
// open; an empty list means every entry in the table can be called.
std::vector<std::string> load_engine(HbTable* table)
{
    std::vector<std::string> missing;
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of in the middle of a
    // test.
    table->module = dlopen(engine_library_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!table->module) {
        missing.push_back(dlerror());
        return missing;
    }
// decltype takes the pointer type from the declared function without using the function itself, so
// the tests need not link against the engine. A missing name is noted and the loop of entries
// carries on, which collects all of them in one run.
#define HB_RESOLVE(name)                                                                                          \
    table->name = reinterpret_cast<decltype(&HB_##name)>(dlsym(table->module, "HB_" #name));                      \
    if (!table->name)                                                                                             \
        missing.push_back("HB_" #name);
    HB_ENTRY_POINTS(HB_RESOLVE)
#undef HB_RESOLVE
    table->calls = reinterpret_cast<decltype(&render_engine_calls)>(dlsym(table->module, "render_engine_calls"));
    table->fail = reinterpret_cast<decltype(&render_engine_fail)>(dlsym(table->module, "render_engine_fail"));
    table->reset = reinterpret_cast<decltype(&render_engine_reset)>(dlsym(table->module, "render_engine_reset"));
    if (!table->calls || !table->fail || !table->reset)
        missing.push_back("render_engine_*");
    return missing;
}

// Clearing the table drops pointers into unmapped code and makes a second call harmless.
void unload_engine(HbTable* table)
{
    if (table->module)
        dlclose(table->module);
    *table = HbTable{};
}

void fill_records(EngineRecords* r, HANDLE printer, WORD resolution)
{
    r->job = HbJobInfo{};
    r->job.size = HB_JOB_INFO_SIZE;
    r->job.x_resolution = r->job.y_resolution = resolution;
    r->job.print_quality = r->job.y_setting = resolution;
    r->job.raster_x_resolution = r->job.raster_y_resolution = resolution;
    r->job.widest_page = static_cast<WORD>(dots(3048, resolution));
    // The cast holds up to 1849 dots per inch; at 600 the value is 21260.
    r->job.longest_page = static_cast<WORD>(dots(9000, resolution));
    std::strcpy(r->job.temp_file, "C:\\Windows\\Temp\\TQP1.tmp");
    r->job.duplex = HB_DUPLEX_SIMPLEX;
    r->path = HbEnginePath{};
    r->path.size = HB_ENGINE_PATH_SIZE;
    r->path.printer = printer;
    std::strcpy(r->path.path, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\dvhbre.dll");
    static const LONG kWords[22] = {236, 0, 1, 1, 0, 0, 4, 4, 1, 3, 8, 0, 1, 1, 0, 0, 8, 0, 4, 4, 1, 3};
    r->ints = HbIntBlock{};
    std::memcpy(r->ints.words, kWords, sizeof kWords);
    // These single words are set after the block copy, so the copy cannot overwrite them.
    r->ints.words[HB_OUTPUT_KIND_WORD] = HB_OUTPUT_KIND_ASKED;
    r->ints.words[56] = 0x2001;
    r->ints.words[57] = 5;
    r->ints.words[58] = 64;
    std::memset(r->colour.get(), 0, sizeof(HbColorBlock));
    r->colour->one = 1;
    r->colour->colour_kind = 4;
    r->debug = HbDebugPath{};
    r->debug.size = HB_DEBUG_PATH_SIZE;
    std::strcpy(r->debug.path, "C:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\TQDBG.tmp");
    r->data = HbDataPath{};
    r->data.size = HB_DATA_PATH_SIZE;
    std::strcpy(r->data.path, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\dvcolor.dll");
}

PageRecords page_records(int width, int height, bool gray, SHORT paper_kind, SHORT media)
{
    PageRecords page;
    page.extension.size = HB_PAGE_EXTENSION_SIZE;
    page.extension.colour = gray ? HB_PAGE_MONOCHROME : HB_PAGE_COLOUR;
    page.extension.paper_width = static_cast<SHORT>(width);
    page.extension.paper_height = static_cast<SHORT>(height);
    page.extension.turn = 1;
    page.extension.paper_width_dots = static_cast<float>(width);
    page.extension.paper_height_dots = static_cast<float>(height);
    page.record.size = HB_PAGE_RECORD_SIZE;
    page.record.paper_kind = paper_kind;
    page.record.media = media;
    // Margins are a fixed 100 dots at any resolution, hence the 200 taken off each dimension
    // below: A4 at 600 is 4961 by 7016, printable 4761 by 6816.
    page.record.left_margin = page.record.top_margin = 100;
    page.record.printable_width = static_cast<float>(width - 200);
    page.record.printable_height = static_cast<float>(height - 200);
    return page;
}

PageRecords a4_page(WORD resolution, bool gray)
{
    return page_records(dots(2100, resolution), dots(2970, resolution), gray, 2);
}

PageRecords letter_page(WORD resolution, bool gray)
{
    return page_records(dots(2159, resolution), dots(2794, resolution), gray, 1);
}

// Puts an 8-byte head before the payload: the total length including the head, then the payload
// length. "abc" gives 11 bytes with a head of 11 and 3; an empty payload gives the head alone, 8
// and 0.
std::vector<BYTE> job_block(const std::string& payload)
{
    std::vector<BYTE> block(8 + payload.size());
    const HbJobBlockHead head{static_cast<DWORD>(payload.size() + 8), static_cast<DWORD>(payload.size())};
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + 8, payload.data(), payload.size());
    return block;
}

bool file_exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened yields an empty string, just as an empty file does; use
// file_exists() to tell them apart.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void EngineTest::SetUp()
{
    FreshStateDir::SetUp();
    const std::vector<std::string> missing = load_engine(&hb);
    // The message is evaluated only on failure, so front() is never called on an empty list. A
    // failed assertion leaves SetUp() early, but TearDown() still runs.
    ASSERT_TRUE(missing.empty()) << missing.front();
    hb.reset();
    printer_sim::store_model_queue(kPrinter, u"USB001");
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, nullptr));
    DOC_INFO_1W info{const_cast<LPWSTR>(u"engine test"), nullptr, const_cast<LPWSTR>(u"RAW")};
    job_id_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job_id_, 0u);
    ::mkdir(pictures_dir().c_str(), 0700);
    ::setenv("RENDER_ENGINE_PAGE_DIR", pictures_dir().c_str(), 1);
}

void EngineTest::TearDown()
{
    ::unsetenv("RENDER_ENGINE_PAGE_DIR");
    // The engine must be finalised while its printer is open and its code still loaded, so this
    // precedes the two steps below.
    if (engine_ && hb.Finalize)
        hb.Finalize(engine_);
    if (printer_)
        ClosePrinter(printer_);
    unload_engine(&hb);
    FreshStateDir::TearDown();
}

void* EngineTest::initialise(WORD resolution)
{
    // The records are members because start_page() passes the path and colour records to the
    // engine again.
    fill_records(&records_, printer_, resolution);
    engine_ = hb.Initialize(&records_.job, &records_.path, &records_.ints, records_.colour.get(), &records_.debug,
                            &records_.data);
    return engine_;
}

// A failed assertion returns from this helper only; the calling test carries on.
void EngineTest::start_job(const std::string& payload)
{
    ASSERT_EQ(hb.StartJob(engine_, 0), 0);
    ASSERT_EQ(hb.SetRasterSmoothingMode(engine_, 1, 1), 0);
    const std::vector<BYTE> header = job_block(payload);
    ASSERT_EQ(hb.SendJobHeader(engine_, header.data()), 0) << calls();
}

int EngineTest::start_page(const PageRecords& page)
{
    const int started = hb.StartPage(engine_, &page.extension, &records_.path, &page.record);
    if (started != 0)
        return started;
    return hb.SetColorParameter(engine_, records_.colour.get());
}

// Stops at the first non-zero result and returns it. On success the page is still open, so
// show_and_end_page() must follow.
int EngineTest::solid_page(const PageRecords& page, WORD kind, const BYTE* colour)
{
    int result = start_page(page);
    if (result == 0)
        result = hb.SetSolidColor(engine_, 2, kind, colour);
    if (result == 0)
        result = hb.SetDrawMode(engine_, 2);
    if (result == 0)
        result = hb.DrawRectangle(engine_, 0, 0, page.extension.paper_width, page.extension.paper_height, 1);
    return result;
}

void EngineTest::show_and_end_page()
{
    ASSERT_EQ(hb.ShowPage(engine_), 0) << calls();
    ASSERT_EQ(hb.EndPage(engine_, nullptr), 0);
}

// Uses EXPECT throughout because ASSERT cannot be used in a function that returns a value.
std::string EngineTest::end_job(const std::string& trailer_payload)
{
    const std::vector<BYTE> trailer = job_block(trailer_payload);
    EXPECT_EQ(hb.SendJobTrailer(engine_, trailer.data()), 0) << calls();
    EXPECT_EQ(hb.EndJob(engine_), 0);
    EXPECT_EQ(hb.Finalize(engine_), 0);
    // Keeps TearDown() from finalising the same engine twice.
    engine_ = nullptr;
    EXPECT_TRUE(EndDocPrinter(printer_));
    return spooled();
}

std::string EngineTest::scene_job(WORD resolution, const std::string& header, const std::string& trailer)
{
    EXPECT_NE(initialise(resolution), nullptr);
    start_job(header);
    // One colour A4 page and one gray letter page, so a single job covers both modes and a change
    // of paper size.
    for (const PageRecords& page : {a4_page(resolution, false), letter_page(resolution, true)}) {
        EXPECT_EQ(start_page(page), 0);
        draw_scene(hb, engine_);
        show_and_end_page();
    }
    return end_job(trailer);
}

std::string EngineTest::spooled()
{
    return file_bytes(spooler::store_spool_file(job_id_));
}

int EngineTest::brush_bgr(BYTE blue, BYTE green, BYTE red)
{
    // Bytes go blue first: pure red is 0, 0, 255. The 2 in the call selects the brush, where
    // pen_bgr() passes 1.
    const BYTE colour[3] = {blue, green, red};
    return hb.SetSolidColor(engine_, 2, 4, colour);
}

int EngineTest::pen_bgr(BYTE blue, BYTE green, BYTE red)
{
    const BYTE colour[3] = {blue, green, red};
    return hb.SetSolidColor(engine_, 1, 4, colour);
}

Picture EngineTest::picture(int number)
{
    char name[32];
    // The number is padded to four digits, so 3 gives "/page-0003.png"; the leading slash joins it
    // to the directory.
    std::snprintf(name, sizeof name, "/page-%04d.png", number);
    Picture picture;
    EXPECT_TRUE(read_picture(pictures_dir() + name, &picture)) << name;
    return picture;
}
