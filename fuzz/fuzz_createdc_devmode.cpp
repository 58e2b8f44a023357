// Fuzzes the DEVMODE an application hands to CreateDC: as the DC's DEVMODE it is either passed
// through (already in that form) or read within the bytes its header claims and merged into
// the printer's, which always comes out whole with its trailer.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_ui/shell/doc_event_record.h"
#include "driver_ui/shell/job_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "tools/ddd_compiler/ddd_writer.h"

namespace {

// Our model compiled into c:\driver and a printer on it, made once for the run.
HANDLE fuzz_printer()
{
    static HANDLE printer = [] {
        const std::string dir = fuzz_drive_c_folder("fuzz_createdc_devmode", "driver");
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        auto read = [](const char* file) {
            std::ifstream in(std::filesystem::path(FUZZ_MODEL_SOURCE_DIR) / file);
            return ddd_writer::json::parse(in, nullptr, true, true);
        };
        const ddd_writer::Output base = ddd_writer::compile(read("dvc_base.json"));
        const ddd_writer::Bytes model = ddd_writer::compile(read("dvc5200.json"), &base.offsets).file;
        fuzz_write_file(dir + "/DVCBASE.DDD", std::string(base.file.begin(), base.file.end()));
        fuzz_write_file(dir + "/DVC5200.DDD", std::string(model.begin(), model.end()));
        std::u16string name = u"QX-M470", env = u"Windows x64", path = u"c:\\driver\\dorvkziu.dll",
                       data = u"c:\\driver\\DVC5200.DDD";
        DRIVER_INFO_2W info{3, name.data(), env.data(), path.data(), data.data(), path.data()};
        AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        spooler::PrinterRecord record;
        record.name = u"Fuzz Colour";
        record.driver = name;
        record.port = u"LPT1:";
        spooler::store_put_printer(record);
        std::u16string printer_name = record.name;
        HANDLE handle = nullptr;
        OpenPrinterW(printer_name.data(), &handle, nullptr);
        if (!handle || !CreateDocEventRecord(handle) || !FindDocEventRecord(handle))
            std::abort();
        return handle;
    }();
    return printer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HANDLE printer = fuzz_printer();
    if (size < 72)
        return 0;
    WORD dm_size = 0, extra = 0;
    std::memcpy(&dm_size, data + 68, 2);
    std::memcpy(&extra, data + 70, 2);
    const size_t claimed = size_t{dm_size} + extra;
    if (claimed < 72 || claimed > size)
        return 0;
    std::unique_ptr<BYTE[]> in(new BYTE[claimed]);
    std::memcpy(in.get(), data, claimed);
    DEVMODEW* out = nullptr;
    const int result = BuildCreateDcDevmode(printer, reinterpret_cast<DEVMODEW*>(in.get()), &out);
    if (out) {
        DcDevmodeTrailer trailer;
        std::memcpy(&trailer, reinterpret_cast<BYTE*>(out) + kDcDevmodeTrailerAt, sizeof trailer);
        if (result != 1 || out->dmSize != kDcDevmodePublicBytes || out->dmDriverExtra != kDcDevmodeDriverExtra ||
            trailer.trailerSize != sizeof trailer)
            __builtin_trap();
        FreeDcDevmode(out);
    } else if (result == 1 && claimed != kDcDevmodeBytes) {
        __builtin_trap();  // only a DEVMODE already in that form passes through
    }
    return 0;
}
