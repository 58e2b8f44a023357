// Turning a supported device's id and its status record into the port's status values.
#include <cstring>
#include <iterator>

#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_option_cache.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/status/lm_tray_list.h"
#include "platform/win32/clock.h"

namespace {

// Decodes a printer's device id into the port's status values and installed options.
// DecodeDeviceId stores maker and model, then unpacks the status field into a fixed-size record
// that LmDecodeStatusRecordValues spreads over the values while holding the channel lock. The
// device state runs through that work: it is derived from the record's code, may be changed by the
// tray step and is then settled by decode_state. Job records are ejected or finished only after
// the lock is released. DecodeIdentity is the shorter path that takes maker and model alone.
constexpr WORD kManualTrayId = 2001;
constexpr std::size_t kMostIdentityText = 63;
constexpr DWORD kReplacedBeforeUseOffset = 58;
constexpr DWORD kEndStatePollsToFinish = 3;
constexpr DWORD kEndHandOverQuietMs = 3000;  // after LmEndDocPort a poller waits this long to eject
constexpr DWORD kSysNameBytes = 32;
constexpr DWORD kTrayEntryWords = 8;

bool write_dword(LmPortContext* port, const char* name, DWORD value)
{
    return LmWriteStatusValue(port, name, &value, sizeof value);
}

// Marks the row whether or not the last write changed its value. Without a status table, or
// without a row of that name, nothing happens.
void mark_dirty(LmPortContext* port, const char* name)
{
    if (port->status.statusVariables == nullptr) return;
    if (StatusVariable* row = LookupStatusVariable(name, port->status.statusVariables, port)) row->dirty = 1;
}

// A text value of at most 63 characters into a row of `size` bytes.
bool write_text(LmPortContext* port, const char* name, const char* value, std::size_t length, std::size_t size)
{
    // The zero fill clears what a longer old value left in the row and supplies the terminator: 40
    // characters for a 32-byte row keep 31 and a zero. `size` bytes are read from this array, so a
    // row may not be larger than 64.
    char text[64] = {};
    if (length > kMostIdentityText) length = kMostIdentityText;
    if (length >= size) length = size - 1;
    std::memcpy(text, value, length);
    return LmWriteStatusValue(port, name, text, static_cast<DWORD>(size));
}

// `modelKeyToo` decides whether "MODEL:" is accepted beside "MDL:". Without it the model is also
// stored as the LM_SysName option, so only the DecodeDeviceId path sets that option.
bool decode_identity_pairs(const char* id, std::size_t length, LmPortContext* port, bool modelKeyToo)
{
    static const char* const kMakerKeys[] = {"MANUFACTURER:", "MFG:"};
    static const char* const kModelKeys[] = {"MDL:", "MODEL:"};
    bool changed = false;
    std::size_t n = 0;
    if (const char* v = LmDeviceIdValue(id, length, kMakerKeys, std::size(kMakerKeys), &n))
        changed |= write_text(port, "PrinterManufacturer", v, n, 32);
    if (const char* v = LmDeviceIdValue(id, length, kModelKeys, modelKeyToo ? 2 : 1, &n)) {
        changed |= write_text(port, "PrinterModel", v, n, 64);
        if (!modelKeyToo) {
            // A fixed 32-byte field padded with zeros; a model name of 32 bytes or more fills it
            // and leaves no terminator.
            BYTE name[kSysNameBytes] = {};
            std::memcpy(name, v, n < sizeof name ? n : sizeof name);
            LmSetInstalledOption(port, "LM_SysName", name, sizeof name);
        }
    }
    return changed;
}

// Builds the tray values from the words at 30 and 48. It may also replace the state the caller
// passes in, so it has to run before decode_state uses that state.
bool decode_trays(const BYTE* record, LmPortContext* port, LONG* state)
{
    bool changed = false;
    const WORD manual = LmRecordWord(record, 30);
    const DWORD classIndex = (manual >> 14) & 0x3;
    BYTE bins[4 + 12] = {};
    signed char level = 0;
    if (classIndex != 0) {
        static const WORD kTrayClass[4] = {0, 2001, 1, 3};
        const DWORD count = 1;
        const WORD paper = 0xFFFF;
        // Bits 14 and 15 choose the tray class and bit 12 the level. A word of 0x9000 gives index
        // 2, so class 1, and level -2, stored as byte 0xFE. Index 0 means no manual tray, and then
        // only the 4-byte count of 0 is written.
        level = (manual & 0x1000) != 0 ? -2 : 0;
        std::memcpy(bins, &count, 4);
        std::memcpy(bins + 4, &kManualTrayId, 2);
        std::memcpy(bins + 6, &kTrayClass[classIndex], 2);
        std::memcpy(bins + 8, &paper, 2);
        bins[10] = static_cast<BYTE>(level);
        bins[11] = 15;
    }
    changed |= LmWriteStatusValue(port, "PrinterBinConfig", bins, classIndex != 0 ? 16 : 4);
    // The input trays the installer and the driver learn: the manual-feed tray or none, unless
    // the id lists them (lm_tray_list.h).
    LONG trays[1 + kTrayEntryWords] = {0};
    if (classIndex != 0) {
        static const LONG kManualTrayEntry[kTrayEntryWords] = {1, 3, 1, 0, 10000, -1, -1, 3};
        trays[0] = 1;
        std::memcpy(trays + 1, kManualTrayEntry, sizeof kManualTrayEntry);
    }
    // The size follows the count: 36 bytes, the count and eight LONGs, with the manual tray, or 4
    // bytes for a lone 0.
    LmSetInstalledOption(port, "LM_InputTray", reinterpret_cast<const BYTE*>(trays),
                         static_cast<DWORD>(sizeof(LONG) * (1 + (classIndex != 0 ? kTrayEntryWords : 0))));
    if (port->records.jobRecordsHead != nullptr) {
        write_dword(port, "CurrentFeeder", classIndex != 0 ? kManualTrayId : 0);
        mark_dirty(port, "CurrentFeeder");
    }

    const WORD paper = LmRecordWord(record, 48);
    static const WORD kFeederTray[8] = {kManualTrayId, 1, 2, 0, 0, 0, 0, 0};
    const LmPaperSizeRow& size = LmPaperSizeOf(paper & 0x3F);
    BYTE noPaper[8] = {};
    // The word packs three fields: size in bits 0 to 5, type in bits 7 to 12 and feeder in bits 13
    // to 15. 0x2081 gives size 1, type 1 and feeder 1, which the table maps to tray 1.
    std::memcpy(noPaper, &kFeederTray[(paper >> 13) & 0x7], 2);
    std::memcpy(noPaper + 2, &size.dmPaper, 2);
    noPaper[4] = LmPaperTypeOf((paper >> 7) & 0x3F);
    std::memcpy(noPaper + 6, &size.feedFlags, 2);
    const bool manualLevelZero = classIndex != 0 && level == 0;
    port->status.manualTrayEmptyIdle = 0;
    // State 22 with the manual tray at level 0 depends on the port's jobs: with a job record it
    // becomes 34, without one the state stays and only the idle flag is raised. The flag is
    // cleared just above, so it never outlives the record that raised it.
    if (*state == 22 && manualLevelZero) {
        if (port->records.jobRecordsHead != nullptr)
            *state = 34;
        else
            port->status.manualTrayEmptyIdle = 1;
    }
    changed |= LmWriteStatusValue(port, "ErrNoPaper2", noPaper, sizeof noPaper);
    return changed;
}

bool decode_options(const BYTE* record, LmPortContext* port)
{
    bool changed = false;
    // The four words at 16, 18, 20 and 22 stand for options 8001 to 8004. Bit 0x20 set in the word
    // at 18 adds 8002, and clear removes it; only a result of 1 counts as a change.
    for (DWORD i = 0; i < 4; ++i) {
        const WORD field = LmRecordWord(record, 16 + 2 * i);
        const WORD id = static_cast<WORD>(8001 + i);
        if ((field & 0x20) != 0)
            changed |= AddPrinterOption(id, 0, 1, port) == 1;
        else
            changed |= RemovePrinterOption(id, 0, port) == 1;
    }
    return changed;
}

bool decode_errors(const BYTE* record, LmPortContext* port)
{
    bool changed = false;
    // The word at 4 becomes the high half and the word at 6 the low half: 0x0012 and 0x0034 give
    // 0x00120034.
    changed |= write_dword(port, "ErrHWError", (DWORD{LmRecordWord(record, 4)} << 16) | LmRecordWord(record, 6));
    changed |= write_dword(port, "ErrHWErrorDetail", LmRecordDword(record, 8));
    BYTE supplies[4];
    // Reads the same four words as decode_options, together with the byte that
    // LmDecodeStatusRecordValues has put at offset 58 beforehand.
    for (DWORD i = 0; i < 4; ++i)
        supplies[i] = LmSupplyErrorCode(LmRecordWord(record, 16 + 2 * i), record[kReplacedBeforeUseOffset]);
    changed |= LmWriteStatusValue(port, "ErrSupplies", supplies, sizeof supplies);
    const BYTE periodic[4] = {LmPeriodicErrorCode(LmRecordWord(record, 28)), 0x02, 0xFF, 0x00};
    changed |= LmWriteStatusValue(port, "ErrPeriodicChange", periodic, sizeof periodic);
    return changed;
}

// The installed options of the record: memory, and the units nothing reports (0).
void store_device_facts(const BYTE* record, LmPortContext* port)
{
    // The byte counts units of 32 MB: 4 gives 128 MB and 131072 KB. A byte of 0 is stored here as
    // 0, whereas PrinterMemory then keeps its earlier value.
    const DWORD mb = DWORD{record[13]} * 32;
    const DWORD kb = mb * 1024;
    LmSetInstalledOption(port, "LM_MemorySizeInMByte", reinterpret_cast<const BYTE*>(&mb), sizeof mb);
    LmSetInstalledOption(port, "LM_MemorySizeInKByte", reinterpret_cast<const BYTE*>(&kb), sizeof kb);
    const WORD none = 0;
    for (const char* name : {"LM_HardDisk", "LM_RamDisk", "LM_DuplexModule", "LM_Finisher"})
        LmSetInstalledOption(port, name, reinterpret_cast<const BYTE*>(&none), sizeof none);
    LmStampInstalledOptions(port);
}

// A job handed over at LmEndDocPort that the device reports finished: every record's job
// is told its last page left. A running poller waits one poll and the quiet time first.
bool hand_over_ended_job(LmPortContext* port)
{
    // trailerDone is used up by a hand-over, so one ended job is ejected once however many polls
    // still show an end state.
    if (!port->job.trailerDone) return false;
    // With a poller running, the first poll only clears jobJustEnded. If the job ended at tick
    // 10000, a first poll at 14000 still waits and one at 14500 hands over, being 4500 ms past the
    // end. The unsigned difference also holds when the tick count wraps.
    if ((port->jobFlags & LM_JOB_POLLER_RUNS) != 0 &&
        (port->job.jobJustEnded || GetTickCount() - port->job.jobEndTick < kEndHandOverQuietMs)) {
        port->job.jobJustEnded = 0;
        return false;
    }
    port->job.trailerDone = 0;
    port->job.jobEndTick = 0;
    port->job.jobJustEnded = 1;
    return true;
}

// Returns through `finish` whether the job records are to be finished and through `eject`
// whether their jobs are to be told the last page left.
bool decode_state(const BYTE* record, LmPortContext* port, LONG state, bool* finish, bool* eject)
{
    bool changed = false;
    store_device_facts(record, port);
    // A job cancelled while printing does not count as running, so an end state may still lead to
    // its hand-over.
    const bool jobRunning = (port->jobFlags & LM_JOB_ACTIVE) != 0 && (port->jobFlags & LM_JOB_CANCELLED_WHILE_PRINTING) == 0;
    const bool endState = state == 43 || state == 45 || state == 49 || state == 50 || state == 52;
    if (endState && !jobRunning) {
        port->job.deviceEndSeen = 1;
        *eject = hand_over_ended_job(port);
    }
    // Records of jobs the device has finished go after three such polls in a row.
    if (endState && port->records.jobRecordsHead != nullptr && (port->jobFlags & LM_JOB_ACTIVE) == 0) {
        // The polls must follow one another: counts 1 and 2 only wait, the third asks for the
        // finish and starts again at 0. Any poll without an end state, without records or with an
        // active job resets the count.
        if (++port->status.endStatePolls >= kEndStatePollsToFinish) {
            port->status.endStatePolls = 0;
            *finish = true;
        }
    } else {
        port->status.endStatePolls = 0;
    }
    if (state == 7) port->job.deviceEndSeen = 1;
    if (record[12] == 2 && state != 40 && port->records.jobRecordsHead == nullptr) port->job.deviceEndSeen = 1;
    // State 4 and the other states make opposite calls for bit 0x4. After a cancel during printing
    // the reverse call is left out, so the bit is not touched by this step.
    if (state == 4)
        UpdateJobStatusBits(port, 0x4, 0);
    else if ((port->jobFlags & LM_JOB_CANCELLED_WHILE_PRINTING) == 0)
        UpdateJobStatusBits(port, 0, 0x4);
    // Changed only now, because the test above has to see the 40. The stored state, the status
    // words and the icon all follow the 54.
    if (record[24] == 1 && state == 40) state = 54;
    changed |= write_dword(port, "PrinterExtConfig", record[25] == 1 && state == 52 ? 2 : 0);
    port->status.deviceState = state;
    const LmStateRow* row = LmStateRowOf(state);
    // A state without a row in the table gives three zero words and icon 0, so nothing of the
    // previous state stays on display.
    const DWORD words[3] = {row ? row->words[0] : 0, row ? row->words[1] : 0, row ? row->words[2] : 0};
    LmWriteStatusValue(port, "PrinterStatus", words, sizeof words);
    mark_dirty(port, "PrinterStatus");
    changed |= write_dword(port, "IconState", row ? row->icon : 0);
    return true;
}

}  // namespace

