// The exported PSW functions: argument checks, then the context, finder, option object or reader.
#include "status_query/psw_api.h"

#include <cstring>
#include <new>

#include "snmp/client/pmc_client_api.h"
#include "status_query/psw_context.h"

// C linkage keeps the names unmangled, so callers can find them by their plain spelling, and
// default visibility exports them even when the library is built with hidden symbols.
#define PSW_API extern "C" __attribute__((visibility("default")))

namespace {

// A bare cast with no check: the handle must come from PSWInit and not have been passed to
// PSWUnInit yet. Null is for the callers to catch before they use the result.
CPSWContext* context_of(void* handle) { return static_cast<CPSWContext*>(handle); }

}  // namespace

// Clears the caller's handle first and stores the context only once its finder and USM object
// exist. A failed call therefore leaves null, and the find functions can use the finder without
// testing it.
PSW_API long PSWInit(void** handle)
{
    if (!handle) return PMC_E_INVALID_ARG;
    *handle = nullptr;
    // The nothrow form turns a failed allocation into a null pointer, so it is reported as a code
    // instead of an exception crossing the C interface.
    CPSWContext* context = new (std::nothrow) CPSWContext();
    if (!context) return PMC_E_NO_MEMORY;
    context->finder = new (std::nothrow) CPSWFinder();
    context->usm = new (std::nothrow) CPSWDefaultUSM();
    if (!context->finder || !context->usm) {
        delete context;
        return PMC_E_NO_MEMORY;
    }
    *handle = context;
    return PMC_OK;
}

// Null is accepted, since deleting a null pointer does nothing. The caller's variable keeps its
// old value and must not be used again.
PSW_API void PSWUnInit(void* handle) { delete context_of(handle); }

// Stores text in the community buffer that belongs to the command name. Names are compared
// exactly, case included, and an unknown one gives PMC_E_NOT_SUPPORTED with nothing changed.
PSW_API long PSWCommandString(void* handle, const char* command, const char* text)
{
    if (!handle || !command || !text) return PMC_E_INVALID_ARG;
    CPSWContext* context = context_of(handle);
    // Built on each call because the targets are buffers inside this particular context. Each of
    // them must hold the 256 characters given to psw_copy_text below.
    struct {
        const char* name;
        char* community;
    } const commands[] = {{"CmdSetCommunityGetOption", context->option_community},
                          {"CmdSetCommunityFind", context->find_community},
                          {"CmdSetCommunityWrite", context->write_community}};
    for (const auto& c : commands) {
        if (std::strcmp(c.name, command) == 0) {
            psw_copy_text(c.community, 256, text);
            return PMC_OK;
        }
    }
    return PMC_E_NOT_SUPPORTED;
}

// No integer command is supported: the name is ignored and value is never written. Null arguments
// are still told apart, with PMC_E_INVALID_ARG.
PSW_API long PSWCommandInteger(void* handle, const char*, void* value)
{
    if (!handle || !value) return PMC_E_INVALID_ARG;
    return PMC_E_NOT_SUPPORTED;
}

// Answers 1 or 0 only. A protocol that maps to a negative number or to 3 gives 0 without asking
// the transport layer, and a failed query counts as not available.
PSW_API short PSWTransportAvailable(int protocol)
{
    const int framework = psw_map_protocol(protocol);
    if (framework < 0 || framework == 3) return 0;
    bool usable = false;
    return pmc_is_transport_available(framework, &usable) == PMC_OK && usable ? 1 : 0;
}

PSW_API long PSWFindAddFilter(void* handle, const char* prefix)
{
    if (!handle || !prefix) return PMC_E_INVALID_ARG;
    context_of(handle)->finder->add_filter(prefix);
    return PMC_OK;
}

// With no result to return, a null handle is simply ignored.
PSW_API void PSWFindClearFilter(void* handle)
{
    if (handle) context_of(handle)->finder->clear_filters();
}

// param arrives by value, so find_devices gets a pointer to a copy that ends with this call and
// must not be kept. Unlike PSWInitDeviceEx, a null address is not refused here but passed on.
PSW_API long PSWFindDeviceSNMPEx(void* handle, const char* address, int protocol, int version,
                                 PSWSnmpV3Param param, unsigned timeout_ms, unsigned retries, int* count)
{
    if (!handle || !count) return PMC_E_INVALID_ARG;
    return context_of(handle)->find_devices(address, protocol, version, &param, timeout_ms, retries, count);
}

// The short form: version 0 and an all-zero parameter block, with the null checks left to
// PSWFindDeviceSNMPEx.
PSW_API long PSWFindDeviceSNMP(void* handle, const char* address, int protocol, unsigned timeout_ms,
                               unsigned retries, int* count)
{
    PSWSnmpV3Param zero;
    std::memset(&zero, 0, sizeof zero);
    return PSWFindDeviceSNMPEx(handle, address, protocol, 0, zero, timeout_ms, retries, count);
}

