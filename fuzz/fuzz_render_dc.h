// What the fuzz targets over a printer DC of our printer share: the fuzz build's rendering and
// user-interface modules (with the settings item library, the engine and the model data beside
// them) installed as a printer's driver, made once for the run, and one document at a time on a DC of it,
// whose job is deleted when it ends so that the spool folder does not grow over a run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/private_escape.h"
#include "fuzz/fuzz_support.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

// Where the fuzz build puts its modules (the target's .cmake defines it).
#ifndef FUZZ_MODULE_DIR
#error "FUZZ_MODULE_DIR names the directory of the fuzz build's modules"
#endif

inline constexpr char16_t kFuzzRenderPrinter[] = u"Fuzz Render";

// Fontconfig loses a few bytes of its configuration as it first loads it, when the first text
// is drawn, and cairo a scaled font it keeps out of sight the first time a face is made wider
// (the same 648 bytes however often the text is drawn): the system libraries', not leaks of
// the code under test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libcairo.so\n";
}

inline void fuzz_render_printer(const char* prefix)
{
    static const bool made = [prefix] {
        const std::string& dir = fuzz_state_directory(prefix);
        fuzz_keep_modules(FUZZ_MODULE_DIR, {"dorvkzim.so", "dorvkziu.so", "dorvkkdm.so", "dvhbre.so", "dvjobstr.so"});
        spooler::PortRecord port;
        port.name = u"FILE1:";
        port.monitor = u"Local Port";
        port.device_path = win32::utf8_to_wide(dir + "/port.prn");
        spooler::store_put_port(port);
        std::u16string name = u"QX-M470 Fuzz";
        std::u16string module = win32::windows_path(std::string(FUZZ_MODULE_DIR) + "/dorvkzim.so");
        std::u16string data = win32::windows_path(std::string(FUZZ_MODULE_DIR) + "/DVC5200.DDD");
        std::u16string ui = win32::windows_path(std::string(FUZZ_MODULE_DIR) + "/dorvkziu.so");
        DRIVER_INFO_2W info{3, name.data(), nullptr, module.data(), data.data(), ui.data()};
        if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)))
            std::abort();
        spooler::PrinterRecord printer;
        printer.name = kFuzzRenderPrinter;
        printer.port = port.name;
        printer.driver = name;
        spooler::store_put_printer(printer);
        return true;
    }();
    (void)made;
}

// A call that our own printer never refuses failed: the run stops, saying which and why.
[[noreturn]] inline void fuzz_render_refused(const char* call)
{
    std::fprintf(stderr, "fuzz: %s failed with error %u\n", call, GetLastError());
    __builtin_trap();
}

// A DC on the printer with a document started, or null when the driver refused either.
struct FuzzDocument {
    HDC dc = nullptr;
    int job = 0;
};

// A document on `dc`, or on a DC of its own made for it when `dc` is null.
inline FuzzDocument fuzz_start_document(HDC dc = nullptr)
{
    FuzzDocument doc;
    doc.dc = dc ? dc : CreateDCW(u"WINSPOOL", kFuzzRenderPrinter, nullptr, nullptr);
    if (!doc.dc)
        return doc;
    DOCINFOW info{sizeof(DOCINFOW), u"fuzz", nullptr, nullptr, 0};
    doc.job = StartDocW(doc.dc, &info);
    return doc;
}

// Ends the document (its pages rendered and spooled) and deletes its job.
inline void fuzz_end_document(FuzzDocument& doc)
{
    if (doc.job > 0) {
        EndDoc(doc.dc);
        spooler::store_delete_job(kFuzzRenderPrinter, static_cast<DWORD>(doc.job));
    }
    doc.job = 0;
}