bool LmDecodeStatusRecordValues(const BYTE* source, LmPortContext* port)
{
    // Works on a copy, because the byte at offset 58 is overwritten below and the caller's record
    // must stay as it was.
    BYTE record[LM_STATUS_RECORD_SIZE];
    std::memcpy(record, source, sizeof record);
    bool changed = false;
    EnterCriticalSection(port->channel.channelLock);
    const DWORD code = LmRecordDword(record, 0);
    changed |= write_dword(port, "FWStatus", code);
    mark_dirty(port, "FWStatus");
    // Codes 0x0D09 to 0x0D0C name one of four supplies, so 0x0D0A gives 1; any other code gives
    // 255. It has to be set before decode_errors reads it.
    record[kReplacedBeforeUseOffset] =
        code >= 0x0D09 && code <= 0x0D0C ? static_cast<BYTE>(code - 0x0D09) : static_cast<BYTE>(255);
    LONG state = LmDeviceStateOf(code);
    port->status.supplyStateFlag = state == 19 || state == 43 || state == 45;

    if (record[13] != 0) changed |= write_dword(port, "PrinterMemory", DWORD{record[13]} * 32 * 1024);
    // Flips the low eight bits and keeps the high ones: 0x00FE gives 1, and 0x00FF gives 0.
    changed |= write_dword(port, "ErrCoverOpen", LmRecordWord(record, 14) ^ 0x00FFu);
    BYTE toner[4];
    for (DWORD i = 0; i < 4; ++i) toner[i] = LmTonerRemain(LmRecordWord(record, 16 + 2 * i));
    changed |= LmWriteStatusValue(port, "TonerRemain", toner, sizeof toner);
    changed |= write_dword(port, "ErrPaperJam", LmRecordDword(record, 52));
    changed |= decode_trays(record, port, &state);
    changed |= decode_options(record, port);
    changed |= decode_errors(record, port);
    bool finish = false;
    bool eject = false;
    changed |= decode_state(record, port, state, &finish, &eject);
    LeaveCriticalSection(port->channel.channelLock);
    // Both calls run after the channel lock is released; decode_state only notes what is due. The
    // eject comes first because it needs the job records that finishing takes away.
    if (eject) EjectAllJobRecords(port);
    if (finish) FinishJobRecords(port, false);
    return changed;
}