// Takes the next entry from the finder held in the context, so the position carries over between
// calls until PSWFindResetPosition. The buffers come without sizes, so the caller must make them
// large enough for what the finder writes.
PSW_API short PSWGetDeviceNext(void* handle, char* address, char* model_name, char* flag, char* sys_object_id)
{
    if (!handle) return 0;
    return static_cast<short>(context_of(handle)->finder->get_next(address, model_name, flag, sys_object_id));
}

PSW_API void PSWFindResetPosition(void* handle)
{
    if (handle) context_of(handle)->finder->reset_position();
}

// Needs both a handle and an address. As in the search, only a pointer to this call's own copy of
// param goes to the context.
PSW_API long PSWInitDeviceEx(void* handle, const char* address, int protocol, int version, PSWSnmpV3Param param,
                             unsigned timeout_ms, unsigned retries)
{
    if (!handle || !address) return PMC_E_INVALID_ARG;
    return context_of(handle)->init_device(address, protocol, version, &param, timeout_ms, retries);
}

PSW_API long PSWInitDevice(void* handle, const char* address, int protocol, unsigned timeout_ms, unsigned retries)
{
    PSWSnmpV3Param zero;
    std::memset(&zero, 0, sizeof zero);
    return PSWInitDeviceEx(handle, address, protocol, 0, zero, timeout_ms, retries);
}

// Options: -2 for null arguments, -8 before the first opening.
namespace {

// Shared entry check of the typed getters below; the template only lets one null test serve each
// pointer type. Arguments are tested first, so a null name gives -2 even when no option object
// exists yet, and option is set only if they pass.
template <class Out>
long option_value(void* handle, const char* name, Out* value, CPSWSolvaVTCQXOption** option)
{
    if (!handle || !name || !value) return PMC_E_INVALID_ARG;
    *option = context_of(handle)->option;
    return *option ? PMC_OK : PMC_E_NOT_READY;
}

}  // namespace

// Checks for itself instead of using option_value, since it has neither a name nor a value to
// test.
PSW_API long PSWRefreshOptions(void* handle)
{
    if (!handle) return PMC_E_INVALID_ARG;
    CPSWSolvaVTCQXOption* option = context_of(handle)->option;
    return option ? option->refresh_options() : PMC_E_NOT_READY;
}

// The type of the pointer selects the get_option overload, so the answer is read into a bool and
// then turned into 1 or 0. On failure the caller's value stays as it was.
PSW_API long PSWGetOptionValueBoolean(void* handle, const char* name, unsigned short index, short* value)
{
    CPSWSolvaVTCQXOption* option = nullptr;
    long result = option_value(handle, name, value, &option);
    if (result != PMC_OK) return result;
    bool answer = false;
    result = option->get_option(name, &answer, index);
    if (result == PMC_OK) *value = answer ? 1 : 0;
    return result;
}

// A long pointer selects its own overload, so the option object writes straight into the caller's
// variable.
PSW_API long PSWGetOptionValueInteger(void* handle, const char* name, unsigned short index, long* value)
{
    CPSWSolvaVTCQXOption* option = nullptr;
    const long result = option_value(handle, name, value, &option);
    return result != PMC_OK ? result : option->get_option(name, value, index);
}

PSW_API long PSWGetOptionValueUInteger(void* handle, const char* name, unsigned short index, unsigned long* value)
{
    CPSWSolvaVTCQXOption* option = nullptr;
    const long result = option_value(handle, name, value, &option);
    return result != PMC_OK ? result : option->get_option(name, value, index);
}

// The caller's buffer must hold 256 characters, since no size is passed in. The option object only
// lends a pointer to its text, which is copied on success and otherwise leaves the buffer alone.
PSW_API long PSWGetOptionValueString(void* handle, const char* name, unsigned short index, char* value)
{
    CPSWSolvaVTCQXOption* option = nullptr;
    long result = option_value(handle, name, value, &option);
    if (result != PMC_OK) return result;
    const char* text = nullptr;
    result = option->get_option(name, &text, index);
    if (result == PMC_OK) psw_copy_text(value, 256, text);
    return result;
}

// Three kinds of answer share one short: 1 for supported, 0 for not supported or not known, and
// the negative argument code for a null handle. Callers should therefore compare with 1 and not
// just test for non-zero.
PSW_API short PSWIsSupportedOID(void* handle, const char* oid)
{
    if (!handle) return PMC_E_INVALID_ARG;
    CPSWSolvaVTCQXOption* option = context_of(handle)->option;
    // An empty question is not confirmed; whole sub-identifiers only.
    if (!option || !oid || !*oid) return 0;
    return option->is_supported_OID(oid) ? 1 : 0;
}

