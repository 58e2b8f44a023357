// The simulated device's values and the test functions that set them, the switches and the
// call records.
#include "outside/device_access/device_state.h"

#include <cstring>

// Keeps the one State that the library's calls and the test functions share, and turns an
// attribute name and index into the simulated device's answer. The test functions take the lock
// themselves; device_value, switched_off and record do not, so their callers must already hold it.
// What a test sets counts from the next call on, and calls gather in a bounded log until
// tqzkmv_test_reset empties it.
#define TQZKMV_EXPORT extern "C" __attribute__((visibility("default")))

namespace device_access {
namespace {

// The attributes each tray answers, with its position as the index.
struct TrayAttribute {
    const char* name;
    WORD kind;
    // One of the two member pointers is set in each row, matching its kind: device_value reads the
    // number when that pointer is not null and the text otherwise. A text field must be exactly 64
    // bytes to fit the type.
    LONG TqzkmvTray::*number;
    const char (TqzkmvTray::*text)[64];
};

static const TrayAttribute kTrayAttributes[] = {
    {"InputTrayIndex", TQZKMV_KIND_INTEGER, &TqzkmvTray::number, nullptr},
    {"InputTrayMediaDirection", TQZKMV_KIND_INTEGER, &TqzkmvTray::media_direction, nullptr},
    {"InputTrayMediaDimFeedDirChosen", TQZKMV_KIND_INTEGER, &TqzkmvTray::feed_dimension, nullptr},
    {"InputTrayMediaDimXFeedDirChosen", TQZKMV_KIND_INTEGER, &TqzkmvTray::cross_dimension, nullptr},
    {"InputTrayMaxCapacityInSheets", TQZKMV_KIND_INTEGER, &TqzkmvTray::capacity_sheets, nullptr},
    {"InputTrayMediaType", TQZKMV_KIND_TEXT, nullptr, &TqzkmvTray::media_type},
    {"InputTrayModelName", TQZKMV_KIND_TEXT, nullptr, &TqzkmvTray::model_name},
};

// A text of a fixed field, which need not hold a terminator.
std::string field_text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Zeroes the whole field and copies at most size - 1 bytes, so the result is terminated: a
// 300-character text keeps 263 in a 264-byte field. Null leaves the field empty; size must not be
// 0.
void copy_text(char* to, std::size_t size, const char* text)
{
    std::memset(to, 0, size);
    if (text != nullptr) std::memcpy(to, text, strnlen(text, size - 1));
}

}  // namespace

State& state()
{
    static State* s = new State;  // lives as long as the library, which is never unloaded
    return *s;
}

// The first matching source wins: device fields, tray count, tray attributes, then options. An
// option set under one of the earlier names is therefore never reached.
bool device_value(const State& s, const std::string& attribute, WORD index, Answer& answer)
{
    answer = Answer{};
    if (attribute == TQZKMV_ATTR_NETWORK_ADDRESS || attribute == TQZKMV_ATTR_COMMUNITY_NAME) {
        answer.kind = TQZKMV_KIND_TEXT;
        const char* field = attribute == TQZKMV_ATTR_NETWORK_ADDRESS ? s.device.address : s.device.community;
        answer.text = field_text(field, TQZKMV_TEXT_BYTES);
        return true;
    }
    if (attribute == TQZKMV_ATTR_SNMP_VERSION) {
        answer.kind = TQZKMV_KIND_INTEGER;
        answer.number = s.device.snmp_version;
        return true;
    }
    if (attribute == "NumberOfInputTray") {
        answer.kind = TQZKMV_KIND_INTEGER;
        answer.number = s.tray_count;
        return true;
    }
    for (const TrayAttribute& a : kTrayAttributes) {
        if (attribute != a.name) continue;
        // Ends the search instead of going on to the options, even when the tray count claims more
        // trays than are held.
        if (index >= s.trays.size()) return false;
        const TqzkmvTray& tray = s.trays[index];
        answer.kind = a.kind;
        if (a.number != nullptr)
            answer.number = tray.*a.number;
        else
            answer.text = field_text(tray.*a.text, sizeof(tray.*a.text));
        return true;
    }
    for (const OptionValue& option : s.options) {
        if (option.attribute != attribute || option.index != index) continue;
        answer.kind = option.kind;
        answer.number = option.number;
        answer.text = option.text;
        return true;
    }
    return false;
}

// A switch without an attribute covers every call of its function. One with an attribute needs a
// call that passes that name, so it has no effect on TQZKMV_OpenDevice, which passes null here.
bool switched_off(const State& s, const char* function, const char* attribute)
{
    for (const Switch& off : s.failing)
        if (off.function == function && (off.attribute.empty() || (attribute != nullptr && off.attribute == attribute)))
            return true;
    return false;
}

TqzkmvCall new_call(const char* function, HANDLE device, std::initializer_list<const char*> texts)
{
    TqzkmvCall call{};
    copy_text(call.function, sizeof call.function, function);
    call.device = reinterpret_cast<UINT_PTR>(device);
    std::size_t i = 0;
    for (const char* text : texts)
        if (i < 3) copy_text(call.texts[i++], TQZKMV_TEXT_BYTES, text);
    return call;
}

void record(State& s, const TqzkmvCall& call)
{
    // At the cap the oldest record goes, so index 0 in tqzkmv_test_call then means the oldest
    // still kept, not the first received.
    if (s.calls.size() >= kMostCalls) s.calls.erase(s.calls.begin());
    s.calls.push_back(call);
}

}  // namespace device_access

