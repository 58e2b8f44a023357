// Fuzzes the DEVMODE an application hands to CreateDC: as the DC's DEVMODE it is either passed
// through (already in that form) or read within the bytes its header claims and merged into
// the printer's, which always comes out whole with its trailer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/job_settings.h"
#include "fuzz/fuzz_driver_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HANDLE printer = fuzz_driver_printer("fuzz_createdc_devmode");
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