// Device status: -2 for null arguments, -8 without a reader.
namespace {

// Null stands for both a missing handle and a missing reader, so functions that report the two
// differently test the handle first.
CPSWDevice* reader_of(void* handle) { return handle ? context_of(handle)->device : nullptr; }

// Common body of the row counters. count_function is a pointer to a CPSWDevice member, called on
// the current reader through ->*, so a new counter needs only a one-line export. A null count
// gives -2, a missing reader -8, and otherwise the reader's own code is passed on.
template <class Count>
long count_rows(void* handle, int* count, Count count_function)
{
    if (!handle || !count) return PMC_E_INVALID_ARG;
    CPSWDevice* device = reader_of(handle);
    return device ? (device->*count_function)(count) : PMC_E_NOT_READY;
}

// The counterpart for single rows. The cast turns a negative index into a very large one, -1 into
// the highest unsigned value, so the reader never sees a negative index.
template <class Record, class Get>
long get_row(void* handle, int index, Record* record, Get get_function)
{
    if (!handle || !record) return PMC_E_INVALID_ARG;
    CPSWDevice* device = reader_of(handle);
    return device ? (device->*get_function)(static_cast<unsigned>(index), record) : PMC_E_NOT_READY;
}

}  // namespace

PSW_API long PSWGetNumberOfStorageInfo(void* handle, int* count)
{
    return count_rows(handle, count, &CPSWDevice::count_storage);
}
PSW_API long PSWGetNumberOfDeviceInfo(void* handle, int* count)
{
    return count_rows(handle, count, &CPSWDevice::count_devices);
}
PSW_API long PSWGetNumberOfInputTrayInfo(void* handle, int* count)
{
    return count_rows(handle, count, &CPSWDevice::count_input_trays);
}
PSW_API long PSWGetNumberOfOutputTrayInfo(void* handle, int* count)
{
    return count_rows(handle, count, &CPSWDevice::count_output_trays);
}
PSW_API long PSWGetNumberOfTonerInfo(void* handle, int* count)
{
    return count_rows(handle, count, &CPSWDevice::count_toners);
}
PSW_API long PSWGetNumberOfAlertInfo(void* handle, int* count)
{
    return count_rows(handle, count, &CPSWDevice::count_alerts);
}

// Has its own body because count_jobs takes a kind as well. Kinds 0 to 2 are accepted, and a kind
// of 3 is an argument error even when there is no reader.
PSW_API long PSWGetNumberOfJobInfo(void* handle, unsigned kind, int* count)
{
    if (!handle || !count || kind > 2) return PMC_E_INVALID_ARG;
    CPSWDevice* device = reader_of(handle);
    return device ? device->count_jobs(kind, count) : PMC_E_NOT_READY;
}

PSW_API long PSWGetStorageInfo(void* handle, int index, PSWStorageInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_storage);
}
PSW_API long PSWGetDeviceInfo(void* handle, int index, PSWDeviceInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_device);
}
PSW_API long PSWGetInputTrayInfo(void* handle, int index, PSWInputTrayInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_input_tray);
}
PSW_API long PSWGetOutputTrayInfo(void* handle, int index, PSWOutputTrayInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_output_tray);
}
PSW_API long PSWGetTonerInfo(void* handle, int index, PSWTonerInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_toner);
}
PSW_API long PSWGetAlertInfo(void* handle, int index, PSWAlertInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_alert);
}
// No kind is passed here, unlike in PSWGetNumberOfJobInfo; what the index counts over is left to
// the reader.
PSW_API long PSWGetJobInfo(void* handle, int index, PSWJobInfo* record)
{
    return get_row(handle, index, record, &CPSWDevice::get_job);
}

// There is one printer record and so no index, which is why this does not go through get_row.
PSW_API long PSWGetPrinterInfo(void* handle, PSWPrinterInfo* record)
{
    if (!handle || !record) return PMC_E_INVALID_ARG;
    CPSWDevice* device = reader_of(handle);
    return device ? device->read_printer_status(record) : PMC_E_NOT_READY;
}

// Only kinds 0 and 1 are accepted, checked before the reader is looked up.
PSW_API long PSWGetCharSet(void* handle, unsigned kind, int* value)
{
    if (!handle || !value || kind > 1) return PMC_E_INVALID_ARG;
    CPSWDevice* device = reader_of(handle);
    return device ? device->read_char_set(kind, value) : PMC_E_NOT_READY;
}

// Only a null job_id is refused here; an empty one goes on to the reader, whose result is returned
// unchanged.
PSW_API long PSWCancelJob(void* handle, const char* job_id)
{
    if (!handle || !job_id) return PMC_E_INVALID_ARG;
    CPSWDevice* device = reader_of(handle);
    return device ? device->cancel_job(job_id) : PMC_E_NOT_READY;
}
