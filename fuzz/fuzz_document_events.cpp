// Fuzzes the document events of a printer DC in any order, with the DEVMODEs an application
// hands them (at CREATEDCPRE and RESETDCPRE) and the pointers GDI gives back at the POST
// events: the one handed out, another, or none. Every DEVMODE handed out comes out whole and
// is freed once, by its POST event, by the next PRE event or with the DC.
//
// Input: steps of an event byte, then for a PRE event a two-byte length and that many bytes of
// the application's DEVMODE (read within the bytes its header claims).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/job_settings.h"
#include "fuzz/fuzz_driver_printer.h"
#include "platform/gdi/printer/doc_event.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

// The application's DEVMODE: its bytes in a block of exactly their size, or none.
std::unique_ptr<BYTE[]> application_devmode(Input& in, std::size_t& size)
{
    size = in.byte() | (std::size_t{in.byte()} << 8);
    size = std::min(size, in.size - in.at);
    if (size == 0)
        return nullptr;
    std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
    std::memcpy(bytes.get(), in.data + in.at, size);
    in.at += size;
    return bytes;
}

void check_whole(const DEVMODEW* made)
{
    DcDevmodeTrailer trailer;
    std::memcpy(&trailer, reinterpret_cast<const BYTE*>(made) + kDcDevmodeTrailerAt, sizeof trailer);
    if (made->dmSize != kDcDevmodePublicBytes || made->dmDriverExtra != kDcDevmodeDriverExtra ||
        trailer.trailerSize != sizeof trailer)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HANDLE printer = fuzz_driver_printer("fuzz_document_events");
    Input in{data, size};
    DEVMODEW* handed = nullptr;  // what the last PRE event handed out
    std::vector<BYTE> stranger(kDcDevmodeBytes);
    for (int step = 0; step < 16 && in.more(); ++step) {
        const std::uint8_t choice = in.byte();
        switch (choice % 6) {
        case 0:
        case 1: {  // CREATEDCPRE or RESETDCPRE
            std::size_t length = 0;
            std::unique_ptr<BYTE[]> bytes = application_devmode(in, length);
            // An application's DEVMODE holds what its header claims (GDI reads it so); other
            // bytes are no DEVMODE, and the event gets none.
            DEVMODEW* asked = nullptr;
            if (length >= 72) {
                WORD dm_size = 0, extra = 0;
                std::memcpy(&dm_size, bytes.get() + 68, 2);
                std::memcpy(&extra, bytes.get() + 70, 2);
                const std::size_t claimed = std::size_t{dm_size} + extra;
                if (claimed >= 72 && claimed <= length)
                    asked = reinterpret_cast<DEVMODEW*>(bytes.get());
            }
            DEVMODEW* out = nullptr;
            int result = 0;
            if (choice % 6 == 0) {
                // A new DC: the last one has gone with its record.
                DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
                handed = nullptr;
                std::u16string device = u"Fuzz Colour";
                DOCEVENT_CREATEDCPRE pre{nullptr, device.data(), asked, (choice & 0x40) != 0};
                result = DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof out, &out);
            } else {
                result = DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_RESETDCPRE, sizeof asked, &asked, sizeof out, &out);
            }
            if (out != nullptr) {
                check_whole(out);
                handed = out;
            }
            (void)result;
            break;
        }
        case 2:
        case 3: {  // CREATEDCPOST or RESETDCPOST, with what GDI gives back
            DEVMODEW* back = (choice & 0x80) ? reinterpret_cast<DEVMODEW*>(stranger.data()) : handed;
            if (choice & 0x40)
                back = nullptr;
            DrvDocumentEvent(printer, nullptr, choice % 6 == 2 ? DOCUMENTEVENT_CREATEDCPOST : DOCUMENTEVENT_RESETDCPOST,
                             sizeof back, &back, 0, nullptr);
            if (back == handed && back != nullptr)
                handed = nullptr;  // freed
            break;
        }
        case 4: {  // the job's id after STARTDOC, on no DC
            DWORD job = in.byte();
            DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr);
            break;
        }
        default:  // the DC goes, and its record with what it holds
            DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
            handed = nullptr;
            break;
        }
    }
    // The record lives on for the next input, as the run's printer DC.
    DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    if (!CreateDocEventRecord(printer))
        __builtin_trap();
    return 0;
}
