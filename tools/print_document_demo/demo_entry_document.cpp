// Demo step: our printer's settings ask for the job's entries, so when an application starts a
// document the user-interface module's entry dialog comes up; a scripted user types the user
// id, the PIN (masked) and the job name, the dialog is drawn as a PNG file, and after OK the page
// goes through the spooler host and the language monitor to the simulated printer, whose decoded
// page is written beside it in the build's demo folder; a real PCL XL interpreter reads the spool
// job beside the printer.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/printer_sim/page_png.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"
#include "render/testing/road_entries.h"
#include "render/testing/road_printer.h"
#include "tools/print_document_demo/demo_steps.h"

namespace {

constexpr char16_t kQueue[] = u"Colour Laser";

// One page with a bar at its top, its entries answered by the scripted user; the spool job, or 0.
int print_document(const std::string& dialog_png)
{
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, nullptr);
    if (!dc) {
        std::printf("no device context: error %u\n", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    int job = 0;
    {
        ui::Script user;
        user.expect_dialog(3550)
            .type(1343, u"pat")
            .type(1347, u"4711")
            .type(3523, u"Monthly report")
            .png(dialog_png)
            .ok();
        DOCINFOW info{sizeof(DOCINFOW), u"Monthly report", nullptr, nullptr, 0};
        job = StartDocW(dc, &info);
        for (const std::string& fault : user.faults())
            std::printf("  scripted user: %s\n", fault.c_str());
        if (!user.faults().empty())
            job = 0;
    }
    if (job > 0 && (StartPage(dc) <= 0 || !PatBlt(dc, 0, 0, 1200, 40, BLACKNESS) || EndPage(dc) <= 0 || EndDoc(dc) <= 0))
        job = 0;
    if (job <= 0)
        std::printf("the document failed: error %u\n", static_cast<unsigned>(GetLastError()));
    DeleteDC(dc);
    return job > 0 ? job : 0;
}

}  // namespace

int main()
{
    const std::string bin = document_demo::native_directory_of(nullptr);
    const std::string out = std::filesystem::path(bin).parent_path().string() + "/demo";
    const std::string state = win32::create_temporary_directory("demo_entry_document");
    win32::set_user_name(u"Pat");
    win32::set_state_directory(state);
    printer_sim::Printer* printer = document_demo::start_printer(state);
    if (!printer)
        return 1;
    std::filesystem::create_directories(out);
    int failures = 0;
    if (!render_testing::road_install_driver(bin)) {
        std::printf("cannot install our printer (error %u)\n", static_cast<unsigned>(GetLastError()));
        ++failures;
    } else {
        printer_sim::store_model_queue(kQueue, u"USB001");
        if (!render_testing::road_ask_for_entries(kQueue)) {
            std::printf("cannot store the settings that ask for the entries\n");
            ++failures;
        }
    }
    const std::string dialog_png = out + "/entry_dialog.png";
    const int job = failures == 0 ? print_document(dialog_png) : 0;
    if (job <= 0) {
        ++failures;
    } else {
        std::printf("the entry dialog at the document's start, answered: %s; spool job %d\n", dialog_png.c_str(), job);
        const std::string job_file = document_demo::keep_spool_job(state, job);
        const bool sent = document_demo::send_job(bin, state, kQueue, job, printer, 1, 60000);
        const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer);
        const std::string page_png = out + "/entry_document_page_1.png";
        if (!sent || pages.size() != 1 || !printer_sim::page_write_png(pages[0], page_png))
            ++failures;
        else
            std::printf("page 1: %s, written as %s\n", pages[0].media_name.c_str(), page_png.c_str());
        if (!document_demo::interpreter_reads(job_file, pages, state))
            ++failures;
    }
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
