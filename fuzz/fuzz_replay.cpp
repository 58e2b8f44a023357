// Fuzzes the replay of recorded commands: the input's first byte chooses the replay's buffer
// size, the rest is stored as one page of the page store and replayed into a fresh rendering
// engine on a spool job of its own. The replay must end with one of its results, read nothing
// past the page and give back every counted block it took.
#include <cstdint>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "fuzz/fuzz_support.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"
#include "render/device/page_store.h"
#include "render/replay/command_replay.h"

namespace {

// The engine's records: a job of 100 dpi pages of at most 850 by 1100 dots, so that a page
// the input starts stays small.
struct EngineRecords {
    HbJobInfo job_info{};
    HbEnginePath engine_path{};
    HbIntBlock int_block{};
    HbColorBlock color_block{};
    HbDebugPath debug_path{};
    HbDataPath data_path{};
};

struct Replayer {
    HANDLE printer = nullptr;
    HbFunctionTable table{};
    DeviceChannel* channel = nullptr;
    EngineRecords records;
};

Replayer& replayer()
{
    static Replayer* made = [] {
        auto* r = new Replayer;
        fuzz_state_directory("fuzz_replay");
        if (!rt_CreateLocks(RT_MODULE_RENDERING))
            std::abort();
        spooler::PrinterRecord record;
        record.name = u"Fuzz Replay";
        record.driver = u"QX-M470";
        record.port = u"FILE:";
        spooler::store_put_printer(record);
        std::u16string name = record.name;
        if (!OpenPrinterW(name.data(), &r->printer, nullptr))
            std::abort();
        r->table.module = LoadLibraryW(win32::windows_path(FUZZ_ENGINE_PATH).c_str());
        if (!r->table.module)
            std::abort();
#define HB_RESOLVE(name)                                                                                     \
    r->table.name = win32::proc_as<decltype(&HB_##name)>(GetProcAddress(r->table.module, "HB_" #name));     \
    if (!r->table.name)                                                                                      \
        std::abort();
        HB_ENTRY_POINTS(HB_RESOLVE)
#undef HB_RESOLVE
        EngineRecords& e = r->records;
        e.job_info.size = HB_JOB_INFO_SIZE;
        e.job_info.x_resolution = e.job_info.y_resolution = 100;
        e.job_info.raster_x_resolution = e.job_info.raster_y_resolution = 100;
        e.job_info.widest_page = 850;
        e.job_info.longest_page = 1100;
        e.engine_path.size = HB_ENGINE_PATH_SIZE;
        e.engine_path.printer = r->printer;
        e.int_block.words[0] = HB_INT_BLOCK_SIZE;
        e.color_block.one = 1;
        e.color_block.colour_kind = 3;
        e.debug_path.size = HB_DEBUG_PATH_SIZE;
        e.data_path.size = HB_DATA_PATH_SIZE;
        r->channel = chan_Create(nullptr);
        if (!r->channel || chan_OpenSpooler(r->channel, r->printer) != 0)
            std::abort();
        return r;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    Replayer& r = replayer();
    DeviceChannel* channel = r.channel;
    DOC_INFO_1W info{const_cast<LPWSTR>(u"replay"), nullptr, const_cast<LPWSTR>(u"RAW")};
    if (StartDocPrinterW(r.printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
        std::abort();

    EngineRecords& e = r.records;
    HbEngineState state{};
    state.engine_path = &e.engine_path;
    state.color_block = &e.color_block;
    state.int_block = &e.int_block;
    state.table = &r.table;
    state.engine = r.table.Initialize(&e.job_info, &e.engine_path, &e.int_block, &e.color_block, &e.debug_path,
                                      &e.data_path);
    if (!state.engine)
        std::abort();
    channel->engine = &state;
    channel->allocations = 0;

    const DWORD capacity = data[0] == 0 ? 1024 : data[0];
    const DWORD length = static_cast<DWORD>(size - 1);
    if (chan_BeginRecording(channel, 0, kPageSlotBytes, 4) != 0 || chan_BeginPage(channel, 0) != 0 ||
        (length && chan_Write(channel, length, data + 1) != static_cast<int>(length)) || chan_EndPage(channel) != 0 ||
        chan_OpenStoredPage(channel, 0) != 0)
        std::abort();
    BYTE buffer[1024];
    const int result = cmd_Replay(channel, capacity, buffer);
    if (result != 0 && result != -1 && result != -3 && result != -4)
        __builtin_trap();
    // The replay reads the page's one segment, and nothing past its end.
    if (channel->blocks.position > channel->blocks.end || channel->blocks.end != length)
        __builtin_trap();
    chan_EndRecording(channel);

    r.table.Finalize(state.engine);
    hbl_DropPendingImage(channel, &state.pending);
    channel->engine = nullptr;
    if (channel->allocations != 0)
        __builtin_trap();
    AbortPrinter(r.printer);
    return 0;
}
