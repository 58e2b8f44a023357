// OpenPrinterA, EnumPrintersA and GetPrinterDriverA: the wide calls' answers repacked with
// ANSI texts in the caller's buffer by the same two-call size protocol.
#include <cstring>
#include <string>
#include <vector>

#include "platform/spooler/devmode_ansi.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/record_packer.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/last_error.h"

namespace spooler {
namespace {

// Packs a wide text as ANSI; a null text stays null.
LPSTR pack_text(RecordPacker& packer, LPCWSTR text)
{
    if (text == nullptr)
        return nullptr;
    // The length is taken after conversion, since the ANSI text can differ in length from the wide
    // one. The added byte is the terminator that c_str() guarantees, and alignment 1 lets strings
    // sit back to back.
    const std::string bytes = win32::wide_to_ansi(text);
    return static_cast<LPSTR>(packer.blob(bytes.c_str(), static_cast<DWORD>(bytes.size() + 1), 1));
}

// Packs a zero-separated list ended by an empty item, as ANSI.
LPSTR pack_list(RecordPacker& packer, LPCWSTR list)
{
    if (list == nullptr)
        return nullptr;
    std::size_t length = 0;
    // Each step skips one item and its zero; an empty item stops the walk. For "a", "bc" and the
    // closing zero, length goes 0, 2, 5, and list[5] is 0.
    while (list[length] != 0)
        length += std::char_traits<char16_t>::length(list + length) + 1;
    // The explicit length carries the inner zeros through the conversion, where a plain pointer
    // would stop at the first item. The list's closing zero lies outside that length, so it is
    // added back afterwards.
    std::string bytes = win32::wide_to_ansi({list, length});
    bytes.push_back(0);
    return static_cast<LPSTR>(packer.blob(bytes.data(), static_cast<DWORD>(bytes.size()), 1));
}

// An empty conversion result becomes a null pointer in the record. Otherwise the structure goes in
// at the packer's default alignment of 8, unlike the byte-aligned strings.
DEVMODEA* pack_devmode(RecordPacker& packer, const DEVMODEW* devmode)
{
    const std::vector<BYTE> ansi = devmode_to_ansi(devmode);
    return ansi.empty() ? nullptr : static_cast<DEVMODEA*>(packer.blob(ansi.data(), static_cast<DWORD>(ansi.size())));
}

// Packs one printer's strings and device mode from the buffer's end, then copies its record into
// slot `index` at the front. It runs in full even when nothing can be written, because each blob
// still adds to the needed size.
void pack_printer_2(RecordPacker& packer, DWORD index, const PRINTER_INFO_2W& w)
{
    PRINTER_INFO_2A a{};
    a.pServerName = pack_text(packer, w.pServerName);
    a.pPrinterName = pack_text(packer, w.pPrinterName);
    a.pShareName = pack_text(packer, w.pShareName);
    a.pPortName = pack_text(packer, w.pPortName);
    a.pDriverName = pack_text(packer, w.pDriverName);
    a.pComment = pack_text(packer, w.pComment);
    a.pLocation = pack_text(packer, w.pLocation);
    a.pDevMode = pack_devmode(packer, w.pDevMode);
    a.pSepFile = pack_text(packer, w.pSepFile);
    a.pPrintProcessor = pack_text(packer, w.pPrintProcessor);
    a.pDatatype = pack_text(packer, w.pDatatype);
    a.pParameters = pack_text(packer, w.pParameters);
    a.Attributes = w.Attributes;
    a.Priority = w.Priority;
    a.DefaultPriority = w.DefaultPriority;
    a.StartTime = w.StartTime;
    a.UntilTime = w.UntilTime;
    a.Status = w.Status;
    a.cJobs = w.cJobs;
    a.AveragePPM = w.AveragePPM;
    // Copied last, because the pointers are known only after packing. Once any blob has failed to
    // fit, fixed() returns null and this record is skipped, though records of earlier printers may
    // already be in the buffer.
    if (LPBYTE at = packer.fixed(index * sizeof a))
        std::memcpy(at, &a, sizeof a);
}

void pack_driver(RecordPacker& packer, DWORD level, const BYTE* wide)
{
    if (level == 1) {
        DRIVER_INFO_1A a{pack_text(packer, reinterpret_cast<const DRIVER_INFO_1W*>(wide)->pName)};
        if (LPBYTE at = packer.fixed(0))
            std::memcpy(at, &a, sizeof a);
        return;
    }
    // The level-2 record begins the level-3 one, in both forms.
    DRIVER_INFO_3W w{};
    // A level-2 answer is only sure to hold the shorter record, so no more than that is read; the
    // level-3 fields of w stay zero.
    std::memcpy(&w, wide, level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
    DRIVER_INFO_3A a{};
    a.cVersion = w.cVersion;
    a.pName = pack_text(packer, w.pName);
    a.pEnvironment = pack_text(packer, w.pEnvironment);
    a.pDriverPath = pack_text(packer, w.pDriverPath);
    a.pDataFile = pack_text(packer, w.pDataFile);
    a.pConfigFile = pack_text(packer, w.pConfigFile);
    if (level == 3) {
        a.pHelpFile = pack_text(packer, w.pHelpFile);
        a.pDependentFiles = pack_list(packer, w.pDependentFiles);
        a.pMonitorName = pack_text(packer, w.pMonitorName);
        a.pDefaultDataType = pack_text(packer, w.pDefaultDataType);
    }
    // For level 2 only the leading part is copied, matching the fixed size the packer was given,
    // so the strings behind it are not overwritten.
    if (LPBYTE at = packer.fixed(0))
        std::memcpy(at, &a, level == 3 ? sizeof(DRIVER_INFO_3A) : sizeof(DRIVER_INFO_2A));
}

// The whole answer of a wide call of the size protocol; false with its error when it fails.
template <typename Call>
bool wide_answer(std::vector<BYTE>& buffer, Call call)
{
    DWORD needed = 0;
    buffer.clear();
    // The first try passes no buffer and learns the size. Later tries allow for an answer that
    // grows between two calls; after four, the caller sees the last insufficient-buffer error.
    for (int tries = 0; tries < 4; ++tries) {
        if (call(buffer.empty() ? nullptr : buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
            return true;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        buffer.assign(needed, 0);
    }
    return false;
}

// Ends an ANSI call of the size protocol with the packer's answer.
BOOL finish(const RecordPacker& packer, LPDWORD needed)
{
    // Stored on success as well as failure. The figure includes alignment slack: "RAW" counts 4
    // bytes plus 1, though it occupies 4, so a buffer of this size holds the same answer.
    if (needed != nullptr)
        *needed = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

}  // namespace
}  // namespace spooler

using namespace spooler;

extern "C" BOOL OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSA* pDefault)
{
    win32::WideArgument name(pPrinterName);
    if (!name.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A copy gives OpenPrinterW the writable pointer it takes. Whether the name was null is still
    // asked of the argument, so null is not turned into an empty name.
    std::u16string printer = name.get() != nullptr ? std::u16string(name.get()) : std::u16string();
    if (pDefault == nullptr)
        return OpenPrinterW(name.get() != nullptr ? printer.data() : nullptr, phPrinter, nullptr);
    win32::WideArgument datatype(pDefault->pDatatype);
    std::u16string wide_type = datatype.get() != nullptr ? std::u16string(datatype.get()) : std::u16string();
    std::vector<BYTE> devmode = devmode_to_wide(pDefault->pDevMode);
    // Holds pointers into wide_type and devmode, so both must outlive the OpenPrinterW call.
    PRINTER_DEFAULTSW defaults{datatype.get() != nullptr ? wide_type.data() : nullptr,
                               devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()),
                               pDefault->DesiredAccess};
    return OpenPrinterW(name.get() != nullptr ? printer.data() : nullptr, phPrinter, &defaults);
}

extern "C" BOOL EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                              LPDWORD pcReturned)
{
    if (pcbNeeded == nullptr || pcReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    win32::WideArgument name(Name);
    std::u16string wide_name = name.get() != nullptr ? std::u16string(name.get()) : std::u16string();
    std::vector<BYTE> wide;
    DWORD count = 0;
    if (!wide_answer(wide, [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
            return EnumPrintersW(Flags, name.get() != nullptr ? wide_name.data() : nullptr, 2, buffer, size, needed, &count);
        }))
        return FALSE;
    // With no printers the fixed size is 0, which the packer accepts even with a null buffer: the
    // call then succeeds with 0 bytes needed and a count of 0.
    RecordPacker packer(pPrinterEnum, cbBuf, static_cast<DWORD>(count * sizeof(PRINTER_INFO_2A)));
    for (DWORD i = 0; i < count; ++i) {
        PRINTER_INFO_2W w;
        // The copied record's pointers still lead into `wide`, which must stay unchanged until
        // packing is done.
        std::memcpy(&w, wide.data() + i * sizeof w, sizeof w);
        pack_printer_2(packer, i, w);
    }
    if (!finish(packer, pcbNeeded))
        return FALSE;
    *pcReturned = count;
    return TRUE;
}

extern "C" BOOL GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                  LPDWORD pcbNeeded)
{
    if (Level < 1 || Level > 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    win32::WideArgument environment(pEnvironment);
    std::u16string wide_environment = environment.get() != nullptr ? std::u16string(environment.get()) : std::u16string();
    std::vector<BYTE> wide;
    if (!wide_answer(wide, [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
            return GetPrinterDriverW(hPrinter, environment.get() != nullptr ? wide_environment.data() : nullptr, Level,
                                     buffer, size, needed);
        }))
        return FALSE;
    // Indexed directly by level, so slot 0 is only a filler; the range check above keeps the index
    // within 1 to 3.
    static const DWORD kFixed[] = {0, sizeof(DRIVER_INFO_1A), sizeof(DRIVER_INFO_2A), sizeof(DRIVER_INFO_3A)};
    RecordPacker packer(pDriverInfo, cbBuf, kFixed[Level]);
    pack_driver(packer, Level, wide.data());
    return finish(packer, pcbNeeded);
}