// The order matters for the trays: the status record stores its own LM_InputTray, so a tray list
// from the id has to be decoded after it or the record's manual tray would replace it.
bool DecodeDeviceId(const char* id, std::size_t length, LmPortContext* port)
{
    bool changed = decode_identity_pairs(id, length, port, false);
    static const char* const kCommandKeys[] = {"CMD:"};
    std::size_t n = 0;
    // No command set is known by name, so the list always holds none.
    if (LmDeviceIdValue(id, length, kCommandKeys, 1, &n) != nullptr) {
        const DWORD none = 0;
        changed |= LmWriteStatusValue(port, "EmulationInfo", &none, sizeof none);
    }
    static const char* const kStatusKeys[] = {"STS:"};
    if (const char* field = LmDeviceIdValue(id, length, kStatusKeys, 1, &n)) {
        // Filled from the status field and used only when DecodeStatusRecord returns 1; otherwise
        // the port keeps its earlier status values.
        BYTE record[LM_STATUS_RECORD_SIZE];
        if (DecodeStatusRecord(field, n, record) == 1 && LmDecodeStatusRecordValues(record, port)) {
            LmPublishStatus(port);
            PushPortStatusAll(port);
            changed = true;
        }
    }
    // A printer that lists its trays answers them in place of the record's manual-feed tray.
    LmDecodeTrayList(id, length, port);
    if (changed) LmPublishStatus(port);
    return changed;
}

// Accepts both model keys, leaves LM_SysName and the status field alone, and publishes only when
// maker or model changed.
void DecodeIdentity(const char* id, std::size_t length, LmPortContext* port)
{
    if (decode_identity_pairs(id, length, port, true)) LmPublishStatus(port);
}
