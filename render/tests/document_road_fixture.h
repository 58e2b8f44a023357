// Fixture of the document road tests: our printer as the installer leaves it, its driver the
// rendering module of the build with the user-interface module as its config file, on the
// USB-style port of a simulated printer. A test prints through GDI; the spooler host, started
// as a process, sends the spool job through the language monitor to the printer, which decodes
// its pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/printer/printing.h"
#include "platform/gdi/testing/printer_install.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "render/setting_ids.h"
#include "render/tests/spooler_host_run.h"

namespace render_test {

inline constexpr char16_t kRoadQueue[] = u"Colour Laser";
inline constexpr WORD kColourModeColour = 2;
inline constexpr short kPaperLetter = 1, kPaperA4 = 9;

inline std::u16string road_bin_file(const char* name)
{
    return win32::windows_path(std::string(RENDER_BIN_DIR) + "/" + name);
}

// A page the printer decoded is blank when every sample is white.
inline bool blank(const printer_sim::DecodedPage& page)
{
    for (std::uint8_t sample : page.pixels)
        if (sample != 0xFF)
            return false;
    return true;
}

class DocumentRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_printer(road_bin_file("dorvkziu.so"));
        if (HasFatalFailure())
            return;
        devmode_ = application_devmode();
        ASSERT_FALSE(devmode_.empty());
        set(FUNC_DM_PAPER_SIZE, kPaperA4);
        // The DEVMODE the user-interface module hands out asks for automatic colour, decided per
        // sheet side from recorded pages; these documents are colour, so every page goes straight
        // to the engine.
        set(FUNC_COLOR_MODE, kColourModeColour);
    }
    // A fresh state directory with our printer on the USB-style port of a simulated printer that
    // keeps every byte and page, `config` the driver's config file (its document events).
    void start_printer(const std::u16string& config)
    {
        state_ = win32::create_temporary_directory("render_document_road");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        printer_sim::Options options;
        options.kept_bytes = printer_sim::kKeepAll;
        options.kept_pages = printer_sim::kKeepAll;
        sim_ = printer_sim::start_our_model(state_ + "/job.prn", options);
        ASSERT_NE(sim_, nullptr);
        gdi_testing::install_driver(u"QUARN QX-M470", road_bin_file("dorvkzim.so"), road_bin_file("DVC5200.DDD"),
                                    config);
        printer_sim::store_model_queue(kRoadQueue, u"USB001");
    }
    void TearDown() override
    {
        if (dc_)
            DeleteDC(dc_);
        if (sim_)
            printer_sim::stop(sim_);
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }

    // Our DEVMODE as an application gets it from the user-interface module.
    static std::vector<BYTE> application_devmode()
    {
        std::u16string name = kRoadQueue;
        const LONG size = DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0);
        if (size <= 0)
            return {};
        std::vector<BYTE> out(static_cast<std::size_t>(size));
        if (DocumentPropertiesW(nullptr, nullptr, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_OUT_BUFFER) != IDOK)
            return {};
        return out;
    }
    // One setting of the application's DEVMODE, as a printing dialog would change it.
    void set(WORD func_id, LONG value)
    {
        ASSERT_TRUE(dm_WriteNumber(func_id, devmode_.data(), nullptr, value)) << func_id;
    }
    DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
    // The printer DC of the application's DEVMODE.
    void create()
    {
        dc_ = CreateDCW(u"WINSPOOL", kRoadQueue, nullptr, devmode());
        ASSERT_NE(dc_, nullptr) << GetLastError();
    }
    int start_doc(const char16_t* name = u"Three pages")
    {
        DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
        return StartDocW(dc_, &info);
    }
    // `count` pages nothing is drawn on.
    void blank_pages(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_GT(StartPage(dc_), 0) << GetLastError();
            ASSERT_GT(EndPage(dc_), 0) << GetLastError();
        }
    }
    std::vector<spooler::JobRecord> jobs() const { return spooler::store_jobs(kRoadQueue); }
    std::string spooled(DWORD job) const { return file_bytes(spooler::store_spool_file(job)); }

    // The spooler host sends the job; its exit status.
    int send_job(DWORD job) { return run_spooler_host(state_, kRoadQueue, job); }
    // The job sent to the printer and the pages it decoded, each decoding fault a failure.
    void print_job(DWORD job, std::vector<printer_sim::DecodedPage>* pages)
    {
        ASSERT_EQ(send_job(job), 0) << file_bytes(state_ + "/host.out");
        ASSERT_TRUE(printer_sim::wait_streams(sim_, 1, 60000));
        for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(sim_))
            ADD_FAILURE() << "decoding fault " << int(error.code) << " on page " << error.page;
        *pages = printer_sim::pages(sim_);
    }

    std::string state_;
    printer_sim::Printer* sim_ = nullptr;
    std::vector<BYTE> devmode_;
    HDC dc_ = nullptr;
};

}  // namespace render_test
