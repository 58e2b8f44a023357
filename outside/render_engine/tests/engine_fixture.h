// What the engine's tests share: the engine loaded by dlopen as the rendering module loads
// it, the records that module builds, a spooler document for the engine's output, and the
// page pictures read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "outside/render_engine/hb_engine.h"
#include "outside/render_engine/testing/page_picture.h"
#include "platform/spooler/tests/state_dir_fixture.h"

struct HbTable {
    void* module = nullptr;
#define HB_SLOT(name) decltype(&HB_##name) name = nullptr;
    HB_ENTRY_POINTS(HB_SLOT)
#undef HB_SLOT
    decltype(&render_engine_calls) calls = nullptr;
    decltype(&render_engine_fail) fail = nullptr;
    decltype(&render_engine_reset) reset = nullptr;
};

std::string engine_library_path();
// Loads the engine and resolves every entry point; the names that did not resolve.
std::vector<std::string> load_engine(HbTable* table);
void unload_engine(HbTable* table);

// The records as the rendering module builds them for a document at `resolution`.
struct EngineRecords {
    HbJobInfo job{};
    HbEnginePath path{};
    HbIntBlock ints{};
    std::unique_ptr<HbColorBlock> colour = std::make_unique<HbColorBlock>();
    HbDebugPath debug{};
    HbDataPath data{};
};
void fill_records(EngineRecords* records, HANDLE printer, WORD resolution);

struct PageRecords {
    HbPageExtension extension{};
    HbPageRecord record{};
};
PageRecords page_records(int width, int height, bool gray, SHORT paper_kind, SHORT media = 0);
// A4 and Letter in dots at `resolution`, as the page set-up rounds them.
PageRecords a4_page(WORD resolution, bool gray);
PageRecords letter_page(WORD resolution, bool gray);

std::vector<BYTE> job_block(const std::string& payload);

using engine_testing::Picture;
using engine_testing::read_picture;
bool file_exists(const std::string& path);
std::string file_bytes(const std::string& path);

// A fresh state directory with one printer queue and a started document on its handle.
class EngineTest : public FreshStateDir {
protected:
    void SetUp() override;
    void TearDown() override;

    // Initialises the engine on the document's handle (null on failure).
    void* initialise(WORD resolution = 600);
    // HB_StartJob, then the header block with `payload`.
    void start_job(const std::string& payload);
    // HB_StartPage and HB_SetColorParameter; the engine's result.
    int start_page(const PageRecords& page);
    // A page started and filled edge to edge with a solid brush (colour kind 4 a triplet in
    // the module's order, 3 a gray ink); 0, or the result of the call that failed.
    int solid_page(const PageRecords& page, WORD kind, const BYTE* colour);
    // HB_ShowPage and HB_EndPage.
    void show_and_end_page();
    // The trailer, HB_EndJob and HB_Finalize; then the document ends and its spool bytes
    // are answered.
    std::string end_job(const std::string& trailer_payload);
    std::string spooled();  // the spool file as it stands
    // A whole job of two pages, the scene on an A4 colour page and on a gray Letter page;
    // its spool bytes.
    std::string scene_job(WORD resolution, const std::string& header, const std::string& trailer);
    std::string calls() const { return hb.calls(); }

    // Solid colours: triplets as the module gives them (blue, green, red), gray as ink.
    int brush_bgr(BYTE blue, BYTE green, BYTE red);
    int pen_bgr(BYTE blue, BYTE green, BYTE red);

    std::string pictures_dir() const { return dir_ + "/pictures"; }
    Picture picture(int number);

    HbTable hb;
    HANDLE printer_ = nullptr;
    DWORD job_id_ = 0;
    void* engine_ = nullptr;
    EngineRecords records_;
};
