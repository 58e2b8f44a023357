// Fixture of the print road tests: a PDEV of our printer whose document's job goes through
// the engine binding into a spool job, which the spooler host sends through the language
// monitor and the USB-style port to the simulated printer, which decodes its pages.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "render/device/engine_adapters.h"
#include "render/tests/engine_fixture.h"
#include "render/tests/page_compare.h"
#include "render/tests/spooler_host_run.h"

namespace render_test {

inline constexpr char16_t kQueue[] = u"Colour Laser";
inline const std::string kUel = "\x1b%-12345X";
inline const std::string kHeader = kUel + "@PJL JOB NAME=\"render road\"\n@PJL ENTER LANGUAGE=PCLXL\n";
inline const std::string kStreamHeader = ") HP-PCL XL;2;0;TQVGL2-0.0.0\n";
inline const std::string kTrailer = kUel + "@PJL EOJ\n";
inline constexpr int kBandRows = 128;

inline bool near(std::uint32_t got, std::uint32_t want, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class RoadDocument : public EngineDocument {
protected:
    void SetUp() override
    {
        EngineDocument::SetUp();
        if (HasFatalFailure())
            return;
        printer_sim::Options options;
        options.kept_bytes = printer_sim::kKeepAll;
        sim_ = printer_sim::start_our_model(state_ + "/job.prn", options);
        ASSERT_NE(sim_, nullptr);
        gdi_testing::install_driver(u"QUARN QX-M470",
                                    win32::windows_path(std::string(RENDER_BIN_DIR) + "/dorvkzim.so"),
                                    win32::windows_path(std::string(RENDER_BIN_DIR) + "/DVC5200.DDD"), u"");
        printer_sim::store_model_queue(kQueue, u"USB001");
        move_to_printer(kQueue);
    }
    void TearDown() override
    {
        if (sim_)
            printer_sim::stop(sim_);
        EngineDocument::TearDown();
    }
    int send_job() { return run_spooler_host(state_, kQueue, job_); }
    // A job block of the job-block builder: a counted block the engine state keeps.
    BYTE* job_block(const std::string& text)
    {
        auto* block = static_cast<BYTE*>(CD_MALLOC(channel(), static_cast<DWORD>(8 + text.size())));
        const HbJobBlockHead head{static_cast<DWORD>(8 + text.size()), static_cast<DWORD>(text.size())};
        std::memcpy(block, &head, sizeof head);
        std::memcpy(block + 8, text.data(), text.size());
        return block;
    }
    // The engine set up, the job's header sent and an A4 page open.
    void start_job()
    {
        ASSERT_EQ(hbl_Setup(pdev_), 0) << engine_calls();
        HbEngineState* state = engine();
        ASSERT_EQ(state->int_block->words[HB_OUTPUT_KIND_WORD], HB_OUTPUT_KIND_PCLXL);
        state->job_header = job_block(kHeader + kStreamHeader);
        state->job_trailer = job_block(kTrailer);
        ASSERT_EQ(hbl_StartJob(channel(), 2, 1, 1), 0);
        ASSERT_EQ(hbl_SendJobHeader(channel(), state->job_header), 0) << engine_calls();
        open_page();
    }
    // The page shown, the trailer sent, the engine torn down and the spool job ended.
    void end_job()
    {
        ASSERT_EQ(hbl_ShowPage(channel()), 0) << engine_calls();
        ASSERT_EQ(hbl_EndPage(channel()), 0);
        ASSERT_EQ(hbl_SendJobTrailer(channel(), engine()->job_trailer), 0);
        ASSERT_EQ(hbl_EndJob(channel()), 0);
        EXPECT_EQ(hbl_Teardown(channel()), 0);
        EXPECT_EQ(channel()->allocations, 0) << "the job blocks are given back with the rest";
        ASSERT_EQ(job_CloseChannel(pdev_, 1), 0);
        ASSERT_TRUE(EndDocPrinter(printer_));
    }

    // The job sent to the printer and the pages it decoded, each decoding fault a failure.
    void print_job(std::vector<printer_sim::DecodedPage>* pages)
    {
        ASSERT_EQ(send_job(), 0) << file_bytes(state_ + "/host.out");
        ASSERT_TRUE(printer_sim::wait_streams(sim_, 1, 60000));
        for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
            ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
        *pages = printer_sim::pages(sim_);
    }

    printer_sim::Printer* sim_ = nullptr;
};

}  // namespace render_test
