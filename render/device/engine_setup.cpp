// The engine's life for one document: counted blocks, the engine's file name, its loading, the
// set-up in its order and the teardown with the count check.
#include "render/device/engine_binding.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "platform/win32/file_io.h"
#include "render/base/temp_register.h"
#include "render/device/device_channel.h"
#include "render/device/engine_init_records.h"
#include "render/pdev.h"

namespace {

constexpr WORD kEngineFileNumber = 12;
constexpr WCHAR kEngineTitle[] = u"QMRTDecmp.DLL Load Error!";

// The engine's name as the model data gives it: scanning back from the fourth character from
// the end (the last one for names of at most three) to the second, the first "?" found before
// an "S" or "s" turns the two into "zd"; a "?" before anything else leaves the name as it is.
void derive_engine_name(std::u16string* name)
{
    const std::size_t length = name->size();
    if (length < 2)
        return;
    std::size_t at = length > 3 ? length - 4 : length - 1;
    for (; at >= 1; --at) {
        if ((*name)[at] != u'?')
            continue;
        const WCHAR next = at + 1 < length ? (*name)[at + 1] : 0;
        if (next == u'S' || next == u's')
            name->replace(at, 2, u"zd");
        else
            hbl_DebugTrace(u"ddd_GetDLLName Error", u"QMRTDecmp.DLL Name missing Error!");
        return;
    }
}

// Finds every entry point in slot order; false when one is missing.
bool resolve_entry_points(HbFunctionTable* table)
{
#define HB_RESOLVE(name) table->name = win32::proc_as<decltype(&HB_##name)>(GetProcAddress(table->module, "HB_" #name));
    HB_ENTRY_POINTS(HB_RESOLVE)
#undef HB_RESOLVE
#define HB_PRESENT(name) &&table->name != nullptr
    return true HB_ENTRY_POINTS(HB_PRESENT);
#undef HB_PRESENT
}

}  // namespace

void hbl_DebugTrace(LPCWSTR caption, LPCWSTR text)
{
    log_Print(u"%s: %s", caption, text);
}

void hbl_DropPendingImage(DeviceChannel* channel, HbPendingImage* pending)
{
    CD_FREE(channel, pending->palette);
    CD_FREE(channel, pending->data);
    CD_FREE(channel, pending->command);
    *pending = HbPendingImage{};
}

void* CD_MALLOC(DeviceChannel* channel, DWORD size)
{
    if (!channel || size == 0)
        return nullptr;
    void* block = std::calloc(1, size);
    if (block)
        ++channel->allocations;
    return block;
}

void CD_FREE(DeviceChannel* channel, void* block)
{
    if (!block)
        return;
    std::free(block);
    if (channel)
        --channel->allocations;
}

LONG hbl_ScaleRound(LONG a, LONG b, LONG c)
{
    return hbl_ScaleRoundF(a, b, c, nullptr);
}

LONG hbl_ScaleRoundF(LONG a, LONG b, LONG c, float* exact)
{
    if (c == 0) {
        if (exact)
            *exact = 0;
        return 0;
    }
    const long long product = static_cast<long long>(a) * b;
    const long long quotient = product / c;
    const long long remainder = product % c;
    if (exact)
        *exact = static_cast<float>(static_cast<double>(product) / c);
    return static_cast<LONG>(quotient + (10 * remainder / c > 4 ? 1 : 0));
}

int hbl_LoadEngine(PDEV* pdev, HbEngineState* state)
{
    if (!pdev || !state)
        return -1;
    WCHAR* given = ddd_GetDLLName(pdev->printer, kEngineFileNumber);
    if (!given) {
        hbl_DebugTrace(u"ddd_GetDLLName Error", kEngineTitle);
        return -1;
    }
    std::u16string name = given;
    std::free(given);
    derive_engine_name(&name);
    auto* table = static_cast<HbFunctionTable*>(CD_MALLOC(pdev->channel, sizeof(HbFunctionTable)));
    if (!table) {
        hbl_DebugTrace(u"CD_MALLOC Error", kEngineTitle);
        return -1;
    }
    table->module = LoadLibraryW(name.c_str());
    if (!table->module) {
        hbl_DebugTrace(u"LoadLibrary Error", kEngineTitle);
        CD_FREE(pdev->channel, table);
        return -1;
    }
    if (!resolve_entry_points(table)) {
        // An engine that cannot serve every call is not kept loaded.
        hbl_DebugTrace(u"GetProcAddress Error", kEngineTitle);
        FreeLibrary(table->module);
        CD_FREE(pdev->channel, table);
        return -1;
    }
    state->table = table;
    return 0;
}

int hbl_Setup(PDEV* pdev)
{
    if (!pdev || !pdev->channel || !pdev->channel->spooler)
        return -1;
    DeviceChannel* channel = pdev->channel;
    if (channel->engine)
        hbl_Teardown(channel);  // an engine of an earlier document never stays behind
    channel->allocations = 0;
    auto* state = static_cast<HbEngineState*>(CD_MALLOC(channel, sizeof(HbEngineState)));
    if (!state)
        return -1;
    channel->engine = state;
    if (hbl_BuildIntBlock(pdev, state) != 0 || hbl_BuildEnginePath(pdev, state) != 0 ||
        hbl_LoadEngine(pdev, state) != 0 || hbl_BuildColorBlock(pdev, state) != 0 ||
        hbl_BuildJobInfo(pdev, state) != 0 || hbl_BuildDebugPath(pdev, state) != 0 ||
        hbl_Initialize(pdev, state) != 0)
        return -1;
    return 0;
}

int hbl_Teardown(DeviceChannel* channel)
{
    if (!channel || !channel->engine)
        return 0;
    HbEngineState* state = channel->engine;
    int result = 0;
    if (state->table && state->engine)
        result = state->table->Finalize(state->engine);
    hbl_DropPendingImage(channel, &state->pending);
    for (void* record : {static_cast<void*>(state->color_block), static_cast<void*>(state->int_block),
                         static_cast<void*>(state->engine_path), static_cast<void*>(state->job_info),
                         static_cast<void*>(state->job_header), static_cast<void*>(state->job_trailer),
                         static_cast<void*>(state->debug_path)})
        CD_FREE(channel, record);
    if (state->table) {
        FreeLibrary(state->table->module);
        CD_FREE(channel, state->table);
    }
    // The engine is done with the file made for it.
    if (state->engine_file[0]) {
        DeleteFileW(state->engine_file);
        tmpf_Unregister(state->engine_file);
    }
    CD_FREE(channel, state);
    channel->engine = nullptr;
    if (channel->allocations > 0)
        hbl_DebugTrace(u"Memory Error", u"Global memory is left over.");
    return result;
}
