// The stamp store as the setting rules see it: the printer's model data names the machine-wide
// seed of the current user's stamps, so each answer opens the printer's context for itself.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"

namespace {

// The printer's model context and its seed base; empty when either cannot be had.
struct PrinterStamps {
    explicit PrinterStamps(HANDLE printer) : context(ddd_OpenContext(printer))
    {
        if (context && (ddd_GetRegistryKeyName(&context->primary, 0, &seed_base) != DDD_OK || !seed_base)) {
            std::free(seed_base);
            seed_base = nullptr;
        }
    }
    ~PrinterStamps()
    {
        std::free(seed_base);
        if (context)
            ddd_CloseContext(context);
    }
    PrinterStamps(const PrinterStamps&) = delete;
    PrinterStamps& operator=(const PrinterStamps&) = delete;
    bool usable() const { return context && seed_base; }
    DddContext* context = nullptr;
    WCHAR* seed_base = nullptr;
};

int count_stored(HANDLE printer)
{
    PrinterStamps stamps(printer);
    int count = 0;
    if (!stamps.usable() || stamp_CountStamps(printer, &count, stamps.context, stamps.seed_base) != STAMP_DONE)
        return -1;
    return count;
}

bool read_bitmap_path_start(HANDLE printer, const WCHAR* name, WORD* field)
{
    PrinterStamps stamps(printer);
    BYTE record[kStampRecordBytes];
    if (!field || !stamps.usable() ||
        stamp_ReadStamp(printer, name, record, 0, stamps.context, stamps.seed_base) != STAMP_DONE)
        return false;
    *field = load16(record + 310);
    return true;
}

bool is_stored(HANDLE printer, const WCHAR* name)
{
    if (!name || stamp_IsBuiltInName(name))
        return false;
    PrinterStamps stamps(printer);
    return stamps.usable() && stamp_Exists(printer, name, stamps.context, stamps.seed_base) == 1;
}

const RuleStampServices kServices = {count_stored, read_bitmap_path_start, is_stored};

// The names of the stamp list: the stored stamps in the store's order, or the built-in ones
// when the user has no store yet; false when the store cannot be read.
bool stored_names(HANDLE printer, DddContext* context, std::vector<std::u16string>* names)
{
    if (!names || !context)
        return false;
    WCHAR* seed_base = nullptr;
    if (ddd_GetRegistryKeyName(&context->primary, 0, &seed_base) != DDD_OK || !seed_base) {
        std::free(seed_base);
        return false;
    }
    DWORD size = 0;
    int code = stamp_ListNames(printer, nullptr, nullptr, &size, context, seed_base);
    std::vector<WCHAR> buffer;
    int count = 0;
    if ((code == STAMP_DONE || code == STAMP_BUFFER_SMALL) && size >= 2) {
        buffer.assign(size / 2 + 1, 0);
        code = stamp_ListNames(printer, buffer.data(), &count, &size, context, seed_base);
    }
    std::free(seed_base);
    if (code != STAMP_DONE)
        return false;
    names->clear();
    for (const WCHAR* at = buffer.data(); *at != 0 && static_cast<int>(names->size()) < count;) {
        names->emplace_back(at);
        at += names->back().size() + 1;
    }
    return true;
}

}  // namespace

void stamp_RegisterNameSource()
{
    dm_SetStampNameSource(stored_names);
}

void stamp_RegisterRuleServices()
{
    rule_SetStampServices(&kServices);
}
