// The supported-model table and the model check of a device id.
#include <strings.h>

#include <cstring>
#include <iterator>

#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_status.h"

namespace {

struct SupportedModel {
    const char* deviceModel;
    DWORD deviceModelLength;
    const char* driverName;
    DWORD driverNameLength;
    ULONGLONG mask;
};

static const SupportedModel kSupportedModels[] = {
    {"QX-M470", 7, "QUARN QX-M470", 13, 0x0000001000000000ULL},
    {nullptr, 0, nullptr, 0, 0},
};

}  // namespace

BOOL CheckDeviceModel(LmPortContext* port, const char* id, std::size_t length)
{
    static const char* const kModelKeys[] = {"MODEL:", "MDL:"};
    std::size_t n = 0;
    const char* model = LmDeviceIdValue(id, length, kModelKeys, std::size(kModelKeys), &n);
    if (model == nullptr) return FALSE;
    // A printer without a driver mask yet is taken for the package's one model.
    const ULONGLONG driverMask = port->status.driverModelMask != 0 ? port->status.driverModelMask : LM_SUPPORTED_MODEL;
    const ULONGLONG before = port->status.modelMask;
    BOOL found = FALSE;
    ULONGLONG mask = 0;
    for (const SupportedModel* row = kSupportedModels; row->deviceModel != nullptr; ++row) {
        if (row->deviceModelLength != n || strncasecmp(row->deviceModel, model, n) != 0) continue;
        if (row->mask == driverMask) {
            mask = row->mask;
            found = TRUE;
            break;
        }
    }
    // Each field changes once, so that a reader never sees a value between two of its writes.
    port->status.supportedModel = found ? 1 : 0;
    port->status.modelMask = mask;
    if (mask != before && (port->jobFlags & LM_JOB_ACTIVE) == 0 &&
        port->records.jobRecordsHead == nullptr && port->status.statusVariables != nullptr) {
        MarkAllForRepublish(port->status.statusVariables);
        LmPublishStatus(port);
    }
    return found;
}