using namespace device_access;

TQZKMV_EXPORT void tqzkmv_test_reset(void)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.device = TqzkmvDevice{};
    s.trays.clear();
    s.tray_count = 0;
    s.options.clear();
    s.selection = TQZKMV_OK;
    s.failing.clear();
    s.unterminated = false;
    s.connections.clear();
    s.calls.clear();
}

TQZKMV_EXPORT void tqzkmv_test_set_device(const TqzkmvDevice* device)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.device = device != nullptr ? *device : TqzkmvDevice{};
}

TQZKMV_EXPORT void tqzkmv_test_set_trays(const TqzkmvTray* trays, LONG count)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // The count is kept as given while the trays stop at 16: a count of 20 answers 20 but index 16
    // is refused, and -1 answers -1 with no trays.
    s.tray_count = count;
    s.trays.clear();
    if (trays != nullptr && count > 0)
        s.trays.assign(trays, trays + std::min<LONG>(count, static_cast<LONG>(TQZKMV_MOST_TRAYS)));
}

TQZKMV_EXPORT void tqzkmv_test_set_value(const char* attribute, WORD index, WORD kind, LONG number, const char* text)
{
    if (attribute == nullptr) return;
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Keeps one value per name and index. device_value takes the first match, so an old entry left
    // in place would hide the new one.
    std::erase_if(s.options, [&](const OptionValue& o) { return o.attribute == attribute && o.index == index; });
    s.options.push_back(OptionValue{attribute, index, kind, number, text != nullptr ? text : ""});
}

TQZKMV_EXPORT void tqzkmv_test_set_selection(DWORD answer)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Connections already selected stay so; the answer counts at the next TQZKMV_SelectDevice.
    s.selection = answer;
}

TQZKMV_EXPORT void tqzkmv_test_fail(const char* function, const char* attribute)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (function == nullptr)
        s.failing.clear();
    else
        s.failing.push_back(Switch{function, attribute != nullptr ? attribute : ""});
}

TQZKMV_EXPORT void tqzkmv_test_unterminated_texts(BOOL on)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.unterminated = on != FALSE;
}

TQZKMV_EXPORT DWORD tqzkmv_test_call_count(void)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<DWORD>(s.calls.size());
}

TQZKMV_EXPORT BOOL tqzkmv_test_call(DWORD index, TqzkmvCall* call)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Each read takes the lock anew, so at the cap a call made between two reads moves the records
    // down by one.
    if (call == nullptr || index >= s.calls.size()) return FALSE;
    *call = s.calls[index];
    return TRUE;
}

TQZKMV_EXPORT DWORD tqzkmv_test_open_connections(void)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<DWORD>(s.connections.size());
}
