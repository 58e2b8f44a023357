// Publication of changed status values to the printers bound on the port, by publish type.
#include <cstring>
#include <string>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_status.h"

namespace {

// Delivers changed status values to the printer bindings of a port. A publish pass walks the table
// under the channel lock, lets publish_row pick the receivers by publish type, and marks a row
// clean only when that reports success. A resend pass serves a single binding from the values
// still stored and leaves the dirty marks alone. The lock stays held while values are sent,
// because the bytes belong to the table.
constexpr DWORD kOwnStatusBits = 0x11F00;      // word 1 bits that every model receives
// Narrower than the publish mask: a second word of 0x1000 goes out unchanged whatever the model in
// a publish pass, but on a resend only to a binding whose models meet the port's.
constexpr DWORD kResendOwnStatusBits = 0xF00;  // the same test when a binding is served again
static const DWORD kOtherModelStatus[3] = {0, 0x200, 0};

bool usable(const LmPrinterBinding* binding) { return binding->manager != nullptr && binding->updatePrinterStatus != nullptr; }

bool models_meet(const LmPrinterBinding* binding, const LmPortContext* port)
{
    return (binding->modelMask & port->status.modelMask) != 0;
}

int send(LmPrinterBinding* binding, const StatusVariable& row, const BYTE* data, LONG size)
{
    return binding->updatePrinterStatus(binding->manager, row.name, data, static_cast<DWORD>(size));
}

DWORD second_word(const StatusVariable& row, LONG size)
{
    DWORD word = 0;
    if (size >= 8) std::memcpy(&word, row.data + 4, sizeof word);
    return word;
}

// The value as a binding of another model sees it: the substitute cut to the value's size.
int send_status(LmPrinterBinding* binding, const StatusVariable& row, LONG size, bool real)
{
    if (real) return send(binding, row, row.data, size);
    // Keeps the read inside the three substitute words: a 4-byte value becomes 0, an 8-byte one 0
    // and 0x200, and a 20-byte one is sent as 12 bytes.
    const LONG cut = size < 12 ? size : 12;
    return send(binding, row, reinterpret_cast<const BYTE*>(kOtherModelStatus), cut);
}

// True lets the caller clear the dirty mark and perhaps free the value. False keeps the row for a
// later pass, where bindings that already accepted the value can get it again.
bool publish_row(LmPortContext* port, StatusVariable& row, LONG size)
{
    switch (row.publishType) {
    case 1: {
        bool ok = true;  // a refused binding fails the row; the walk goes on
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) {
            if (!usable(b)) return false;
            if ((b->flags & LM_BINDING_BIDI_OFF) != 0) continue;
            if (send(b, row, row.data, size) != 0) ok = false;
        }
        return ok;
    }
    case 2:
        return PublishJobRouted(port, row, size);
    case 4:
        // Nothing is sent, yet the row counts as published and so turns clean.
        return true;
    case 5: {
        bool ok = true;
        for (LmJobRecord* record = port->records.jobRecordsHead; record != nullptr; record = record->next) {
            LmPrinterBinding* b = record->binding;
            if (b == nullptr) {
                ok = false;
                continue;
            }
            // Several job records can share one binding; the mark keeps a binding that took the
            // value from getting it again for its next record.
            if ((b->flags & LM_BINDING_SERVED) != 0) continue;
            int result = -19;  // no manager to send to
            if ((b->flags & LM_BINDING_BIDI_OFF) != 0)
                result = 0;
            else if (usable(b))
                result = send(b, row, row.data, size);
            if (result == 0) b->flags |= LM_BINDING_SERVED;
        }
        // The marks hold for one row only; left set, they would hide the next type 5 value from
        // these bindings.
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) b->flags &= ~LM_BINDING_SERVED;
        return ok;
    }
    case 6: {
        LmPrinterBinding* b = port->printers.currentBinding;
        if (b == nullptr) return false;
        if ((b->flags & LM_BINDING_BIDI_OFF) != 0) return true;
        return usable(b) && send(b, row, row.data, size) == 0;
    }
    case 7:
        return false;  // the second binding slot stays empty
    case 8: {
        bool ok = true;
        const bool own_status = (second_word(row, size) & kOwnStatusBits) != 0;
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) {
            if (!usable(b)) return false;
            if ((b->flags & LM_BINDING_BIDI_OFF) != 0) continue;
            if (send_status(b, row, size, own_status || models_meet(b, port)) != 0) ok = false;
        }
        return ok;
    }
    case 9: {
        bool ok = true;
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) {
            // The model test comes before the usable test, so an unusable binding of another model
            // cannot stop the walk. When no binding matches, the row still counts as published.
            if (!models_meet(b, port) || b->terminated) continue;
            if (!usable(b)) return false;
            if (send(b, row, row.data, size) != 0) ok = false;
        }
        return ok;
    }
    default:
        return false;
    }
}

}  // namespace

