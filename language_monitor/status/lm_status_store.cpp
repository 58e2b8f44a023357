// Finding, sizing and storing status values.
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_status.h"

namespace {

// Finds table rows by name and model mask and keeps each value as an allocated copy owned by its
// row. Storing compares the old and new bytes and reports a change, but leaves the dirty mark to
// the caller. The functions here take no lock themselves.
bool row_applies(const StatusVariable& row, ULONGLONG models)
{
    // The first test matters for a mask of 0, as with no port: it shares no bit with a row, yet
    // rows for all models must still match.
    return row.models == LM_ALL_MODELS || (row.models & models) != 0;
}

StatusVariable* find_row(const char* name, LmStatusTable* table, ULONGLONG models)
{
    if (name == nullptr || table == nullptr) return nullptr;
    // A name may stand in several rows for different models; the first that applies wins, so table
    // order matters.
    for (StatusVariable* row = table->rows; row->name != nullptr; ++row)
        if (std::strcmp(row->name, name) == 0 && row_applies(*row, models)) return row;
    return nullptr;
}

// The size `bytes` would have as the value of `row`.
LONG size_of(const StatusVariable* row, const BYTE* bytes)
{
    if (row->size >= 0) return row->size;
    if (bytes == nullptr) return -1;
    DWORD count = 0;
    std::memcpy(&count, bytes, sizeof count);
    // The count comes first, so three elements of 8 bytes give 4 + 3 * 8 = 28.
    return static_cast<LONG>(4 + count * row->elementSize);
}

// The models of the port's device; no port has none.
ULONGLONG port_models(const LmPortContext* port) { return port != nullptr ? port->status.modelMask : ULONGLONG{0}; }

}  // namespace

bool LmCreateStatusTable(LmPortContext* port)
{
    auto* table = static_cast<LmStatusTable*>(LmAlloc(sizeof(LmStatusTable)));
    if (table == nullptr) return false;
    std::memcpy(table->rows, kStatusVariableTable, sizeof table->rows);
    port->status.statusVariables = table;
    return true;
}

void LmFreeStatusTable(LmPortContext* port)
{
    if (port->status.statusVariables == nullptr) return;
    for (StatusVariable* row = port->status.statusVariables->rows; row->name != nullptr; ++row) LmFree(row->data);
    LmFree(port->status.statusVariables);
    port->status.statusVariables = nullptr;
}

StatusVariable* FindStatusVariable(const char* name, LmStatusTable* table, LmPortContext* port, bool allocate)
{
    StatusVariable* row = find_row(name, table, port_models(port));
    if (row == nullptr || !allocate || row->data != nullptr) return row;
    // A counted array has no size before its first value, so only fixed sizes can be allocated
    // here.
    if (row->size <= 0) return nullptr;
    row->data = static_cast<BYTE*>(LmAlloc(static_cast<SIZE_T>(row->size)));
    return row->data != nullptr ? row : nullptr;
}

StatusVariable* LookupStatusVariable(const char* name, LmStatusTable* table, LmPortContext* port)
{
    return find_row(name, table, port_models(port));
}

StatusVariable* LookupStatusVariableForBinding(const char* name, LmStatusTable* table, LmPrinterBinding* binding,
                                               LmPortContext* port)
{
    if (binding == nullptr) return LookupStatusVariable(name, table, port);
    return find_row(name, table, binding->modelMask);
}

LONG StatusVariableSize(const StatusVariable* row) { return size_of(row, row->data); }

int StoreStatusVariable(StatusVariable* row, const BYTE* bytes, bool force)
{
    const LONG size = size_of(row, bytes);
    if (size <= 0 || bytes == nullptr) return 0;
    // The sizes are compared first so that memcmp cannot read past the shorter of two counted
    // arrays.
    if (!force && row->data != nullptr && StatusVariableSize(row) == size &&
        std::memcmp(row->data, bytes, static_cast<std::size_t>(size)) == 0)
        return 0;
    // Copying before the free keeps the old value when memory runs out and lets the new bytes
    // point into the old value.
    auto* copy = static_cast<BYTE*>(LmAlloc(static_cast<SIZE_T>(size)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, bytes, static_cast<std::size_t>(size));
    LmFree(row->data);
    row->data = copy;
    return 1;
}