int PublishStatusVariables(LmPortContext* port)
{
    if (port->status.statusVariables == nullptr) return 0;
    int published = 0;
    EnterCriticalSection(port->channel.channelLock);
    for (StatusVariable* row = port->status.statusVariables->rows; row->name != nullptr; ++row) {
        if (!row->dirty || row->data == nullptr) continue;
        const LONG size = StatusVariableSize(row);
        if (size <= 0) continue;
        if (row->publishType == 0) continue;
        if (!publish_row(port, *row, size)) continue;  // stays dirty for the next pass
        row->dirty = 0;
        ++published;
        // Without the keep flag the value is gone after delivery: a resend finds nothing, and the
        // next store counts as a change even with equal bytes.
        if ((row->flags & LM_VAR_KEEP) == 0) {
            LmFree(row->data);
            row->data = nullptr;
        }
    }
    LeaveCriticalSection(port->channel.channelLock);
    return published;
}

// Returns -1 without a table or binding, 0 for a binding that cannot receive, else the number of
// rows it accepted.
int RepublishToBinding(LmPortContext* port, LmPrinterBinding* binding)
{
    if (port->status.statusVariables == nullptr || binding == nullptr) return -1;
    if (!usable(binding)) return 0;
    int accepted = 0;
    EnterCriticalSection(port->channel.channelLock);
    for (StatusVariable* row = port->status.statusVariables->rows; row->name != nullptr; ++row) {
        if ((row->flags & LM_VAR_RESEND) == 0 || row->data == nullptr) continue;
        if (std::strcmp(row->name, "SpooledFileInfo") == 0) continue;
        const LONG size = StatusVariableSize(row);
        if (size <= 0) continue;
        int result = -1;
        switch (row->publishType) {
        case 1:
        case 6: result = send(binding, *row, row->data, size); break;
        case 8: {
            const bool real = (second_word(*row, size) & kResendOwnStatusBits) != 0 || models_meet(binding, port);
            result = send_status(binding, *row, size, real);
            break;
        }
        case 9:
            if (models_meet(binding, port)) result = send(binding, *row, row->data, size);
            break;
        default: break;
        }
        if (result == 0) ++accepted;
    }
    LeaveCriticalSection(port->channel.channelLock);
    return accepted;
}

// Types 1, 5, 8 and 9 can reach several bindings, so their stored values are sent again; a row
// whose value was freed has nothing to send and is left.
void MarkAllForRepublish(LmStatusTable* table)
{
    for (StatusVariable* row = table->rows; row->name != nullptr; ++row) {
        const DWORD type = row->publishType;
        if (row->data != nullptr && (type == 1 || type == 5 || type == 8 || type == 9)) row->dirty = 1;
    }
}

DWORD RefreshClassesOf(const char* names, LmPrinterBinding* binding, LmPortContext* port)
{
    if (names == nullptr) return 0;
    DWORD classes = 0;
    std::string name;
    for (const char* at = names;; ++at) {
        // The terminator closes a name just as ';' does, so the last name needs no separator:
        // "A;;B" looks up A and B and skips the empty piece.
        if (*at == ';' || *at == 0) {
            if (!name.empty()) {
                if (StatusVariable* row =
                        LookupStatusVariableForBinding(name.c_str(), port->status.statusVariables, binding, port))
                    classes |= row->refreshClass;
            }
            name.clear();
            if (*at == 0) break;
        } else {
            name += *at;
        }
    }
    return classes;
}
